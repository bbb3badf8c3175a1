#include "core/project_file.h"
#include "durability_records.h"
#include "support/temp_folder.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

namespace hm {
namespace {

// A program killed while it saves leaves one whole record, the old one or the new one: when the
// layout window closes, and when the cut-list window stores after a calculation.
class Durability : public ::testing::TestWithParam<const char*> {};

TEST_P(Durability, KilledWhileStoringLeavesOneWholeRecord) {
  test::TempFolder dir;
  const QString path = dir.file(QStringLiteral("wall.dat"));
  ProjectFile().create(path, test::recordA());
  for (int round = 0; round < 12; ++round) {
    QProcess loop;
    QStringList arguments{path};
    if (*GetParam()) arguments << QString::fromLatin1(GetParam());
    loop.start(QStringLiteral(STORE_LOOP_PROGRAM), arguments);
    ASSERT_TRUE(loop.waitForStarted(5000));
    ASSERT_TRUE(loop.waitForReadyRead(10000)) << "the store loop never started storing";
    QThread::msleep(QRandomGenerator::global()->bounded(1, 60));
    ::kill(static_cast<pid_t>(loop.processId()), SIGKILL);
    ASSERT_TRUE(loop.waitForFinished(5000));
    const QByteArray content = dir.read(QStringLiteral("wall.dat"));
    ASSERT_EQ(content.size(), 520) << "round " << round;
    // Bytes no field uses keep what earlier records left there: compare what the file reads as.
    RecordBytes bytes{};
    std::memcpy(bytes.data(), content.constData(), bytes.size());
    const COM_BINREC stored = deserialiseRecord(bytes);
    EXPECT_TRUE(stored == test::recordA() || stored == test::recordB())
        << "round " << round << ": a mixture of records";
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, Durability, ::testing::Values("", "calc"), [](const auto& info) {
  return std::string(*info.param ? "AfterCalculation" : "OnClosing");
});

}  // namespace
}  // namespace hm
