/*
 * Drives the cut-list window Tfm_CutList over a project file in a temporary folder and checks its
 * report commands: copying lists, printing, PDF export and part labels. The fixture fills the
 * shared COM_* state, creates and opens COM_BINFILE, and only then builds the window; teardown
 * runs in reverse. Dialogs and printing go through fake services, which hand out queued save
 * answers and capture printed PDF bytes. pdftotext and pdfinfo turn those PDFs into text and page
 * sizes for checking. A green warning panel is read as lists calculated from the entries shown.
 */
#include "core/com_state.h"
#include "core/project_file.h"
#include "core/project_record.h"
#include "core/settings_store.h"
#include "cutlist/tfm_cutlist.h"
#include "support/example_record.h"
#include "support/fake_services.h"
#include "support/temp_folder.h"
#include "windows/window_common.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <tuple>

namespace hm {
namespace {

using test::exampleRecord;

// Runs pdftotext in layout mode from stdin to stdout, then squeezes runs of spaces and tabs to one
// space, so expected lines match however the columns were aligned.
QString pdfText(const QByteArray& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"),
          {QStringLiteral("-layout"), QStringLiteral("-"), QStringLiteral("-")});
  p.write(pdf);
  p.closeWriteChannel();
  EXPECT_TRUE(p.waitForFinished(30000));
  QString text = QString::fromUtf8(p.readAllStandardOutput());
  text.replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
  return text;
}

// The cut-list window over a real project file, and its three report commands.
class CutListReportMenuTest : public ::testing::Test {
 protected:
  CutListReportMenuTest() {
    setHintDisplay(true);
    // The project is named Garage in this folder, so reports carry that name and export proposes
    // Garage.pdf here.
    COM_APPNAME = QStringLiteral("Hollowmere");
    COM_PATH = folder.path();
    COM_PRJNAME = QStringLiteral("Garage");
    COM_PRJFILE = folder.file(QStringLiteral("Garage.dat"));
    COM_TAPEERROR = false;
    // Print and export read the paper setting (and write its default back): not the user's.
    setSettingsFolder(folder.file(QStringLiteral("settings")));
    // Cleared so that a command which copies nothing leaves the clipboard empty for the refusal
    // test.
    QGuiApplication::clipboard()->clear();
  }
  ~CutListReportMenuTest() override {
    // Destroys the window before closing COM_BINFILE, the reverse of the order start sets them up.
    window.reset();
    COM_BINFILE.close();
  }

  Tfm_CutList& start(const COM_BINREC& record) {
    // The file on disk, the open COM_BINFILE and COM_BINDATA all hold the same record before the
    // window is built.
    ProjectFile().create(COM_PRJFILE, record);
    COM_BINFILE.open(COM_PRJFILE);
    COM_BINDATA = record;
    window = std::make_unique<Tfm_CutList>();
    window->show();
    window->activateWindow();
    // Waiting for activation lets the later focus checks on entries work.
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QCoreApplication::processEvents();
    return *window;
  }

  // Compares the warning panel's background with pure green.
  bool green() const { return window->pnWarn->palette().color(QPalette::Window) == kGreen; }

  // Runs one command as the user would, and returns the text of what it produced.
  struct Command {
    const char* name;
    std::function<QString(CutListReportMenuTest&)> output;
  };
  // Pairs each command with where its output lands: the clipboard, the fake printer's PDF, or
  // Garage.pdf in the folder.
  static std::vector<Command> commands() {
    return {
        {"miCopyLists",
         [](CutListReportMenuTest&) { return QGuiApplication::clipboard()->text(); }},
        {"miPrint", [](CutListReportMenuTest& t) { return pdfText(t.fakes.dialogs.printedPdf); }},
        {"miExportPdf",
         [](CutListReportMenuTest& t) {
           return pdfText(t.folder.read(QStringLiteral("Garage.pdf")));
         }},
    };
  }
  void trigger(const char* name) {
    // A save answer is queued before every command so that export has a path; other commands leave
    // it unused.
    fakes.dialogs.saveAnswers.push_back(folder.file(QStringLiteral("Garage.pdf")));
    window->findChild<QAction*>(QString::fromLatin1(name))->trigger();
  }

