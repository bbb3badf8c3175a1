/*
 * Drives the support request window TFmSupport through its three pages: instructions, the user's
 * error description, and the generated report with a ticket button. The pages and buttons overlap
 * in one parent, and topOf finds the front one by its place among the parent's children. Each test
 * starts with one entry in ERRLOG and the window shown, while the fakes supply the clock, the
 * regional values and a shell that records opened addresses. A derived fixture sets the data
 * folder so the saved report's location and permissions can be checked.
 */
#include "support/tfm_support.h"
#include "core/com_state.h"
#include "support/error_log.h"
#include "support/fake_services.h"
#include "support/temp_folder.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

namespace hm {
namespace {

// Which of the given widgets, sharing one parent, lies on top.
QWidget* topOf(std::initializer_list<QWidget*> widgets) {
  QWidget* top = nullptr;
  qsizetype best = -1;
  for (QWidget* w : widgets) {
    // Later children are painted over earlier ones, so the highest index wins. A widget that is
    // not a child gets -1 and never beats a real one.
    const qsizetype at = w->parentWidget()->children().indexOf(w);
    if (at > best) {
      best = at;
      top = w;
    }
  }
  return top;
}

class SupportWindow : public ::testing::Test {
 protected:
  SupportWindow() {
    // This entry shows up in the report's Log File section.
    ERRLOG = QStringList{QStringLiteral("2024-03-04 09:15 qvl_privs InitAll x")};
    fm.show();
    // Processing events lets showing finish before the tests check visibility and layout.
    QCoreApplication::processEvents();
  }
  // ERRLOG is global; clearing it keeps this entry out of other tests.
  ~SupportWindow() override { ERRLOG.clear(); }
  QWidget* page() { return topOf({fm.meInstructions, fm.pnDetail, fm.mePlatform}); }
  QWidget* button() { return topOf({fm.btnContinue, fm.btnDetail, fm.btnTicket}); }

  test::FakeServices fakes;
  TFmSupport fm;
};

TEST_F(SupportWindow, WalksThroughThePagesToTheReport) {
  EXPECT_EQ(fm.windowTitle(), QStringLiteral("Request for Product Support"));
  EXPECT_EQ(page(), fm.meInstructions);
  EXPECT_EQ(button(), fm.btnContinue);
  EXPECT_FALSE(fm.edLogFile->isVisible());
  EXPECT_TRUE(fm.meInstructions->toPlainText().startsWith(QStringLiteral("When you click")));

  // Continue brings the description page and its Detail button to the front.
  fm.btnContinue->click();
  EXPECT_EQ(page(), fm.pnDetail);
  EXPECT_EQ(button(), fm.btnDetail);
  fm.edError->setText(QStringLiteral("Range check error"));
  fm.cbDuplicate->setChecked(true);
  fm.meError->setPlainText(QStringLiteral("clicked Create"));

  // Coming back to the window starts over on the instructions, keeping what was typed.
  fm.FormActivate();
  EXPECT_EQ(page(), fm.meInstructions);
  fm.btnContinue->click();
  EXPECT_EQ(fm.edError->text(), QStringLiteral("Range check error"));

  // Detail builds the report, brings it forward with the Ticket button and reveals the file field.
  fm.btnDetail->click();
  EXPECT_EQ(page(), fm.mePlatform);
  EXPECT_EQ(button(), fm.btnTicket);
  EXPECT_TRUE(fm.edLogFile->isVisible());
  const QStringList lines = fm.mePlatform->toPlainText().split(QLatin1Char('\n'));
  EXPECT_EQ(lines.first(), QStringLiteral("2024-03-05 14:07 (Local Time) or 13:07 (UTC)"));
  EXPECT_EQ(lines[3], QStringLiteral(".   Version: 4.25.1017.1553"));
  EXPECT_EQ(lines.mid(39),
            (QStringList{".   ErrMsg: Range check error", ".   CanDuplicateError=Yes",
                         ".   FormName=not provided", "UserNotes:", ".   clicked Create",
                         "Log File:", ".   2024-03-04 09:15 qvl_privs InitAll x", "End."}));
  // Built again from scratch on the next click.
  fm.btnDetail->click();
  EXPECT_EQ(fm.mePlatform->toPlainText().split(QLatin1Char('\n')), lines);
}

TEST_F(SupportWindow, TicketOpensThePortalAndClosesWithOk) {
  fm.btnContinue->click();
  fm.btnDetail->click();
  fakes.shell.accept = false;  // no browser: the window stays on the report
  fm.btnTicket->click();
  ASSERT_EQ(fakes.shell.urls.size(), 1u);
  EXPECT_TRUE(fm.isVisible());
  // GOODRUN stays false when the shell refuses the address, and the window stays on the report
  // page.
  EXPECT_FALSE(fm.GOODRUN);
  EXPECT_EQ(page(), fm.mePlatform);

  fakes.shell.accept = true;
  // Once the shell accepts, the address carries the ticket number and the encoded report, and the
  // window closes with the OK result.
  fm.btnTicket->click();
  ASSERT_EQ(fakes.shell.urls.size(), 2u);
  EXPECT_TRUE(fakes.shell.urls[1].startsWith(
      QStringLiteral("https://www.quorvale.example/app-support/?ticket-id=20240305140707&enviro="
                     "2024-03-05%2014%3A07%20%28Local%20Time%29")));
  EXPECT_TRUE(fakes.shell.urls[1].endsWith(QStringLiteral("%0AEnd.")));
  EXPECT_FALSE(fm.isVisible());
  EXPECT_EQ(fm.result(), TFmSupport::kResultOk);
}

TEST_F(SupportWindow, ClosingOtherwiseIsCancel) {
  // Closing any way other than a sent ticket gives the cancel result and opens no address.
  fm.close();
  EXPECT_FALSE(fm.isVisible());
  EXPECT_EQ(fm.result(), TFmSupport::kResultCancel);
  EXPECT_TRUE(fakes.shell.urls.empty());
}

TEST_F(SupportWindow, SpringsBackToTheSmallestSizeAndKeepsTheButtonsAtTheBottom) {
  // A size below the minimum of 520 by 300 is raised back to it.
  fm.resize(400, 200);
  QCoreApplication::processEvents();
  EXPECT_EQ(fm.size(), QSize(520, 300));
  fm.resize(700, 500);
  QCoreApplication::processEvents();
  // At 700 by 500, the buttons and the file field sit 30 pixels above the bottom. The report spans
  // from (10, 5) to 13 pixels short of the right edge and ends 6 pixels above the buttons.
  EXPECT_EQ(fm.btnTicket->y(), 470);
  EXPECT_EQ(fm.btnContinue->y(), 470);
  EXPECT_EQ(fm.edLogFile->y(), 470);
  EXPECT_EQ(fm.edLogFile->geometry().right() + 1, 700 - 13);
  EXPECT_EQ(fm.mePlatform->geometry(), QRect(10, 5, 677, 459));
}

}  // namespace
}  // namespace hm

