#include "support/temp_folder.h"
#include "windows/window_common.h"

#include <QDir>

#include <gtest/gtest.h>

namespace hm {
namespace {

// Runs the test inside a folder of its own, then goes back.
class InFolder {
 public:
  explicit InFolder(const QString& path) : old_(QDir::currentPath()) { QDir::setCurrent(path); }
  ~InFolder() { QDir::setCurrent(old_); }

 private:
  QString old_;
};

TEST(UserGuide, PlacesAreWorkingFolderThenInstalledThenBuildTree) {
  const QString build = QStringLiteral("/src/build");
  struct Case {
    QString exeDir;
    QStringList places;
  };
  const Case cases[] = {
      // Run from the build tree: the build's own copy comes last.
      {QStringLiteral("/src/build/src/app"),
       {QStringLiteral("UserGuide.pdf"),
        QStringLiteral("/src/build/src/share/hollowmere/UserGuide.pdf"),
        QStringLiteral("/src/build/UserGuide.pdf")}},
      // Installed: never the build machine's path, nor one that only begins like it.
      {QStringLiteral("/usr/bin"),
       {QStringLiteral("UserGuide.pdf"), QStringLiteral("/usr/share/hollowmere/UserGuide.pdf")}},
      {QStringLiteral("/src/build2/bin"),
       {QStringLiteral("UserGuide.pdf"),
        QStringLiteral("/src/build2/share/hollowmere/UserGuide.pdf")}},
      {QString(), {QStringLiteral("UserGuide.pdf")}},
  };
  for (const Case& c : cases) EXPECT_EQ(userGuidePlaces(c.exeDir, build), c.places) << c.exeDir.toStdString();
}

// A program started from another folder finds the installed guide; one in the working folder wins.
TEST(UserGuide, TheFirstPlaceThatHoldsTheGuideIsOpened) {
  test::TempFolder root;
  QDir(root.path()).mkpath(QStringLiteral("cwd"));
  QDir(root.path()).mkpath(QStringLiteral("build/prefix/bin"));
  QDir(root.path()).mkpath(QStringLiteral("build/prefix/share/hollowmere"));
  const QString installed =
      root.file(QStringLiteral("build/prefix/share/hollowmere/UserGuide.pdf"));
  const QString built = root.file(QStringLiteral("build/UserGuide.pdf"));
  const QStringList places = userGuidePlaces(root.file(QStringLiteral("build/prefix/bin")),
                                             root.file(QStringLiteral("build")));
  InFolder in(root.file(QStringLiteral("cwd")));

  struct Case {
    bool inCwd, isInstalled, isBuilt;
    QString opened;
  };
  const Case cases[] = {
      {false, false, false, QStringLiteral("UserGuide.pdf")},  // nowhere: the system says no
      {false, false, true, built},
      {false, true, true, installed},
      {true, true, true, QStringLiteral("UserGuide.pdf")},
  };
  for (const Case& c : cases) {
    const auto place = [](const QString& path, bool there) {
      if (there) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      } else {
        QFile::remove(path);
      }
    };
    place(QStringLiteral("UserGuide.pdf"), c.inCwd);
    place(installed, c.isInstalled);
    place(built, c.isBuilt);
    EXPECT_EQ(findUserGuide(places), c.opened) << c.inCwd << c.isInstalled << c.isBuilt;
  }
  QFile::remove(QStringLiteral("UserGuide.pdf"));
}

// A folder by the guide's name is not a guide.
TEST(UserGuide, AFolderNamedLikeTheGuideIsSkipped) {
  test::TempFolder root;
  QDir(root.path()).mkpath(QStringLiteral("UserGuide.pdf"));
  const QString built = root.file(QStringLiteral("built.pdf"));
  root.write(QStringLiteral("built.pdf"), "%PDF");
  InFolder in(root.path());
  EXPECT_EQ(findUserGuide({QStringLiteral("UserGuide.pdf"), built}), built);
}

}  // namespace
}  // namespace hm
