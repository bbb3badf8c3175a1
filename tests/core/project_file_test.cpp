#include "core/project_file.h"
#include "platform/errors.h"
#include "support/temp_folder.h"

#include <QDateTime>
#include <QLockFile>

#include <functional>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#ifdef __linux__
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

// The next so many syncs of written data fail as on a disk that cannot keep it. The program's
// own calls land here rather than in the C library.
static int failingSyncs = 0;
extern "C" int fdatasync(int fd) {
  if (failingSyncs > 0) {
    --failingSyncs;
    errno = EIO;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_fdatasync, fd));
}
#endif

namespace hm {
namespace {

COM_BINREC blank() {
  COM_BINREC r;
  BlankRecord(r);
  return r;
}

float floatAt(const QByteArray& bytes, int offset) {
  std::uint32_t bits = 0;
  for (int b = 0; b < 4; ++b) {
    bits |= std::uint32_t{static_cast<std::uint8_t>(bytes[offset + b])} << (8 * b);
  }
  float f = 0;
  std::memcpy(&f, &bits, 4);
  return f;
}

TEST(ProjectFile, NewProjectIsExactly520BytesWithTheBlankRecord) {
  test::TempFolder dir;
  ProjectFile file;
  file.create(dir.file("wall.dat"), blank());
  EXPECT_FALSE(file.isOpen());
  const QByteArray bytes = dir.read("wall.dat");
  ASSERT_EQ(bytes.size(), 520);
  EXPECT_EQ(bytes.left(400), QByteArray(400, '\0'));
  // Length byte, then the text, for every field at its offset.
  const std::pair<int, QByteArray> texts[] = {{400, "?"}, {421, "0.5"}, {432, "4"}, {443, "6"},
                                              {454, ""},  {475, ""},    {486, "?"}, {507, "0.5"}};
  for (const auto& [offset, text] : texts) {
    EXPECT_EQ(static_cast<int>(bytes[offset]), text.size()) << offset;
    EXPECT_EQ(bytes.mid(offset + 1, text.size()), text) << offset;
  }
  EXPECT_EQ(bytes.mid(518, 2), QByteArray(2, '\0'));
}

TEST(ProjectFile, WidthsLieAtTheirOffsetsAndRoundTrip) {
  test::TempFolder dir;
  COM_BINREC r = blank();
  r.COM_BINVALS[0][0] = 12.0f;
  r.COM_BINVALS[0][1] = 12.5f;
  r.COM_BINVALS[3][7] = 6.0f;
  r.COM_BINVALS[9][9] = -5.0f;
  r.COM_BINVALS[5][5] = std::nanf("");
  r.COM_DIVMAT = "Birch ply \xC3\xA9";  // UTF-8 survives
  ProjectFile file;
  file.create(dir.file("p.dat"), r);
  const QByteArray bytes = dir.read("p.dat");
  EXPECT_EQ(floatAt(bytes, 0), 12.0f);
  EXPECT_EQ(floatAt(bytes, 4), 12.5f);
  EXPECT_EQ(floatAt(bytes, 40 * 3 + 4 * 7), 6.0f);
  EXPECT_EQ(floatAt(bytes, 396), -5.0f);
  file.open(dir.file("p.dat"));
  COM_BINREC back;
  file.load(back);
  EXPECT_TRUE(std::isnan(back.COM_BINVALS[5][5]));  // kept as read
  back.COM_BINVALS[5][5] = r.COM_BINVALS[5][5] = 0;
  EXPECT_EQ(back, r);
}

TEST(ProjectFile, LongTextIsCutToItsRoom) {
  test::TempFolder dir;
  COM_BINREC r = blank();
  r.COM_BINMAT = "ABCDEFGHIJKLMNOPQRSTUVWXY";  // 25 bytes
  r.COM_BINTHK = "12345678901";                // 11 bytes
  r.COM_BATMAT =
      "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9x\xC3\xA9";
  const RecordBytes bytes = serialiseRecord(r);
  EXPECT_EQ(bytes[400], 20);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[401]), 20), "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(bytes[421], 10);
  // Never half a character: 9 two-byte letters and "x" make 19 bytes; the next letter does not fit.
  EXPECT_EQ(bytes[486], 19);
  EXPECT_EQ(deserialiseRecord(bytes).COM_BINMAT, "ABCDEFGHIJKLMNOPQRST");
}