namespace hm {
namespace {

class SupportReportFile : public SupportWindow {
 protected:
  SupportReportFile() {
    // COM_PATH gives the folder where the report is saved, and COM_APPNAME starts the file's name.
    COM_PATH = data.path();
    COM_APPNAME = QStringLiteral("Hollowmere");
  }
  // Clearing COM_PATH returns the next test to the state with no data folder.
  ~SupportReportFile() override { COM_PATH.clear(); }
  test::TempFolder data;
};

TEST_F(SupportReportFile, ReportIsSavedInTheDataFolderForTheTicket) {
  fm.btnContinue->click();
  fm.btnDetail->click();
  const QString expected =
      QDir::toNativeSeparators(data.file(QStringLiteral("Hollowmere-support-20240305140707.txt")));
  EXPECT_EQ(fm.edLogFile->text(), expected);
  // The saved file holds the report page's text, apart from surrounding whitespace.
  EXPECT_EQ(QString::fromUtf8(data.read(QStringLiteral("Hollowmere-support-20240305140707.txt")))
                .trimmed(),
            fm.mePlatform->toPlainText());
  // Host, processor, locale, description and log: for the user's eyes only.
  EXPECT_EQ(QFileInfo(expected).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  // Its place cannot take a file: the user is told in the field, the report still shows.
  COM_PATH = data.file(QStringLiteral("Hollowmere-support-20240305140707.txt"));
  // The data folder now points at the saved file itself, so the save fails; the message replaces
  // the path in the field.
  fm.btnDetail->click();
  EXPECT_TRUE(fm.edLogFile->text().startsWith(QStringLiteral("The report could not be saved")));
  EXPECT_FALSE(fm.mePlatform->toPlainText().isEmpty());
  // No data folder yet: the documents folder.
  QStandardPaths::setTestModeEnabled(true);
  COM_PATH.clear();
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  QDir().mkpath(documents);
  fm.btnDetail->click();
  EXPECT_EQ(fm.edLogFile->text(), QDir::toNativeSeparators(QDir(documents).filePath(
                                      QStringLiteral("Hollowmere-support-20240305140707.txt"))));
  // The file is removed and test mode switched off so later tests see normal paths.
  QFile::remove(fm.edLogFile->text());
  QStandardPaths::setTestModeEnabled(false);
}

TEST_F(SupportWindow, ReportCanBeScrolledSelectedAndCopiedAfterAClick) {
  fm.btnContinue->click();
  fm.btnDetail->click();
  // The click and focus mimic a user reaching the report. It must stay enabled for Ctrl+A and
  // scrolling, while read-only blocks edits.
  QTest::mouseClick(fm.mePlatform->viewport(), Qt::LeftButton);
  fm.mePlatform->setFocus();
  QCoreApplication::processEvents();
  EXPECT_TRUE(fm.mePlatform->isEnabled());
  QTest::keyClick(fm.mePlatform, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(fm.mePlatform->textCursor().selectedText().size(), fm.mePlatform->toPlainText().size());
  fm.mePlatform->verticalScrollBar()->setValue(fm.mePlatform->verticalScrollBar()->maximum());
  EXPECT_GT(fm.mePlatform->verticalScrollBar()->value(), 0);
  EXPECT_TRUE(fm.mePlatform->isReadOnly());
  EXPECT_TRUE(fm.meInstructions->isEnabled());
}

TEST_F(SupportWindow, PagesBehindTheFrontOneTakeNoInput) {
  // A widget counts as reachable only when it is visible within the window and enabled.
  const auto reachable = [this](QWidget* w) { return w->isVisibleTo(&fm) && w->isEnabled(); };
  EXPECT_FALSE(reachable(fm.edError));
  EXPECT_FALSE(reachable(fm.meError));
  EXPECT_FALSE(reachable(fm.btnDetail));
  // Tab from the front page never lands in the hidden description.
  fm.activateWindow();
  // Ten Tab presses from whatever holds focus must never land on edError while the instructions
  // are in front.
  for (int i = 0; i < 10; ++i) {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &fm, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), fm.edError);
  }
  // After each page change, only the front page's controls are reachable.
  fm.btnContinue->click();
  EXPECT_TRUE(reachable(fm.edError));
  EXPECT_FALSE(reachable(fm.meInstructions));
  EXPECT_FALSE(reachable(fm.btnContinue));
  fm.btnDetail->click();
  EXPECT_FALSE(reachable(fm.edError));
  EXPECT_TRUE(reachable(fm.btnTicket));
}

}  // namespace
}  // namespace hm
