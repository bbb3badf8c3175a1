/*
 * Checks the folder helpers against real files in a temporary folder: how GetFileList filters and
 * trims names, how IsReadOnlyFile decides, IsFlagSet's bit test, and naturalLess ordering.
 */
#include "core/folder_listing.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace hm {
namespace {

// Clears every write bit and leaves read for owner and group only.
void makeReadOnly(const QString& path) {
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
}

TEST(FolderListing, ListsMatchingFilesWithoutTheLastExtension) {
  test::TempFolder dir;
  // upper.DAT and notes.txt do not match *.dat below, so matching is case-sensitive; ro.dat is
  // made read-only.
  for (const char* name : {"alpha.dat", "x.dat.dat", "notes.txt", "upper.DAT", "ro.dat"}) {
    dir.write(QString::fromLatin1(name), "x");
  }
  QDir().mkdir(dir.file(QStringLiteral("sub.dat")));  // a folder is not a project
  makeReadOnly(dir.file(QStringLiteral("ro.dat")));

  // Seeded with a stale name to show that GetFileList replaces the list rather than appending to
  // it.
  QStringList names{QStringLiteral("stale")};
  // With true, read-only files are left out; x.dat.dat loses only its last extension and the
  // folder sub.dat is skipped.
  GetFileList(dir.path(), QStringLiteral("*.dat"), names, true);
  names.sort();
  EXPECT_EQ(names, (QStringList{QStringLiteral("alpha"), QStringLiteral("x.dat")}));

  GetFileList(dir.path(), QStringLiteral("*.dat"), names, false);
  names.sort();
  EXPECT_EQ(names,
            (QStringList{QStringLiteral("alpha"), QStringLiteral("ro"), QStringLiteral("x.dat")}));

  // A semicolon list matches both patterns: alpha, x.dat and notes pass, while ro stays out.
  GetFileList(dir.path(), QStringLiteral("*.dat;*.txt"), names, true);
  EXPECT_EQ(names.size(), 3);
}

TEST(FolderListing, MissingFolderGivesAnEmptyList) {
  QStringList names{QStringLiteral("stale")};
  GetFileList(QStringLiteral("/no/such/folder"), QStringLiteral("*.dat"), names, true);
  EXPECT_TRUE(names.isEmpty());
}

TEST(FolderListing, ReadOnlyFollowsTheOwnerWriteBit) {
  test::TempFolder dir;
  dir.write(QStringLiteral("a.dat"), "x");
  EXPECT_FALSE(IsReadOnlyFile(dir.file(QStringLiteral("a.dat"))));
  makeReadOnly(dir.file(QStringLiteral("a.dat")));
  // Judged by the owner write bit, so the answer holds even when the tests run as root.
  EXPECT_TRUE(IsReadOnlyFile(dir.file(QStringLiteral("a.dat"))));  // even for root
  EXPECT_FALSE(IsReadOnlyFile(dir.file(QStringLiteral("missing.dat"))));
}

TEST(FolderListing, FlagTest) {
  // True when every bit of the second argument is set in the first: a zero mask always passes, and
  // 0x03 fails on 0x01.
  EXPECT_TRUE(IsFlagSet(0, 0));
  EXPECT_TRUE(IsFlagSet(0xFFFFFFFFu, 0));
  EXPECT_TRUE(IsFlagSet(0x21, 1));
  EXPECT_FALSE(IsFlagSet(0x20, 1));
  EXPECT_FALSE(IsFlagSet(0x01, 0x03));
}

}  // namespace
}  // namespace hm

namespace hm {
namespace {

TEST(NaturalOrder, IgnoresCaseAndReadsNumbersByValue) {
  const struct {
    const char* a;
    const char* b;
  } before[] = {{"gamma9", "gamma10"}, {"Alpha", "beta"},
                {"alpha", "Beta"},     {"a2b", "a10a"},
                {"x007", "x8"},        {"wall", "wall2"},
                {"9", "10"},           {"z99999999999999999999", "z100000000000000000000"},
                {"Wall", "wall"},      {"shed", "shed-a"}};
  // Each pair is checked both ways, so the order is strict; Wall must precede wall, so texts equal
  // apart from case still get a fixed order.
  for (const auto& c : before) {
    const QString a = QString::fromLatin1(c.a);
    const QString b = QString::fromLatin1(c.b);
    EXPECT_TRUE(naturalLess(a, b)) << c.a << " before " << c.b;
    EXPECT_FALSE(naturalLess(b, a)) << c.b << " not before " << c.a;
  }
  EXPECT_FALSE(naturalLess(QStringLiteral("same"), QStringLiteral("same")));
}

}  // namespace
}  // namespace hm