TEST(ProjectFile, LengthBytesAboveTheRoomAreReadAsTheRoom) {
  RecordBytes bytes{};
  for (std::size_t i = 400; i < 520; ++i) bytes[i] = 255;
  const COM_BINREC r = deserialiseRecord(bytes);
  EXPECT_EQ(r.COM_BINMAT.size(), 20u);
  EXPECT_EQ(r.COM_BINTHK.size(), 10u);
  EXPECT_EQ(r.COM_BATTHK.size(), 10u);
  // The text after the length byte is the field's own bytes, not the next field's length byte.
  EXPECT_EQ(r.COM_BINMAT, std::string(20, '\xFF'));
}

TEST(ProjectFile, StoreKeepsBytesAfterTheRecord) {
  test::TempFolder dir;
  QByteArray content(520, '\0');
  content.append("tail of another program", 23);
  dir.write("long.dat", content);
  ProjectFile file;
  file.open(dir.file("long.dat"));
  COM_BINREC r;
  file.load(r);
  r.COM_BINVALS[1][2] = 3.5f;
  r.COM_BINHIGH = "5";
  file.store(r);
  file.storeAndClose(r);
  const QByteArray bytes = dir.read("long.dat");
  ASSERT_EQ(bytes.size(), 543);
  EXPECT_EQ(bytes.mid(520), QByteArray("tail of another program"));
  EXPECT_EQ(floatAt(bytes, 48), 3.5f);
}