  static inline const QColor kGreen{0, 255, 0};
  test::TempFolder folder;
  test::FakeServices fakes;
  std::unique_ptr<Tfm_CutList> window;
};

TEST_F(CutListReportMenuTest, MenusOfferTheReport) {
  Tfm_CutList& w = start(exampleRecord());
  QStringList menus;
  for (QAction* a : w.menuBar()->actions()) menus << a->text();
  EXPECT_EQ(menus, (QStringList{QStringLiteral("File"), QStringLiteral("Edit"),
                                QStringLiteral("Stock"), QStringLiteral("Help")}));
  QStringList file;
  for (QAction* a : w.miFile->actions()) file << a->text();
  // Empty strings stand for the separators in the File menu.
  EXPECT_EQ(file, (QStringList{QStringLiteral("Print..."), QStringLiteral("Export PDF..."),
                               QStringLiteral("Print Labels..."), QString(),
                               QStringLiteral("Paper"), QString(), QStringLiteral("Exit")}));
  EXPECT_EQ(w.miEdit->actions(), QList<QAction*>{w.miCopyLists});
  EXPECT_EQ(w.miCopyLists->text(), QStringLiteral("Copy Cutting Lists"));
}

// File > Paper keeps the choice in the settings, and the labels follow it.
TEST_F(CutListReportMenuTest, PartLabelsPrintOnTheChosenPaper) {
  start(exampleRecord());
  // Reads the paper choice back from the store; empty text means no choice.
  const auto stored = [] {
    return GetRegS(QStringLiteral("Report"), QStringLiteral("Paper"), QString());
  };
  for (const auto& [choice, value, size] :
       {std::tuple{"miPaperA4", "a4", "595 x 842 pts"},
        std::tuple{"miPaperLetter", "letter", "612 x 792 pts"}}) {
    trigger(choice);
    EXPECT_EQ(stored(), QString::fromLatin1(value));
    window->miPaper->popup(QPoint(0, 0));  // ticks what is stored
    EXPECT_TRUE(window->findChild<QAction*>(QString::fromLatin1(choice))->isChecked());
    window->miPaper->hide();
    fakes.dialogs.printedPdf.clear();
    // Labels go to the captured PDF, whose page size pdfinfo reports as 595 x 842 points for A4
    // and 612 x 792 for Letter.
    trigger("miPrintLabels");
    EXPECT_TRUE(green());  // calculated first, as the other commands do
    folder.write(QStringLiteral("labels.pdf"), fakes.dialogs.printedPdf);
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {folder.file(QStringLiteral("labels.pdf"))});
    ASSERT_TRUE(info.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QString::fromLatin1(size)))
        << choice;
    const QString text = pdfText(fakes.dialogs.printedPdf);
    for (const char* expected : {"A1 Side", "4 x 5 1/2", "A25 Base", "B5 Divider", "1/4 Ply"}) {
      EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << text.toStdString();
    }
    EXPECT_EQ(text.count(QStringLiteral("Garage")), 30);
  }
  // System paper clears the stored choice to empty text.
  trigger("miPaperSystem");
  EXPECT_EQ(stored(), QString());
}

TEST_F(CutListReportMenuTest, WhileRedEachCommandCalculatesFirstAndReportsWhatIsShown) {
  for (const Command& c : commands()) {
    Tfm_CutList& w = start(exampleRecord());
    w.edBinHigh->setText(QStringLiteral("4 1/2"));  // shown but never calculated
    ASSERT_FALSE(green());
    // Triggered while red, the command first calculates from the 4 1/2 height, so the side line
    // changes and the output lists the new sizes.
    trigger(c.name);
    EXPECT_TRUE(green()) << c.name;
    EXPECT_EQ(w.edSide->text(), QStringLiteral("10 @ 4 1/2 x 5 1/2")) << c.name;
    const QString out = c.output(*this);
    for (const char* line : {"10 @ 4 1/2 x 5 1/2", "3 @ 2 1/4 x 6", "1 @ 4 1/2 x 11",
                             "1 @ 3 7/8 x 11 1/2", "1 @ 4 5/8 x 96", "3 @ 1 3/4 x 6"}) {
      EXPECT_TRUE(out.contains(QString::fromLatin1(line))) << c.name << ": " << line << "\n"
                                                           << out.toStdString();
    }
    EXPECT_TRUE(out.contains(QStringLiteral("Garage"))) << c.name;
    // Each round starts over with a fresh window and file, so one command's state cannot carry
    // into the next.
    window.reset();
    COM_BINFILE.close();
  }
  // The export proposed the project's name in the data folder.
  EXPECT_EQ(fakes.dialogs.texts(QStringLiteral("save")),
            QStringList{QDir::toNativeSeparators(folder.file(QStringLiteral("Garage.pdf")))});
}

