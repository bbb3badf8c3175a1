/*
 * Checks the error log kept in the globals ERRLOG and ERRFILENAME. OpenErrLog reads the file into
 * the list. LogError and CustomErr add timestamped entries and may show a dialog through the
 * fakes. CloseErrLog writes the list back and empties it, and ClearErrLog empties both the list
 * and the file. Each test begins after DefineErrLog with no file name, as a run does before its
 * data folder is known, and the fixture clears both globals afterwards. The tests work in a
 * temporary folder and inspect the written bytes, the file permissions and the dialogs the fakes
 * record.
 */
#include "support/error_log.h"
#include "support/fake_services.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace hm {
namespace {

#ifdef Q_OS_WIN
// This is the line end CloseErrLog writes. Reading accepts LF, CRLF or a lone CR, so only
// expectations about written bytes depend on it.
const QByteArray kEol = "\r\n";
#else
const QByteArray kEol = "\n";
#endif

// Every test starts from a fresh run: empty log, no data folder yet.
class ErrorLogBase : public ::testing::Test {
 protected:
  void SetUp() override {
    // ERRFILENAME is cleared after DefineErrLog so that no test reaches the disk until it names a
    // file itself.
    DefineErrLog();
    ERRFILENAME.clear();
  }
  void TearDown() override {
    // Both globals are shared by every test, so they are cleared here; otherwise one test's
    // entries would show up in the next.
    ERRLOG.clear();
    ERRFILENAME.clear();
  }
  // The log lives in the per-test temporary folder; a test that wants a file assigns this path to
  // ERRFILENAME.
  QString logFile() const { return dir.file(QStringLiteral("Hollowmere.log")); }

  // The fakes stand in for the clock and the dialogs: entries get a fixed minute and every shown
  // box is recorded.
  test::FakeServices fakes;
  test::TempFolder dir;
};
class ErrorLog : public ErrorLogBase {};

TEST_F(ErrorLog, ReadsTheLinesOfTheFile) {
  struct Case {
    const char* name;
    QByteArray bytes;
    QStringList entries;
  };
  // Each case pairs raw bytes with the entries expected. A trailing line end adds no empty entry,
  // yet a lone "\n" yields one empty entry, and a leading byte-order mark is dropped before UTF-8
  // decoding.
  const Case cases[] = {
      {"empty file", "", {}},
      {"one empty line", "\n", {QString()}},
      {"final line end adds nothing", "a\r\nb\r\n", {"a", "b"}},
      {"no final line end", "a\nb", {"a", "b"}},
      {"empty line between entries", "a\n\nb\n", {"a", "", "b"}},
      {"lone carriage returns", "a\rb\r", {"a", "b"}},
      {"UTF-8 and a byte-order mark",
       "\xEF\xBB\xBF"
       "caf\xC3\xA9 \xE2\x80\x94 ok\n",
       {QStringLiteral("caf\u00E9 \u2014 ok")}},
  };
  ERRFILENAME = logFile();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write(QStringLiteral("Hollowmere.log"), c.bytes);
    // The list is filled directly, not through LogError, and the read must discard it. OpenErrLog
    // returns true only when it read at least one entry, so an empty file gives false.
    ERRLOG = QStringList{QStringLiteral("left over from memory")};
    EXPECT_EQ(OpenErrLog(), !c.entries.isEmpty());
    EXPECT_EQ(ERRLOG, c.entries);
  }
}

TEST_F(ErrorLog, NoFileOrAnUnreadableOneGivesAnEmptyLog) {
  // A folder at the log's path exists but cannot be read as a file.
  const QString folderInstead = dir.file(QStringLiteral("folder.log"));
  ASSERT_TRUE(QDir().mkdir(folderInstead));
  // No name, a missing file, a folder and an empty device must each give false and an empty log,
  // and none may raise a dialog.
  for (const QString& name : {QString(), logFile(), folderInstead, QStringLiteral("/dev/null")}) {
    SCOPED_TRACE(name.toStdString());
    ERRFILENAME = name;
    ERRLOG = QStringList{QStringLiteral("left over from memory")};
    EXPECT_FALSE(OpenErrLog());
    EXPECT_TRUE(ERRLOG.isEmpty());
  }
  EXPECT_TRUE(fakes.dialogs.shown.empty());
}

