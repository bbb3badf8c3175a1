/*
 * Tests the update window against a local HTTP source and faked services. The fixture publishes a
 * version file and an installer, runs the check, points the error log into a temporary folder and
 * shows the window. Tests press its buttons, then inspect the message panel, the requests the
 * server received, the boxes shown, the process started or ended, and the log file. The progress
 * text is also tested on its own, and an event filter catches which texts the message label
 * actually painted.
 */
#include "update/tfm_update.h"
#include "update_fixture.h"

#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>

namespace hm {
namespace {

// The update window over a real source: the check has just announced 4.25.1017.1554.
class UpdateWindow : public test::UpdateFixture {
 protected:
  UpdateWindow() {
    publish("4.25.1017.1554\nSetup Hollowmere.exe\n");
    server.serve(sourcePath(QStringLiteral("Setup Hollowmere.exe")), QByteArray("installer"));
    // The check must find the published version before any test runs; ERRFILENAME then sends
    // LogError's lines to a file the tests can read.
    EXPECT_TRUE(check());
    ERRFILENAME = logs.file(QStringLiteral("Hollowmere.log"));
    fm.show();
    QCoreApplication::processEvents();
  }
  // Presses "Update Now" and waits until the window has closed.
  void updateNow() {
    fm.btnUpdate->click();
    // qWaitFor keeps the event loop running, so the download and the installer start proceed while
    // it waits, for up to 10 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fm.isVisible(); }, 10000));
  }
  bool messageOnTop() const {
    const QObjectList& kids = fm.children();
    // raise() moves a widget to the end of its parent's children, so the later index is the one
    // drawn on top.
    return kids.indexOf(fm.pnMessage) > kids.indexOf(fm.Memo1);
  }