TEST_F(CutListReportMenuTest, AnEntryBeingTypedIsLeftFirstEvenWhenGreen) {
  for (const Command& c : commands()) {
    Tfm_CutList& w = start(exampleRecord());
    QTest::mouseClick(w.btnDoCalcs, Qt::LeftButton);
    ASSERT_TRUE(green());
    // Clicking into the depth entry and typing leaves it mid-edit while the panel is still green;
    // the command must first commit the 8 into COM_BINDATA and recalculate.
    QTest::mouseClick(w.edBinDeep, Qt::LeftButton);
    w.edBinDeep->setText(QStringLiteral("8"));
    trigger(c.name);
    EXPECT_TRUE(green()) << c.name;
    EXPECT_EQ(COM_BINDATA.COM_BINDEEP, "8");
    EXPECT_TRUE(c.output(*this).contains(QStringLiteral("10 @ 4 x 7 1/2"))) << c.name;
    window.reset();
    COM_BINFILE.close();
  }
}

TEST_F(CutListReportMenuTest, ARefusedSpecificationIsToldAsTheButtonTellsItAndNothingIsMade) {
  COM_BINREC zero = exampleRecord();
  zero.COM_BINHIGH = "0";
  for (const Command& c : commands()) {
    Tfm_CutList& w = start(zero);
    // A height of 0 is refused with Required field, focus moves to the height entry, and no
    // command produces output.
    trigger(c.name);
    EXPECT_EQ(fakes.dialogs.texts(), QStringList{QStringLiteral("Required field")}) << c.name;
    EXPECT_TRUE(w.edBinHigh->hasFocus());
    EXPECT_FALSE(green());
    fakes.dialogs.clear();
    // Also drops the unused save answer, so the next round's export cannot take it.
    fakes.dialogs.saveAnswers.clear();
    window.reset();
    COM_BINFILE.close();
  }
  // Checked after all rounds: nothing was copied, printed or exported.
  EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
  EXPECT_TRUE(fakes.dialogs.printedPdf.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("Garage.pdf"))));

  // A measurement that is not a tape measurement ends the command with the button's message.
  COM_BINREC letters = exampleRecord();
  // A depth written as a word is not a tape measurement.
  letters.COM_BINDEEP = "six";
  Tfm_CutList& w = start(letters);
  trigger("miCopyLists");
  EXPECT_EQ(fakes.dialogs.texts(), QStringList{QStringLiteral("Invalid Tape Measurement!")});
  EXPECT_TRUE(w.edBinDeep->hasFocus());
  EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
}

TEST_F(CutListReportMenuTest, ExportThatCannotWriteSaysSoAndCancelWritesNothing) {
  start(exampleRecord());
  window->miExportPdf->trigger();  // no answer: cancelled
  EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("Garage.pdf"))));
  // Cancelling raises no message either.
  EXPECT_TRUE(fakes.dialogs.texts(QStringLiteral("message")).isEmpty());

  // A regular file named plain cannot be a folder, so writing plain/Garage.pdf fails, and exactly
  // one message starts with "Cannot write" and the path.
  folder.write(QStringLiteral("plain"), "not a folder");
  const QString target = folder.file(QStringLiteral("plain/Garage.pdf"));
  fakes.dialogs.saveAnswers.push_back(target);
  window->miExportPdf->trigger();
  const QStringList messages = fakes.dialogs.texts(QStringLiteral("message"));
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Cannot write ") + target))
      << messages[0].toStdString();
}

}  // namespace
}  // namespace hm