TEST_F(ErrorLog, EntriesCarryTheMinuteUnitSectionAndMessageInCallOrder) {
  // Seconds are dropped, so 14:07:59 and 14:07:00 both print as 14:07. The entries stay in call
  // order, not time order.
  fakes.clock.fixed = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 59));
  LogError(QStringLiteral("qvl_privs"), QStringLiteral("FindUpdate"),
           QStringLiteral("Unable to allocate Temp Folder"), false);
  fakes.clock.fixed = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 0));
  LogError(QStringLiteral("qvl_inst"), QStringLiteral("UpdateNow"), QStringLiteral("second one"),
           false);
  // A single-digit hour is zero-padded: 9:05 prints as 09:05.
  fakes.clock.fixed = QDateTime(QDate(2024, 12, 31), QTime(9, 5));
  LogError(QStringLiteral("u"), QStringLiteral("s"), QStringLiteral("morning"), false);
  EXPECT_EQ(ERRLOG, (QStringList{
                        QStringLiteral("2024-03-05 14:07 qvl_privs FindUpdate Unable to allocate "
                                       "Temp Folder"),
                        QStringLiteral("2024-03-05 14:07 qvl_inst UpdateNow second one"),
                        QStringLiteral("2024-12-31 09:05 u s morning"),
                    }));
  EXPECT_TRUE(fakes.dialogs.shown.empty());
}

TEST_F(ErrorLog, ShownErrorDisplaysOnlyTheMessageBeforeTheEntryIsAdded) {
  // This starts at -1 so a dialog that never showed can be told apart from one shown over an empty
  // log.
  qsizetype entriesWhileShown = -1;
  // The log size is recorded when the box appears; a size of 0 proves the entry is added only
  // after the dialog returns.
  fakes.dialogs.onShow = [&](const test::ShownBox&) { entriesWhileShown = ERRLOG.size(); };
  LogError(QStringLiteral("qvl_inst"), QStringLiteral("UpdateNow"),
           QStringLiteral("Update failed to download"), true);
  // Only the bare message is shown. The stored entry uses the fake clock's default minute.
  ASSERT_EQ(fakes.dialogs.shown.size(), 1u);
  EXPECT_EQ(fakes.dialogs.shown[0].kind, QStringLiteral("message"));
  EXPECT_EQ(fakes.dialogs.shown[0].text, QStringLiteral("Update failed to download"));
  EXPECT_EQ(entriesWhileShown, 0);
  EXPECT_EQ(ERRLOG, QStringList{QStringLiteral("2024-03-05 14:07 qvl_inst UpdateNow Update failed "
                                               "to download")});
}

TEST_F(ErrorLog, CustomErrLogsThenWarnsWithTheAdvice) {
  // CustomErr logs exactly like LogError, then shows a warning: the message followed by fixed
  // advice joined with CRLF.
  CustomErr(QStringLiteral("qvl_privs"), QStringLiteral("FindUpdate"),
            QStringLiteral("Unable to Fetch Version Control Info"));
  EXPECT_EQ(ERRLOG, QStringList{QStringLiteral("2024-03-05 14:07 qvl_privs FindUpdate Unable to "
                                               "Fetch Version Control Info")});
  ASSERT_EQ(fakes.dialogs.shown.size(), 1u);
  const test::ShownBox& box = fakes.dialogs.shown[0];
  EXPECT_EQ(box.kind, QStringLiteral("warning"));
  EXPECT_EQ(box.caption, QStringLiteral("Possible Bug?"));
  EXPECT_EQ(box.text,
            QStringLiteral("Unable to Fetch Version Control Info\r\n\r\n"
                           "Updates will not be available until this is resolved.\r\n"
                           "Please check your Internet connection.\r\n\r\n"
                           "Click OK to continue using the application but you may be missing "
                           "critical updates.\r\n\r\n"
                           "If this is a new issue and you have not already requested support, "
                           "please consider submitting a SUPPORT REQUEST by choosing HELP -> "
                           "SUPPORT. You will receive progress reports as the error is "
                           "investigated and resolved."));
}

TEST_F(ErrorLog, CloseReplacesTheFileAndOpenReadsItBack) {
  // The older file is longer than the new content, so the test proves the write replaces it whole
  // and leaves no tail of old bytes.
  dir.write(QStringLiteral("Hollowmere.log"), "an older and much longer entry\nand another\n");
  ERRFILENAME = logFile();
  // The empty middle entry and the non-ASCII character check that blank lines and UTF-8 survive a
  // round trip.
  const QStringList entries{QStringLiteral("2024-03-05 14:07 qvl_privs InitAll Temp \u00E9 folder"),
                            QString(), QStringLiteral("last")};
  ERRLOG = entries;
  CloseErrLog();
  EXPECT_TRUE(ERRLOG.isEmpty());
  // Every entry ends with kEol, the last one included, so an empty entry becomes two line ends in
  // a row.
  EXPECT_EQ(dir.read(QStringLiteral("Hollowmere.log")),
            entries[0].toUtf8() + kEol + kEol + QByteArray("last") + kEol);
  EXPECT_TRUE(OpenErrLog());
  EXPECT_EQ(ERRLOG, entries);
  // What the user did and where their files are is for their eyes only, even where an older
  // file was open to others.
  EXPECT_EQ(QFileInfo(logFile()).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);

  ERRLOG.clear();  // e.g. after a support request: the file is emptied, the next start is quiet
  CloseErrLog();
  // Closing an empty log leaves a zero-length file rather than deleting it, and reopening it
  // reports no entries.
  EXPECT_TRUE(QFileInfo::exists(logFile()));
  EXPECT_EQ(dir.read(QStringLiteral("Hollowmere.log")), QByteArray());
  EXPECT_FALSE(OpenErrLog());
}