TEST(ProjectFile, ShortFileFailsToLoad) {
  test::TempFolder dir;
  dir.write("short.dat", QByteArray(519, '\0'));
  ProjectFile file;
  file.open(dir.file("short.dat"));
  COM_BINREC r = blank();
  const COM_BINREC before = r;
  try {
    file.load(r);
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_NE(std::string(e.what()).find("short.dat"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("shorter"), std::string::npos) << e.what();
  }
  EXPECT_EQ(r, before);
}

TEST(ProjectFile, OsFailuresNameTheReasonAndTheFile) {
  test::TempFolder dir;
  dir.write("plain", "x");
  ProjectFile file;
  // A folder "under" a regular file cannot exist.
  try {
    file.create(dir.file("plain/p.dat"), blank());
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_NE(std::string(e.what()).find("plain"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("Not a directory"), std::string::npos) << e.what();
  }
  EXPECT_THROW(file.open(dir.file("missing.dat")), IoError);
  EXPECT_FALSE(QFile::exists(dir.file("missing.dat")));     // opening never creates a project
  EXPECT_THROW(file.create(dir.path(), blank()), IoError);  // a folder where the file should be
  COM_BINREC r;
  EXPECT_THROW(file.load(r), IoError);  // nothing open
  EXPECT_THROW(file.store(r), IoError);
}

TEST(ProjectFile, FullDiskFailsTheStore) {
  if (!QFile::exists(QStringLiteral("/dev/full"))) GTEST_SKIP() << "no /dev/full";
  ProjectFile file;
  file.open(QStringLiteral("/dev/full"));
  try {
    file.store(blank());
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_NE(std::string(e.what()).find("/dev/full"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(file.isOpen());  // a failed store-and-close leaves the file open to try again
  EXPECT_THROW(file.storeAndClose(blank()), IoError);
  EXPECT_TRUE(file.isOpen());
  file.close();
}

// A file as another program (or an older copy) may have left it: noise after every text, in the
// last two bytes, and a length byte above its room.
QByteArray noisyRecord() {
  COM_BINREC r = blank();
  r.COM_BINVALS[0][0] = 12.0f;
  const RecordBytes clean = serialiseRecord(r);
  QByteArray bytes(reinterpret_cast<const char*>(clean.data()), 520);
  for (int at = 400; at < 520; ++at) {
    if (bytes[at] == '\0') bytes[at] = static_cast<char>(0xA0 + at % 16);
  }
  for (int at : {400, 421, 432, 443, 454, 475, 486, 507}) {  // length bytes stay readable
    if (at != 454) bytes[at] = clean[static_cast<std::size_t>(at)];
  }
  bytes[454] = static_cast<char>(200);  // divider material: "more than its room"
  return bytes;
}

TEST(ProjectFile, UnusedBytesSurviveEveryWrite) {
  test::TempFolder dir;
  const QByteArray original = noisyRecord();
  dir.write("wall.dat", original);
  ProjectFile file;
  COM_BINREC r;
  file.open(dir.file("wall.dat"));
  file.load(r);
  file.store(r);
  file.storeAndClose(r);
  EXPECT_EQ(dir.read("wall.dat"), original) << "opened and closed unchanged";

  // A changed text writes its own bytes only; the room after it and the other fields keep theirs.
  file.open(dir.file("wall.dat"));
  file.load(r);
  r.COM_BINHIGH = "12";
  r.COM_BINVALS[0][0] = 6.0f;
  file.storeAndClose(r);
  QByteArray expected = original;
  expected[432] = 2;
  expected.replace(433, 2, "12");
  const RecordBytes six = serialiseRecord(r);
  expected.replace(0, 4, QByteArray(reinterpret_cast<const char*>(six.data()), 4));
  EXPECT_EQ(dir.read("wall.dat"), expected);

  // The odd length byte stays until its field is changed.
  file.open(dir.file("wall.dat"));
  file.load(r);
  r.COM_DIVMAT = "Pine";
  file.storeAndClose(r);
  const QByteArray after = dir.read("wall.dat");
  EXPECT_EQ(after[454], 4);
  EXPECT_EQ(after.mid(455, 4), QByteArray("Pine"));
  EXPECT_EQ(after.mid(459, 16), original.mid(459, 16));
  EXPECT_EQ(after.mid(518, 2), original.mid(518, 2));
}

TEST(ProjectFile, OnlyAMillimetreProjectEndsInItsMarker) {
  COM_BINREC inches;
  BlankRecord(inches);
  const RecordBytes plain = serialiseRecord(inches);
  EXPECT_EQ(plain[518], 0);
  EXPECT_EQ(plain[519], 0);

  COM_BINREC metric;
  BlankRecord(metric, LengthUnit::Millimetres);
  metric.COM_BINVALS[0][0] = 250.5f;
  const RecordBytes marked = serialiseRecord(metric);
  EXPECT_EQ(marked[518], 'm');
  EXPECT_EQ(marked[519], 'm');
  EXPECT_EQ(deserialiseRecord(marked), metric);
  EXPECT_EQ(deserialiseRecord(plain).unit, LengthUnit::Inches);

  // Converted back to inches over the bytes it was read from, the marker goes; other noise in
  // those bytes of an inch project stays, and only "mm" means millimetres.
  COM_BINREC converted = deserialiseRecord(marked);
  converted.unit = LengthUnit::Inches;
  const RecordBytes back = serialiseRecord(converted, marked);
  EXPECT_EQ(deserialiseRecord(back).unit, LengthUnit::Inches);
  RecordBytes noise = plain;
  noise[518] = 'm';
  noise[519] = 'M';
  EXPECT_EQ(deserialiseRecord(noise).unit, LengthUnit::Inches);
  EXPECT_EQ(serialiseRecord(deserialiseRecord(noise), noise), noise);
}

TEST(ProjectFile, EveryStoreForcesTheRecordToTheDisk) {
#ifdef __linux__
  // A disk that takes the write but cannot keep it: "saved" would be a promise not kept.
  test::TempFolder dir;
  ProjectFile file;
  file.create(dir.file("wall.dat"), blank());
  file.open(dir.file("wall.dat"));
  COM_BINREC r;
  file.load(r);
  failingSyncs = 1;
  EXPECT_THROW(file.store(r), IoError);  // as after a calculation
  failingSyncs = 1;
  EXPECT_THROW(file.storeAndClose(r), IoError);
  EXPECT_EQ(failingSyncs, 0);
  file.close();
#else
  GTEST_SKIP() << "the sync is replaced on Linux only";
#endif
}

TEST(ProjectLock, OneOwnerAtATime) {
  test::TempFolder dir;
  const QString project = dir.file("wall.dat");
  {
    const std::unique_ptr<QLockFile> first = lockProject(project);
    ASSERT_TRUE(first && first->isLocked());
    EXPECT_FALSE(lockProject(project));
    EXPECT_TRUE(QFile::exists(dir.file(".wall.dat.lock")));
  }
  EXPECT_FALSE(QFile::exists(dir.file(".wall.dat.lock")));
  // No lock can be made here, but nobody else has the project either.
  const std::unique_ptr<QLockFile> none = lockProject(dir.file("missing/wall.dat"));
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->isLocked());
}

TEST(ProjectLock, LockThatNoRunningCopyCanHoldIsTakenOver) {
  test::TempFolder dir;
  test::TempFolder elsewhere;
  elsewhere.write("target", "not a lock");
  const QString project = dir.file("wall.dat");
  const QString lockPath = dir.file(".wall.dat.lock");
  const QDateTime longAgo = QDateTime::currentDateTime().addSecs(-600);
  const auto age = [&](const QDateTime& when) {
    QFile f(lockPath);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
  };
  struct Case {
    const char* name;
    std::function<void()> plant;
    bool taken;
  };
  const Case cases[] = {
      {"empty, left by a power cut", [&] { dir.write(".wall.dat.lock", {}); age(longAgo); }, true},
      {"garbage", [&] { dir.write(".wall.dat.lock", "\x01\x02"); age(longAgo); }, true},
      {"empty and just made: a copy is writing it", [&] { dir.write(".wall.dat.lock", {}); },
       false},
      {"a link to another file",
       [&] { ASSERT_TRUE(QFile::link(elsewhere.file("target"), lockPath)); }, true},
      {"a dangling link",
       [&] { ASSERT_TRUE(QFile::link(elsewhere.file("missing"), lockPath)); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.plant();
    {
      const std::unique_ptr<QLockFile> lock = lockProject(project);
      EXPECT_EQ(lock && lock->isLocked(), c.taken);
      if (c.taken) {
        EXPECT_FALSE(QFileInfo(lockPath).isSymLink());
      }
    }
    QFile::remove(lockPath);
  }
  // What a link pointed to is never touched.
  EXPECT_EQ(elsewhere.read("target"), "not a lock");
  EXPECT_FALSE(QFile::exists(elsewhere.file("missing")));
}

TEST(ProjectFile, CreateNeverWritesThroughALink) {
  test::TempFolder dir;
  test::TempFolder elsewhere;
  const QString target = elsewhere.file("outside.dat");
  ASSERT_TRUE(QFile::link(target, dir.file("wall.dat")));  // dangling
  EXPECT_THROW(ProjectFile().create(dir.file("wall.dat"), blank()), IoError);
  EXPECT_FALSE(QFile::exists(target));
}

TEST(ProjectFile, DeleteReportsInsteadOfThrowing) {
  test::TempFolder dir;
  dir.write("gone.dat", QByteArray(520, '\0'));
  EXPECT_TRUE(ProjectFile::remove(dir.file("gone.dat")));
  EXPECT_FALSE(QFile::exists(dir.file("gone.dat")));
  EXPECT_FALSE(ProjectFile::remove(dir.file("gone.dat")));
}

}  // namespace
}  // namespace hm