  test::TempFolder logs;
  TfmUpdate fm;
};

TEST_F(UpdateWindow, WarnsWithTheMessageHiddenBehindTheText) {
  EXPECT_EQ(fm.windowTitle(), QStringLiteral("Please confirm..."));
  EXPECT_EQ(fm.size(), QSize(430, 260));
  EXPECT_EQ(fm.palette().color(QPalette::Window), QColor(166, 202, 240));
  const QStringList lines = fm.Memo1->toPlainText().split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 11);
  EXPECT_EQ(lines[0], QStringLiteral("WARNING:"));
  EXPECT_EQ(lines[9],
            QStringLiteral("    When you have completed your work and saved your data, you "));
  EXPECT_EQ(fm.btnUpdate->text(), QStringLiteral("Update Now"));
  EXPECT_EQ(fm.btnCancel->text(), QStringLiteral("No, Do not Update"));
  EXPECT_EQ(fm.pnMessage->y(), 120);
  EXPECT_FALSE(messageOnTop());
}

TEST_F(UpdateWindow, NoClosesAndDownloadsNothing) {
  // The check has already made requests; only a growth of this count would mean a download began.
  const qsizetype asked = server.requests.size();
  fm.btnCancel->click();
  EXPECT_FALSE(fm.isVisible());
  EXPECT_EQ(fm.result(), TfmUpdate::kResultCancel);
  EXPECT_EQ(server.requests.size(), asked);
  EXPECT_TRUE(fakes.process.started.empty());
  EXPECT_FALSE(fakes.process.endedWith.has_value());
  // The title-bar button does the same.
  fm.show();
  fm.close();
  EXPECT_FALSE(fm.isVisible());
  EXPECT_EQ(fm.result(), TfmUpdate::kResultCancel);
  EXPECT_EQ(server.requests.size(), asked);
}

TEST_F(UpdateWindow, UpdateNowShowsProgressStartsTheInstallerAndEnds) {
  bool progressShown = false;
  server.onRequest = [&](const QString&) {
    // Sampled as the installer request arrives and before it is answered, so it shows the window
    // while the download is under way.
    progressShown = messageOnTop() && fm.pnMessage->y() == TfmUpdate::kProgressTop &&
                    fm.pnMessage->text() == QStringLiteral("Downloading ... Please wait");
  };
  // Logged before the update, so finding it in the file afterwards shows the log was written out
  // before the program was ended.
  LogError(QStringLiteral("qvl_privs"), QStringLiteral("FindUpdate"), QStringLiteral("earlier"),
           false);
  updateNow();
  EXPECT_TRUE(progressShown);
  ASSERT_EQ(fakes.process.started.size(), 1u);
  // Started through the file that was downloaded, still held open: its bytes, not its name.
  QFile started(fakes.process.started[0].first);
  ASSERT_TRUE(started.open(QIODevice::ReadOnly));
  EXPECT_EQ(started.readAll(), "installer");
  EXPECT_FALSE(fakes.process.started[0].first.contains(QStringLiteral("Setup")));
  EXPECT_EQ(fakes.process.started[0].second, QStringLiteral("/SILENT"));
  // The program is asked to end with exit code 0 once the installer is started.
  EXPECT_EQ(fakes.process.endedWith, 0);
  // The log was written before the end.
  EXPECT_TRUE(logs.read(QStringLiteral("Hollowmere.log")).contains("qvl_privs FindUpdate earlier"));
}

TEST_F(UpdateWindow, FailedDownloadIsToldLoggedAndWrittenBeforeTheEnd) {
  server.serve(sourcePath(QStringLiteral("Setup Hollowmere.exe")),
               test::LocalHttpServer::Reply::of(404, "gone"));
  updateNow();
  EXPECT_EQ(fakes.dialogs.texts(), QStringList{QStringLiteral("Update failed to download")});
  EXPECT_TRUE(fakes.process.started.empty());
  // A failed download still ends the program with code 0.
  EXPECT_EQ(fakes.process.endedWith, 0);
  EXPECT_TRUE(logs.read(QStringLiteral("Hollowmere.log"))
                  .contains(" qvl_inst UpdateNow Update failed to download"));
}

TEST_F(UpdateWindow, InstallerThatCannotStartIsToldAndTheProgramGoesOn) {
  fakes.process.startResult = false;
  updateNow();
  const QString installer = workFolder() + QStringLiteral("Setup Hollowmere.exe");
  EXPECT_EQ(fakes.dialogs.texts(),
            QStringList{QStringLiteral("Unable to start the installer ") + installer});
  EXPECT_EQ(
      logged(),
      QStringList{QStringLiteral("qvl_inst UpdateNow Unable to start the installer ") + installer});
  // The program is not ended, yet the update window is closed.
  EXPECT_FALSE(fakes.process.endedWith.has_value());
  EXPECT_FALSE(fm.isVisible());
}

TEST_F(UpdateWindow, TricklingDownloadIsCancelledAndLeavesNothing) {
  // One byte at a time, far apart: the window must not wait for it.
  server.serve(sourcePath(QStringLiteral("Setup Hollowmere.exe")),
               test::LocalHttpServer::Reply::of(200, QByteArray(200, 'i')).slowly(200, 300));
  const QString partial = workFolder() + QStringLiteral("Setup Hollowmere.exe");
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape" : "No, Do not Update");
    fm.show();
    // Re-enabled so the button can be pressed again in the second round.
    fm.btnUpdate->setEnabled(true);
    fm.btnUpdate->click();
    EXPECT_TRUE(fm.downloading());
    // Back at once, with bytes arriving into the partial file.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return fm.pnMessage->text().endsWith(QLatin1Char('%')); }, 5000));
    EXPECT_TRUE(QFileInfo::exists(partial));
    EXPECT_TRUE(fm.isVisible());
    // The button that stops it is in sight, not under the progress message.
    EXPECT_FALSE(fm.pnMessage->geometry().intersects(fm.btnCancel->geometry()));
    EXPECT_TRUE(fm.btnCancel->isEnabled());
    if (escape) {
      QTest::keyClick(&fm, Qt::Key_Escape);
    } else {
      fm.btnCancel->click();
    }
    EXPECT_FALSE(fm.isVisible());
    EXPECT_FALSE(fm.downloading());
    EXPECT_EQ(fm.result(), TfmUpdate::kResultCancel);
    EXPECT_FALSE(QFileInfo::exists(partial));
    // 400 ms is longer than the 300 ms between pieces, so a download still running would have
    // written again.
    QTest::qWait(400);  // nothing comes after the cancel
    EXPECT_FALSE(QFileInfo::exists(partial));
    EXPECT_TRUE(fakes.process.started.empty());
    EXPECT_FALSE(fakes.process.endedWith.has_value());
    EXPECT_TRUE(fakes.dialogs.shown.empty());
  }
}