TEST_F(ErrorLog, CloseWithoutADataFolderWritesNothing) {
  // ERRFILENAME is still empty from SetUp, so the folder must stay empty after close, hidden files
  // included.
  LogError(QStringLiteral("u"), QStringLiteral("s"), QStringLiteral("m"), false);
  CloseErrLog();
  EXPECT_TRUE(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

TEST_F(ErrorLog, FailedCloseIsSilentAndLeavesNoPartialFile) {
  // These are three targets that cannot take a file: a path under a regular file, a folder in the
  // log's place, and a path under a missing folder.
  dir.write(QStringLiteral("plain"), "a regular file");
  dir.write(QStringLiteral("Hollowmere.log"), "kept\n");
  const QString folderInstead = dir.file(QStringLiteral("folder.log"));
  ASSERT_TRUE(QDir().mkdir(folderInstead));
  for (const QString& target : {dir.file(QStringLiteral("plain/Hollowmere.log")), folderInstead,
                                dir.file(QStringLiteral("gone/Hollowmere.log"))}) {
    SCOPED_TRACE(target.toStdString());
    ERRFILENAME = target;
    ERRLOG = QStringList{QStringLiteral("lost")};
    // The memory is emptied even when the write fails, and no dialog reports the failure.
    CloseErrLog();
    EXPECT_TRUE(ERRLOG.isEmpty());
  }
  EXPECT_TRUE(fakes.dialogs.shown.empty());
  // Nothing new appeared beside the files that were there, and they are unchanged.
  EXPECT_EQ(QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
            (QStringList{QStringLiteral("Hollowmere.log"), QStringLiteral("folder.log"),
                         QStringLiteral("plain")}));
  // Nothing is written inside the folder either, and the listing above shows no leftover file
  // beside the targets.
  EXPECT_TRUE(QDir(folderInstead).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
  EXPECT_EQ(dir.read(QStringLiteral("plain")), QByteArray("a regular file"));
  EXPECT_EQ(dir.read(QStringLiteral("Hollowmere.log")), QByteArray("kept\n"));
}

// After a support request the file is emptied at once, so the next activation offers nothing.
TEST_F(ErrorLog, ClearEmptiesTheLogAndItsFile) {
  LogError(QStringLiteral("u"), QStringLiteral("s"), QStringLiteral("in memory"), false);
  ClearErrLog();  // no data folder yet: only the memory
  EXPECT_TRUE(ERRLOG.isEmpty());
  EXPECT_TRUE(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));

  dir.write(QStringLiteral("Hollowmere.log"), "reported\n");
  ERRFILENAME = logFile();
  ASSERT_TRUE(OpenErrLog());
  // With a file named, clearing cuts it to zero bytes, so the next open reports nothing.
  ClearErrLog();
  EXPECT_TRUE(ERRLOG.isEmpty());
  EXPECT_EQ(dir.read(QStringLiteral("Hollowmere.log")), QByteArray());
  EXPECT_FALSE(OpenErrLog());
}

}  // namespace
}  // namespace hm

