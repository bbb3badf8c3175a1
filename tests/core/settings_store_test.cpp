/*
 * Tests the GetReg and SetReg functions over a store that setSettingsFolder places in a temporary
 * folder. The cases cover reads that write their default back, mismatched types that are replaced,
 * and an unreadable, damaged or unwritable store. Also checked are the app name taken from an
 * executable path and the default length unit, which comes from the locale until a valid stored
 * choice overrides it.
 */
#include "core/settings_store.h"
#include "platform/errors.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace hm {
namespace {

// Every test gets a store of its own in a fresh folder.
class SettingsStoreTest : public ::testing::Test {
 protected:
  // Pointing the store at this test's own folder before any call keeps each test's values apart
  // from every other test's.
  SettingsStoreTest() { setSettingsFolder(dir.path()); }
  // Opens the store afresh and returns the raw value under section/name, so tests see what was
  // written rather than what a getter turns it into.
  QVariant stored(const QString& key) { return openSettingsStore()->value(key); }
  bool hasSection(const QString& section) {
    return openSettingsStore()->childGroups().contains(section);
  }
  test::TempFolder dir;
};

TEST_F(SettingsStoreTest, FirstRunWritesTheDefaults) {
  // A first read of a missing value returns the default and also writes it: the boolean is stored
  // as the integer 1, the text as an empty string.
  EXPECT_TRUE(GetRegB(QStringLiteral("Application"), QStringLiteral("Hints"), true));
  EXPECT_EQ(GetRegS(QStringLiteral("Data"), QStringLiteral("Path"), QString()), QString());
  const QVariant hints = stored(QStringLiteral("Application/Hints"));
  EXPECT_EQ(hints.typeId(), QMetaType::Int);
  EXPECT_EQ(hints.toInt(), 1);
  const QVariant path = stored(QStringLiteral("Data/Path"));
  EXPECT_EQ(path.typeId(), QMetaType::QString);
  EXPECT_EQ(path.toString(), QString());
}

TEST_F(SettingsStoreTest, ValuesKeepTheirTypeThroughTheFile) {
  SetRegB(QStringLiteral("Application"), QStringLiteral("Hints"), false);
  SetRegS(QStringLiteral("Data"), QStringLiteral("Path"), QStringLiteral("/home/me/bins"));
  SetRegI(QStringLiteral("Application"), QStringLiteral("Nets"), -7);
  EXPECT_FALSE(GetRegB(QStringLiteral("Application"), QStringLiteral("Hints"), true));
  EXPECT_EQ(GetRegS(QStringLiteral("Data"), QStringLiteral("Path"), QString()),
            QStringLiteral("/home/me/bins"));
  EXPECT_EQ(GetRegI(QStringLiteral("Application"), QStringLiteral("Nets"), 0), -7);
}

TEST_F(SettingsStoreTest, WrongTypeIsReplacedByTheDefault) {
  // A string where a boolean belongs is not read as one: the default comes back and is written
  // over it as an integer.
  SetRegS(QStringLiteral("Application"), QStringLiteral("Hints"), QStringLiteral("yes"));
  EXPECT_TRUE(GetRegB(QStringLiteral("Application"), QStringLiteral("Hints"), true));
  const QVariant hints = stored(QStringLiteral("Application/Hints"));
  EXPECT_EQ(hints.typeId(), QMetaType::Int);
  EXPECT_EQ(hints.toInt(), 1);

  // The same holds for integers: the text x gives the default 0, and the stored value becomes an
  // integer.
  SetRegS(QStringLiteral("Application"), QStringLiteral("Nets"), QStringLiteral("x"));
  EXPECT_EQ(GetRegI(QStringLiteral("Application"), QStringLiteral("Nets"), 0), 0);
  EXPECT_EQ(stored(QStringLiteral("Application/Nets")).typeId(), QMetaType::Int);

  // An integer where text belongs gives the default /d, which is then stored as text.
  SetRegI(QStringLiteral("Data"), QStringLiteral("Path"), 3);
  EXPECT_EQ(GetRegS(QStringLiteral("Data"), QStringLiteral("Path"), QStringLiteral("/d")),
            QStringLiteral("/d"));
  EXPECT_EQ(stored(QStringLiteral("Data/Path")).toString(), QStringLiteral("/d"));
}

TEST_F(SettingsStoreTest, AnyNonZeroIntegerIsTrue) {
  // Booleans are kept as integers, so 5 reads as true and 0 as false.
  SetRegI(QStringLiteral("Application"), QStringLiteral("Hints"), 5);
  EXPECT_TRUE(GetRegB(QStringLiteral("Application"), QStringLiteral("Hints"), false));
  SetRegI(QStringLiteral("Application"), QStringLiteral("Hints"), 0);
  EXPECT_FALSE(GetRegB(QStringLiteral("Application"), QStringLiteral("Hints"), true));
}

TEST_F(SettingsStoreTest, IntegerReadOfAMissingSectionCreatesNothing) {
  // With no Nowhere section, the default 9 comes back and nothing is written.
  EXPECT_EQ(GetRegI(QStringLiteral("Nowhere"), QStringLiteral("Nets"), 9), 9);
  EXPECT_FALSE(hasSection(QStringLiteral("Nowhere")));
  // With the section present, a missing value is written back.
  SetRegB(QStringLiteral("Application"), QStringLiteral("Hints"), true);
  EXPECT_EQ(GetRegI(QStringLiteral("Application"), QStringLiteral("Nets"), 0), 0);
  EXPECT_TRUE(stored(QStringLiteral("Application/Nets")).isValid());
}

TEST_F(SettingsStoreTest, TextReadsWriteTheirDefaultOverEmptyText) {
  // Empty text counts as missing, so the default /def replaces it in the store.
  SetRegS(QStringLiteral("Data"), QStringLiteral("Path"), QString());
  EXPECT_EQ(GetRegS(QStringLiteral("Data"), QStringLiteral("Path"), QStringLiteral("/def")),
            QStringLiteral("/def"));
  EXPECT_EQ(stored(QStringLiteral("Data/Path")).toString(), QStringLiteral("/def"));
  // A missing section with a non-empty default: nothing to write.
  EXPECT_EQ(GetRegS(QStringLiteral("Other"), QStringLiteral("X"), QStringLiteral("v")),
            QStringLiteral("v"));
  EXPECT_FALSE(hasSection(QStringLiteral("Other")));
}

TEST_F(SettingsStoreTest, UnwritableStoreRaisesIoError) {
  // The store's folder is a regular file, so its file cannot be written.
  dir.write(QStringLiteral("blocked"), "x");
  setSettingsFolder(dir.file(QStringLiteral("blocked")));
  EXPECT_THROW(SetRegS(QStringLiteral("Data"), QStringLiteral("Path"), QStringLiteral("/x")),
               IoError);
  // Reads raise too, because a missing value is written back as its default.
  EXPECT_THROW(GetRegB(QStringLiteral("Application"), QStringLiteral("Hints"), true), IoError);
}

TEST_F(SettingsStoreTest, UnreadableFileIsKeptBesideTheDefaults) {
  // The file name comes from the store itself and its folder is made, so the damaged text lands
  // exactly where the getter will read it.
  const QString file = openSettingsStore()->fileName();
  ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
  QFile damaged(file);
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write("{\"Data\": {\"Path\": \"/home/me/bins\"");  // cut short
  damaged.close();
  // The cut-short file gives the default, and its original bytes are kept in a .damaged copy
  // beside it.
  EXPECT_EQ(GetRegS(QStringLiteral("Data"), QStringLiteral("Path"), QString()), QString());
  QFile copy(file + QStringLiteral(".damaged"));
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_TRUE(copy.readAll().contains("/home/me/bins"));
  // Later reads work on fresh defaults rather than failing again.
  EXPECT_TRUE(GetRegB(QStringLiteral("Application"), QStringLiteral("Hints"), true));
}

TEST_F(SettingsStoreTest, StoreThatIsAFolderIsReportedOnce) {
  // A folder at the store's own file path leaves it neither readable nor writable.
  ASSERT_TRUE(QDir().mkpath(openSettingsStore()->fileName()));
  EXPECT_THROW(GetRegS(QStringLiteral("Data"), QStringLiteral("Path"), QString()), IoError);
  // Every later read gives its default without another report.
  EXPECT_EQ(GetRegS(QStringLiteral("Data"), QStringLiteral("Path"), QString()), QString());
  EXPECT_TRUE(GetRegB(QStringLiteral("Application"), QStringLiteral("Hints"), true));
  // What the user sets is never lost without a word.
  EXPECT_THROW(SetRegS(QStringLiteral("Data"), QStringLiteral("Path"), QStringLiteral("/x")),
               IoError);
}

TEST(ThisAppName, FollowsTheExecutableName) {
  // Keeps the file name, drops a trailing .exe but no other dot, and appends a backslash:
  // /x/a.b.exe gives a.b\.
  EXPECT_EQ(appNameFromPath(QStringLiteral("/opt/hollowmere/Hollowmere")),
            QStringLiteral("Hollowmere\\"));
  EXPECT_EQ(appNameFromPath(QStringLiteral("C:/Programs/Planner2.exe")),
            QStringLiteral("Planner2\\"));
  EXPECT_EQ(appNameFromPath(QStringLiteral("/x/a.b.exe")), QStringLiteral("a.b\\"));
  EXPECT_TRUE(ThisAppName().endsWith(QLatin1Char('\\')));
}

TEST_F(SettingsStoreTest, DefaultUnitFollowsTheLocaleUntilTheUserChooses) {
  struct Case {
    QLocale locale;
    LengthUnit unit;
  };
  const Case cases[] = {{QLocale(QLocale::English, QLocale::UnitedStates), LengthUnit::Inches},
                        {QLocale(QLocale::German, QLocale::Germany), LengthUnit::Millimetres},
                        {QLocale(QLocale::French, QLocale::France), LengthUnit::Millimetres},
                        {QLocale::c(), LengthUnit::Inches}};
  // Inches for the United States and the C locale, millimetres for Germany and France.
  for (const Case& c : cases)
    EXPECT_EQ(localeUnit(c.locale), c.unit) << c.locale.name().toStdString();

  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // While no valid Unit is stored, defaultUnit follows the default locale, here German.
  EXPECT_EQ(defaultUnit(), LengthUnit::Millimetres);
  // Reading alone leaves the store as it was.
  EXPECT_FALSE(stored(QStringLiteral("Application/Unit")).isValid());
  setDefaultUnit(LengthUnit::Inches);
  // The choice is stored as the text "in".
  EXPECT_EQ(stored(QStringLiteral("Application/Unit")).toString(), QStringLiteral("in"));
  EXPECT_EQ(defaultUnit(), LengthUnit::Inches);
  // Something that names no unit counts as no choice at all.
  SetRegS(QStringLiteral("Application"), QStringLiteral("Unit"), QStringLiteral("furlongs"));
  EXPECT_EQ(defaultUnit(), LengthUnit::Millimetres);
  // The integer 1 is not accepted either, so the unit falls back to the locale.
  SetRegI(QStringLiteral("Application"), QStringLiteral("Unit"), 1);
  EXPECT_EQ(defaultUnit(), LengthUnit::Millimetres);
  // Restores the locale so later tests start from the one they expect.
  QLocale::setDefault(before);
}

}  // namespace
}  // namespace hm