TEST(DownloadProgressText, PercentageOrAmountAfterTheWaitMessage) {
  // 50 of 200 gives 25%; an unknown total (-1 or 0) gives an amount instead: 1536 bytes is 1.50
  // KiB, 3 << 20 is 3145728 bytes, 3.00 MiB; 0 bytes of an unknown total adds nothing.
  const std::tuple<std::int64_t, std::int64_t, const char*> cases[] = {
      {0, -1, "Downloading ... Please wait"},
      {0, 200, "Downloading ... Please wait 0%"},
      {50, 200, "Downloading ... Please wait 25%"},
      {200, 200, "Downloading ... Please wait 100%"},
      {1536, -1, "Downloading ... Please wait 1.50 KiB"},
      {3 << 20, 0, "Downloading ... Please wait 3.00 MiB"},
  };
  for (const auto& [received, total, text] : cases) {
    EXPECT_EQ(downloadProgressText(received, total), QString::fromLatin1(text)) << text;
  }
}

// Records the texts that pnMessage painted.
class PaintedTexts : public QObject {
 public:
  explicit PaintedTexts(QLabel* label) : label_(label) { label->installEventFilter(this); }
  QStringList texts;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == label_ && event->type() == QEvent::Paint &&
        (texts.isEmpty() || texts.last() != label_->text())) {
      texts << label_->text();
    }
    // Returning false lets the label paint as usual.
    return false;
  }

 private:
  QLabel* label_;
};

TEST_F(UpdateWindow, ProgressIsPaintedWhileTheInstallerArrives) {
  server.serve(sourcePath(QStringLiteral("Setup Hollowmere.exe")),
               test::LocalHttpServer::Reply::of(200, QByteArray(4000, 'i')).slowly(8, 80));
  // The label paints only once the window is exposed, so the filter would see nothing before this.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&fm));
  PaintedTexts painted(fm.pnMessage);
  updateNow();
  ASSERT_EQ(fakes.process.started.size(), 1u);
  const std::string seen = painted.texts.join(QLatin1Char('|')).toStdString();
  ASSERT_GE(painted.texts.size(), 3) << seen;
  EXPECT_EQ(painted.texts.first(), QStringLiteral("Downloading ... Please wait")) << seen;
  // Pieces may arrive together on a busy machine; some share between none and all is painted.
  const bool partway =
      std::any_of(painted.texts.begin(), painted.texts.end(), [](const QString& t) {
        const QString prefix = QStringLiteral("Downloading ... Please wait ");
        if (!t.startsWith(prefix) || !t.endsWith(QLatin1Char('%'))) return false;
        // "Downloading ... Please wait 25%" yields "25%" after the prefix; chopping the sign gives
        // 25.
        const int percent = t.mid(prefix.size()).chopped(1).toInt();
        return percent > 0 && percent < 100;
      });
  EXPECT_TRUE(partway) << seen;
}

TEST_F(UpdateWindow, RefusedSignatureIsToldInItsOwnWords) {
  const test::SigningKey key;
  UPDATEKEY = key.publicKey();
  // A signature over other bytes, so the downloaded installer fails the check against this key.
  REPOSIG = QString::fromLatin1(key.sign("not what the installer is"));
  updateNow();
  const QString refused =
      QStringLiteral("The downloaded update failed its signature check and was deleted");
  EXPECT_EQ(fakes.dialogs.texts(), QStringList{refused});
  EXPECT_TRUE(logs.read(QStringLiteral("Hollowmere.log"))
                  .contains(" qvl_inst UpdateNow " + refused.toUtf8()));
  EXPECT_TRUE(fakes.process.started.empty());
  EXPECT_FALSE(QFileInfo::exists(workFolder() + QStringLiteral("Setup Hollowmere.exe")));
  // UPDATEKEY is global; clearing it keeps the key from reaching the tests that follow.
  UPDATEKEY.clear();
}

}  // namespace
}  // namespace hm