namespace hm {
namespace {

// Uses the same fresh-run fixture, here for how a reload merges this run's entries and how many
// entries are kept.
class ErrorLogKeeping : public ErrorLogBase {};

TEST_F(ErrorLogKeeping, AReloadKeepsTheEntriesOfThisRunThatNoFileHoldsYet) {
  ERRFILENAME = logFile();
  dir.write(QStringLiteral("Hollowmere.log"), "2024-03-04 09:15 old entry" + kEol);
  ASSERT_TRUE(OpenErrLog());
  // Logged while a child window is open; its close reloads the log.
  LogError(QStringLiteral("qvl_inst"), QStringLiteral("UpdateNow"), QStringLiteral("new"), false);
  // Reopening merges: the file's entries come first, followed by this run's entries that the file
  // does not hold yet.
  EXPECT_TRUE(OpenErrLog());
  EXPECT_EQ(ERRLOG, (QStringList{QStringLiteral("2024-03-04 09:15 old entry"),
                                 QStringLiteral("2024-03-05 14:07 qvl_inst UpdateNow new")}));
  // Without a file, the entry of this run stays, but is not yet an unreported error.
  QFile::remove(logFile());
  EXPECT_FALSE(OpenErrLog());
  EXPECT_EQ(ERRLOG, QStringList{QStringLiteral("2024-03-05 14:07 qvl_inst UpdateNow new")});
  // Written once it is closed, and not carried twice afterwards.
  CloseErrLog();
  // Once close has written the entry, a reopen finds it in the file and does not add it again from
  // memory, so it appears only once.
  EXPECT_TRUE(OpenErrLog());
  EXPECT_EQ(ERRLOG, QStringList{QStringLiteral("2024-03-05 14:07 qvl_inst UpdateNow new")});
  // A completed support request takes them all.
  ClearErrLog();
  EXPECT_FALSE(OpenErrLog());
  EXPECT_TRUE(ERRLOG.isEmpty());
}

TEST_F(ErrorLogKeeping, KeepsTheNewestThousandEntriesAndReadsABigFileFromItsEnd) {
  ERRFILENAME = logFile();
  QByteArray bytes;
  // This writes 1500 CRLF-terminated entries, more than the 1000 the log keeps.
  for (int i = 0; i < 1500; ++i) bytes += "entry " + QByteArray::number(i) + "\r\n";
  dir.write(QStringLiteral("Hollowmere.log"), bytes);
  ASSERT_TRUE(OpenErrLog());
  // Only the newest 1000 remain: entry 500 through entry 1499.
  ASSERT_EQ(ERRLOG.size(), 1000);
  EXPECT_EQ(ERRLOG.first(), QStringLiteral("entry 500"));
  EXPECT_EQ(ERRLOG.last(), QStringLiteral("entry 1499"));
  // Adding one entry to a full log drops the oldest, so the written file starts at entry 501 and
  // holds 1000 lines.
  LogError(QStringLiteral("u"), QStringLiteral("s"), QStringLiteral("newest"), false);
  CloseErrLog();
  const QList<QByteArray> written = dir.read(QStringLiteral("Hollowmere.log")).split('\n');
  ASSERT_EQ(written.size(), 1001);  // and the final line end
  // trimmed() strips the trailing \r that remains on Windows, where kEol is CRLF.
  EXPECT_EQ(written[0].trimmed(), "entry 501");
  EXPECT_TRUE(written[999].endsWith(" u s newest"));

  // 64 MB of log: only its end is read, and quickly.
  {
    QFile big(logFile());
    ASSERT_TRUE(big.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // 8192 lines of 128 bytes make a 1 MB block. 64 blocks give 64 MB, followed by one short final
    // line.
    const QByteArray line(127, 'x');
    QByteArray block;
    for (int i = 0; i < 8192; ++i) block += line + '\n';
    for (int i = 0; i < 64; ++i) ASSERT_EQ(big.write(block), block.size());
    ASSERT_EQ(big.write("the very last\n"), 14);
  }
  QElapsedTimer clock;
  clock.start();
  // The 500 ms bound only holds if just the tail is read. The first kept entry is a full line of
  // x, so the read starts on a line boundary.
  ASSERT_TRUE(OpenErrLog());
  EXPECT_LT(clock.elapsed(), 500);
  EXPECT_EQ(ERRLOG.size(), 1000);
  EXPECT_EQ(ERRLOG.last(), QStringLiteral("the very last"));
  EXPECT_EQ(ERRLOG.first(), QString(127, QLatin1Char('x')));
}

#ifndef Q_OS_WIN
TEST_F(ErrorLogKeeping, ALinkInThePlaceOfTheLogIsNeitherReadNorWrittenThrough) {
  test::TempFolder elsewhere;
  elsewhere.write(QStringLiteral("secrets.txt"), "private line one\nprivate line two\n");
  // A symbolic link takes the log's place. Open reads nothing from its target, close and clear
  // leave the target's content unchanged, and the link stays.
  ASSERT_TRUE(QFile::link(elsewhere.file(QStringLiteral("secrets.txt")), logFile()));
  ERRFILENAME = logFile();
  EXPECT_FALSE(OpenErrLog());
  EXPECT_TRUE(ERRLOG.isEmpty());
  LogError(QStringLiteral("u"), QStringLiteral("s"), QStringLiteral("m"), false);
  CloseErrLog();
  ClearErrLog();
  EXPECT_EQ(elsewhere.read(QStringLiteral("secrets.txt")), "private line one\nprivate line two\n");
  EXPECT_TRUE(QFileInfo(logFile()).isSymLink());
}
#endif

}  // namespace
}  // namespace hm
