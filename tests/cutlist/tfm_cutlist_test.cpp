/*
 * Drives the cut-list window through simulated mouse clicks, keystrokes and focus events and
 * checks its layout, its input checks, its calculated lists and what it writes to the project
 * file. Each test uses the fixture to write a real project file into a temporary folder, open it
 * through the shared COM_ globals and put a record in memory, then creates and activates the
 * window. Fake services record every message box and modal window, so a test can assert on their
 * texts and script their answers. The window, the globals and the open file are shared state, so
 * each test resets them in the fixture.
 */
#include "cutlist/tfm_cutlist.h"
#include "core/com_state.h"
#include "core/project_file.h"
#include "core/project_record.h"
#include "core/settings_store.h"
#include "cutlist/tfm_sheet_layouts.h"
#include "support/accessibility.h"
#include "support/example_record.h"
#include "support/fake_services.h"
#include "support/temp_folder.h"
#include "windows/window_common.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <memory>
#include <string>

// Lets gtest print these Qt values readably in failure messages instead of as raw bytes.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
static void PrintTo(const QRect& r, std::ostream* os) {
  *os << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height();
}
static void PrintTo(const QColor& c, std::ostream* os) {
  *os << "RGB " << c.red() << ", " << c.green() << ", " << c.blue();
}

namespace hm {
namespace {

using test::exampleRecord;

// Builds the exact bytes the project file should hold for `record`, so a test can compare the
// file's contents with a record byte for byte.
QByteArray bytesOf(const COM_BINREC& record) {
  const RecordBytes bytes = serialiseRecord(record);
  // Only kRecordSize bytes are copied, matching the length of the data the file reads back.
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), kRecordSize);
}

// The window over a real project file in a temporary folder, open as the layout window leaves it.
class CutListWindowTest : public ::testing::Test {
 protected:
  // The globals are shared by every test, so each one is set again here; COM_TAPEERROR is cleared
  // in case an earlier test left it set.
  CutListWindowTest() {
    setHintDisplay(true);
    COM_APPNAME = QStringLiteral("Hollowmere");
    COM_PRJNAME = QStringLiteral("Garage");
    COM_PRJFILE = folder.file(QStringLiteral("Garage.dat"));
    COM_TAPEERROR = false;
  }
  // The window is destroyed before the file is closed, because closing the window can still write
  // the record to that file.
  ~CutListWindowTest() override {
    window.reset();
    COM_BINFILE.close();
  }

  // The file holds `record` and is open; the record in memory is `inMemory` (the layout window's
  // unsaved changes), by default the same.
  void openProject(const COM_BINREC& record) { openProject(record, record); }
  // Opening the file and then setting COM_BINDATA separately lets a test start with memory ahead
  // of the file, as the layout window leaves it.
  void openProject(const COM_BINREC& record, const COM_BINREC& inMemory) {
    ProjectFile().create(COM_PRJFILE, record);
    COM_BINFILE.open(COM_PRJFILE);
    COM_BINDATA = inMemory;
  }

  // Creates and shows the window, lets its first activation run and makes it the active window,
  // so that focus changes reach its edits as they do for the user.
  Tfm_CutList& start() {
    window = std::make_unique<Tfm_CutList>();
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The first activation runs queued work, such as loading the edits and focusing the button, so
    // later checks see the window as the user would.
    QCoreApplication::processEvents();
    return *window;
  }

  // Reads the file straight from disk, independent of the window's open handle, so a test sees
  // exactly what was written.
  QByteArray fileBytes() const { return folder.read(QStringLiteral("Garage.dat")); }
  // The warning panel's background is the indicator: red while the record has changes not yet
  // calculated and written, green after a successful calculation.
  QColor indicator() const { return window->pnWarn->palette().color(QPalette::Window); }
  QLineEdit* edit(const char* name) const {
    return window->findChild<QLineEdit*>(QString::fromLatin1(name));
  }

  // The user clicks into the edit, types the text in place of what was there and leaves with Tab.
  void typeInto(QLineEdit* e, const QString& text) {
    QTest::mouseClick(e, Qt::LeftButton);
    // Without focus from the click the typed keys would go elsewhere and the test would be
    // meaningless, so it stops here.
    ASSERT_TRUE(e->hasFocus());
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
  }
  void enter(QLineEdit* e, const QString& text) {
    typeInto(e, text);
    // Tab moves the focus away, which runs the edit's exit check and stores the value if it is
    // accepted.
    QTest::keyClick(e, Qt::Key_Tab);
  }
  void calculate() { QTest::mouseClick(window->btnDoCalcs, Qt::LeftButton); }

  test::TempFolder folder;
  test::FakeServices fakes;
  std::unique_ptr<Tfm_CutList> window;
};

// The two indicator colours the tests compare against.
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);

TEST_F(CutListWindowTest, ControlsStandWhereTheWindowPlacesThem) {
  openProject(exampleRecord());
  Tfm_CutList& w = start();
  EXPECT_EQ(w.windowTitle(),
            QStringLiteral("Hollowmere - Part 2: Detailed Specifications and CutList"));
  // The client area excludes the menu bar; the window is fixed at 645 by 565 and cannot be
  // maximized.
  EXPECT_EQ(w.client()->size(), QSize(645, 565));
  EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(w.windowFlags() & Qt::WindowMinimizeButtonHint);

  const struct {
    const char* name;
    QRect place;
  } places[] = {
      {"pnOrder", {0, 20, 145, 235}},      {"meQty", {20, 48, 40, 177}},
      {"meWidth", {60, 48, 70, 177}},      {"pnSpecs", {145, 20, 500, 235}},
      {"edBinHigh", {232, 40, 62, 23}},    {"edBinDeep", {431, 40, 62, 23}},
      {"edBinMat", {232, 90, 120, 23}},    {"edBinThk", {432, 90, 62, 23}},
      {"edDivMat", {232, 140, 120, 23}},   {"edDivThk", {431, 140, 62, 23}},
      {"edBatMat", {232, 190, 120, 23}},   {"edBatThk", {431, 190, 62, 23}},
      {"pnWarn", {0, 255, 645, 32}},       {"btnDoCalcs", {3, 3, 639, 25}},
      {"pnCutList", {0, 284, 645, 237}},   {"edSide", {6, 38, 120, 23}},
      {"meFront", {6, 100, 120, 130}},     {"meBack", {134, 100, 120, 130}},
      {"meBase", {264, 100, 120, 130}},    {"meDivider", {391, 100, 120, 130}},
      {"edBatStock", {391, 38, 120, 23}},  {"edBattenW", {518, 38, 120, 23}},
      {"meBattenB", {518, 100, 120, 130}}, {"MyStatusBar", {0, 542, 645, 23}},
  };
  // Every listed control must exist under that exact object name and stand at exactly that
  // rectangle relative to its parent.
  for (const auto& p : places) {
    const auto* control = w.findChild<QWidget*>(QString::fromLatin1(p.name));
    ASSERT_NE(control, nullptr) << p.name;
    EXPECT_EQ(control->geometry(), p.place) << p.name;
  }
  ASSERT_NE(w.lsSort, nullptr);
  // The sorting list exists but stays hidden from the user.
  EXPECT_FALSE(w.lsSort->isVisible());

  // Each caption shows whole and ends before its edit, whatever the font.
  const std::pair<QLabel*, QLineEdit*> captions[] = {
      {w.lbDetBinHigh, w.edBinHigh}, {w.lbDetBinDeep, w.edBinDeep}, {w.lbDetBinMat, w.edBinMat},
      {w.lbDetBinThick, w.edBinThk}, {w.lbDetDivMat, w.edDivMat},   {w.lbDetDivThick, w.edDivThk},
      {w.lbDetBatMat, w.edBatMat},   {w.lbDetBatThick, w.edBatThk}};
  // Each caption must end left of its edit and be wide enough for its text in the current font, so
  // no caption is clipped or overlaps its edit.
  for (const auto& [caption, edit] : captions) {
    EXPECT_LT(caption->geometry().right(), edit->x()) << caption->objectName().toStdString();
    EXPECT_LE(caption->fontMetrics().horizontalAdvance(caption->text()), caption->width());
  }

  const struct {
    QLineEdit* edit;
    const char* hint;
  } hints[] = {
      {w.edBinHigh, "Bin Height:\n\nEnter a Measurement (required)"},
      {w.edBinDeep, "Bin Depth:\n\nEnter a Measurement (required)"},
      {w.edBinMat, "Bin Material:\n\nFree-Form Text (required)"},
      {w.edBinThk, "Material Thickness:\n\nEnter a Measurement (required)"},
      {w.edDivMat, "Divider Material:\n\nFree-Form Text (optional)"},
      {w.edDivThk,
       "Divider Thickness:\n\nEnter a Measurement (optional but required if a "
       "Material was entered)"},
      {w.edBatMat, "Batten Material:\n\nFree-Form Text (optional)"},
      {w.edBatThk,
       "Batten Thickness:\n\nEnter a Measurement (optional but required if a "
       "Material was entered)"},
  };
  // Each specification edit carries a tooltip naming the field, the kind of entry and whether it
  // is required.
  for (const auto& h : hints) EXPECT_EQ(h.edit->toolTip(), QString::fromLatin1(h.hint));

  // Tab goes through the eight edits of the bins, the button and the status cells; every control
  // that can take the focus has a name.
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  // The expected order runs through the eight specification edits, the calculate button and two
  // status cells, skipping every result control.
  EXPECT_EQ(test::tabWalk(w.edBinHigh),
            (QStringList{QStringLiteral("Bin Height"), QStringLiteral("Bin Depth"),
                         QStringLiteral("Bin Material"), QStringLiteral("Bin Thickness"),
                         QStringLiteral("Divider Material"), QStringLiteral("Divider Thickness"),
                         QStringLiteral("Batten Material"), QStringLiteral("Batten Thickness"),
                         QStringLiteral("Click here to Display or Refresh the Cutting Lists"),
                         QStringLiteral("License"), QStringLiteral("Disclaimer: ") + COM_COPYRIGHT}));
  // Any focusable control without an accessible name would show up in this list.
  EXPECT_EQ(test::unnamedFocusable(&w), QStringList());
  // The results are named by their captions for a screen reader.
  for (QWidget* result : std::initializer_list<QWidget*>{
           w.meQty, w.meWidth, w.edSide, w.meFront, w.meBack, w.meBase, w.meDivider, w.edBatStock,
           w.edBattenW, w.meBattenB}) {
    // Results are not in the tab order, so a screen reader reaches them only by name; each must
    // have one.
    EXPECT_FALSE(test::accessibleName(result).isEmpty()) << result->objectName().toStdString();
  }
  // The menus open with Alt and their letter, and with F10.
  for (const auto& [key, menu] : {std::pair{Qt::Key_F, w.miFile}, std::pair{Qt::Key_E, w.miEdit},
                                  std::pair{Qt::Key_S, w.miStock}, std::pair{Qt::Key_H, w.miHelp}}) {
    // Alt with the menu's letter must make that menu the menu bar's active action.
    QTest::keyClick(&w, key, Qt::AltModifier);
    EXPECT_EQ(w.menuBar()->activeAction(), menu->menuAction()) << menu->title().toStdString();
    // Open popups are closed first, then the menu bar itself, so the next key starts with no menu
    // active.
    while (QWidget* popup = QApplication::activePopupWidget()) {
      QTest::keyClick(popup, Qt::Key_Escape);
    }
    if (w.menuBar()->activeAction()) QTest::keyClick(w.menuBar(), Qt::Key_Escape);
  }
  // F10 alone opens the first menu, File.
  QTest::keyClick(&w, Qt::Key_F10);
  EXPECT_EQ(w.menuBar()->activeAction(), w.miFile->menuAction());
  while (QWidget* popup = QApplication::activePopupWidget()) QTest::keyClick(popup, Qt::Key_Escape);
}

// The record in the file is blank while memory holds two planned widths, so the test shows that
// opening writes nothing and one click writes the memory record.
TEST_F(CutListWindowTest, NewProjectOpensRedAndOneClickComputesAndWritesEverything) {
  COM_BINREC blank;
  BlankRecord(blank);
  // Bins 0 and 1 each get a width of 12; the quantity list later merges them into one line, "2" of
  // width "12".
  COM_BINREC planned = blank;  // the layout window's rows, not yet in the file
  planned.COM_BINVALS[0][0] = 12;
  planned.COM_BINVALS[1][0] = 12;
  openProject(blank, planned);
  Tfm_CutList& w = start();

  EXPECT_EQ(w.lbProject->text(), QStringLiteral("Garage"));
  // A blank record opens with height 4, depth 6 and thickness 0.5, a "?" bin and batten material
  // and no divider.
  EXPECT_EQ(w.edBinHigh->text(), QStringLiteral("4"));
  EXPECT_EQ(w.edBinDeep->text(), QStringLiteral("6"));
  EXPECT_EQ(w.edBinMat->text(), QStringLiteral("?"));
  EXPECT_EQ(w.edBinThk->text(), QStringLiteral("0.5"));
  EXPECT_EQ(w.edDivMat->text(), QString());
  EXPECT_EQ(w.edDivThk->text(), QString());
  EXPECT_EQ(w.edBatMat->text(), QStringLiteral("?"));
  EXPECT_EQ(w.edBatThk->text(), QStringLiteral("0.5"));
  EXPECT_EQ(w.meQty->toPlainText(), QStringLiteral("2"));
  EXPECT_EQ(w.meWidth->toPlainText(), QStringLiteral("12"));
  EXPECT_EQ(w.lbSide->text(), QStringLiteral("Side"));
  EXPECT_TRUE(w.edSide->text().isEmpty());
  EXPECT_TRUE(w.meFront->toPlainText().isEmpty());
  EXPECT_EQ(w.lbBattenB->text(), QStringLiteral("Batten (Bin)"));
  EXPECT_EQ(indicator(), kRed);
  // On opening, the focus starts on the calculate button and the Show option is checked.
  EXPECT_TRUE(w.btnDoCalcs->hasFocus());
  EXPECT_TRUE(w.miShow->isChecked());
  // Opening the window alone leaves the file exactly as created.
  EXPECT_EQ(fileBytes(), bytesOf(blank));

  calculate();
  EXPECT_TRUE(fakes.dialogs.shown.empty());
  // Two bins of 12 give four sides; each side is the height 4 by the depth less one thickness, 6 -
  // 1/2 = 5 1/2.
  EXPECT_EQ(w.edSide->text(), QStringLiteral("4 @ 4 x 5 1/2"));
  // The fronts are half the height, 4 / 2 = 2, by the width 12, one per bin.
  EXPECT_EQ(w.meFront->toPlainText(), QStringLiteral("2 @ 2 x 12"));
  // With no divider material the caption reports N/A instead of a list.
  EXPECT_EQ(w.lbDivider->text(), QStringLiteral("Dividers:\nN/A"));
  // "?" is a batten material like any other.
  EXPECT_EQ(w.lbBatMat->text(), QStringLiteral("Batten Stock:\n0.5 ?"));
  EXPECT_EQ(w.edBatStock->text(), QStringLiteral("1 @ 4 1/8 x 96"));
  EXPECT_EQ(w.edBattenW->text(), QStringLiteral("2 @ 3 x 12"));
  EXPECT_EQ(w.meBattenB->toPlainText(), QStringLiteral("2 @ 1 1/2 x 12"));
  EXPECT_EQ(indicator(), kGreen);
  // After the click the file holds the memory record, including the widths that came from the
  // layout window.
  EXPECT_EQ(fileBytes(), bytesOf(planned));
}

// The example record has five bins, three of width 6 and one each of 8 and 12, all with one
// specification.
TEST_F(CutListWindowTest, WorkedExampleFillsEveryList) {
  openProject(exampleRecord());
  Tfm_CutList& w = start();
  calculate();
  // Equal widths merge into one line with their count; lines are in ascending width.
  EXPECT_EQ(w.meQty->toPlainText(), QStringLiteral("3\n1\n1"));
  EXPECT_EQ(w.meWidth->toPlainText(), QStringLiteral("6\n8\n12"));
  const struct {
    QLabel* caption;
    QWidget* result;
    const char* title;
    const char* lines;
  } expected[] = {
      {w.lbSide, w.edSide, "Sides: \n1/2 Pine", "10 @ 4 x 5 1/2"},
      {w.lbFront, w.meFront, "Front: \n1/2 Pine", "3 @ 2 x 6\n1 @ 2 x 8\n1 @ 2 x 12"},
      {w.lbBack, w.meBack, "Back: \n1/2 Pine", "3 @ 4 x 5\n1 @ 4 x 7\n1 @ 4 x 11"},
      {w.lbBase, w.meBase, "Base: \n1/2 Pine", "3 @ 5 x 5\n1 @ 5 x 7\n1 @ 5 x 11"},
      {w.lbDivider, w.meDivider, "Dividers: \n1/4 Ply",
       "3 @ 3 3/8 x 5 1/2\n1 @ 3 3/8 x 7 1/2\n1 @ 3 3/8 x 11 1/2"},
      {w.lbBatMat, w.edBatStock, "Batten Stock:\n3/4 Oak", "1 @ 4 1/8 x 96"},
      {w.lbBattenW, w.edBattenW, "Batten (Wall):\n3/4 Oak", "2 @ 3 x 20"},
      {w.lbBattenB, w.meBattenB, "Batten (Bin):\n3/4 Oak",
       "3 @ 1 3/4 x 6\n1 @ 1 3/4 x 8\n1 @ 1 3/4 x 12"},
  };
  // Results are either multi-line memos or single-line edits; the shown text is read from
  // whichever kind the control is.
  for (const auto& e : expected) {
    EXPECT_EQ(e.caption->text(), QString::fromLatin1(e.title));
    const auto* memo = qobject_cast<QPlainTextEdit*>(e.result);
    const QString shown = memo ? memo->toPlainText() : qobject_cast<QLineEdit*>(e.result)->text();
    EXPECT_EQ(shown, QString::fromLatin1(e.lines)) << e.caption->objectName().toStdString();
  }
}

// Leaving one edit after a calculation (indicator green, record in the file).
TEST_F(CutListWindowTest, LeavingAnEditChecksAndStoresItsEntry) {
  // Each row is run against a fresh example project that has just been calculated, so the
  // indicator starts green and the file holds the example record.
  const QString zeroMessage = QStringLiteral("Cannot have a zero or null value - please try again");
  using Field = std::string COM_BINREC::*;
  // The field member pointer lets one check read whichever record field the row is about.
  const struct Case {
    const char* edit;
    Field field;
    const char* typed;
    const char* shows;      // the edit's text afterwards
    const char* stored;     // the record field afterwards
    QString message;        // empty: none
    const char* neighbour;  // an edit whose text is set beforehand, without leaving it
    const char* neighbourText;
  } cases[] = {
      {"edBinThk", &COM_BINREC::COM_BINTHK, "0.5", "1/2", "1/2", {}, nullptr, nullptr},
      {"edBinHigh", &COM_BINREC::COM_BINHIGH, "", "0", "4", zeroMessage, nullptr, nullptr},
      {"edBinHigh", &COM_BINREC::COM_BINHIGH, "1.1", "1.1", "4",
       QStringLiteral("Invalid Tape Measurement!"), nullptr, nullptr},
      {"edBinHigh", &COM_BINREC::COM_BINHIGH, " 4 ", "4", "4", {}, nullptr, nullptr},
      {"edBinDeep", &COM_BINREC::COM_BINDEEP, "6 1/4", "6 1/4", "6 1/4", {}, nullptr, nullptr},
      {"edDivThk", &COM_BINREC::COM_DIVTHK, "", "0", "1/4", zeroMessage, nullptr, nullptr},
      {"edDivThk", &COM_BINREC::COM_DIVTHK, "", "0", "0", {}, "edDivMat", ""},
      {"edBatThk", &COM_BINREC::COM_BATTHK, "", "0", "0", {}, "edBatMat", "  "},
      {"edBatThk", &COM_BINREC::COM_BATTHK, "", "0", "3/4", zeroMessage, "edBatMat", "Ash"},
      {"edBinMat", &COM_BINREC::COM_BINMAT, " Pine ", " Pine ", "Pine", {}, nullptr, nullptr},
      {"edBinMat", &COM_BINREC::COM_BINMAT, "pine", "pine", "pine", {}, nullptr, nullptr},
      {"edBinMat", &COM_BINREC::COM_BINMAT, " ", " ", "Pine", QStringLiteral("Required field"),
       nullptr, nullptr},
      {"edBinMat", &COM_BINREC::COM_BINMAT, "0", "0", "0", {}, nullptr, nullptr},
      {"edDivMat", &COM_BINREC::COM_DIVMAT, "", "", "", {}, nullptr, nullptr},
      {"edBatMat", &COM_BINREC::COM_BATMAT, "Ash ", "Ash ", "Ash ", {}, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.edit) + " <- \"" + c.typed + "\"");
    openProject(exampleRecord());
    start();
    calculate();
    const QByteArray written = fileBytes();
    // The neighbour text is set without leaving that edit, so it is not stored; the thickness
    // check still reads what the neighbouring material edit shows.
    if (c.neighbour) edit(c.neighbour)->setText(QString::fromLatin1(c.neighbourText));
    fakes.dialogs.clear();

    QLineEdit* e = edit(c.edit);
    enter(e, QString::fromLatin1(c.typed));
    EXPECT_EQ(e->text(), QString::fromLatin1(c.shows));
    EXPECT_EQ(COM_BINDATA.*c.field, c.stored);
    const bool refused = !c.message.isEmpty();
    EXPECT_EQ(fakes.dialogs.texts(), refused ? QStringList{c.message} : QStringList{});
    // A refused entry keeps the focus in its edit; an accepted one lets Tab move it on.
    EXPECT_EQ(e->hasFocus(), refused);
    // Storing a value and turning red go together.
    EXPECT_EQ(indicator(), COM_BINDATA.*c.field != exampleRecord().*c.field ? kRed : kGreen);
    EXPECT_EQ(fileBytes(), written);  // leaving an edit never writes
    // The project is reopened for every row, so the window and file handle are released before
    // openProject writes the file again.
    window.reset();
    COM_BINFILE.close();
  }
}

TEST_F(CutListWindowTest, AMillimetreProjectTakesItsMeasurementsInMillimetres) {
  COM_BINREC metric;
  BlankRecord(metric, LengthUnit::Millimetres);
  // One row of two widths, 300 and 250.5 millimetres.
  metric.COM_BINVALS[0] = {300, 250.5f};
  openProject(metric);
  Tfm_CutList& w = start();
  EXPECT_EQ(w.lbUnit->text(), QStringLiteral("Unit: millimetres"));
  EXPECT_EQ(test::accessibleName(w.lbUnit), QStringLiteral("Unit: millimetres"));
  EXPECT_GT(w.lbUnit->x(), w.lbProject->geometry().right());
  // A blank millimetre project opens with a bin thickness of 12.
  EXPECT_EQ(w.edBinThk->text(), QStringLiteral("12"));
  // A decimal comma is taken where the edit's locale writes one; the record keeps a full stop.
  w.edBinDeep->setLocale(QLocale(QLocale::German, QLocale::Germany));
  const QString zeroMessage = QStringLiteral("Cannot have a zero or null value - please try again");
  const struct Case {
    QLineEdit* edit;
    std::string COM_BINREC::*field;
    QString typed;
    QString shows;
    std::string stored;
    QString message;
  } cases[] = {
      {w.edBinHigh,
       &COM_BINREC::COM_BINHIGH,
       QStringLiteral("150"),
       QStringLiteral("150"),
       "150",
       {}},
      {w.edBinDeep,
       &COM_BINREC::COM_BINDEEP,
       QStringLiteral("200,5"),
       QStringLiteral("200.5"),
       "200.5",
       {}},
      {w.edBinThk,
       &COM_BINREC::COM_BINTHK,
       QStringLiteral("1/2\""),
       QStringLiteral("12.7"),
       "12.7",
       {}},
      {w.edBinThk, &COM_BINREC::COM_BINTHK, QStringLiteral("12.55"), QStringLiteral("12.55"),
       "12.7", QStringLiteral("Invalid Tape Measurement!")},
      {w.edBinThk, &COM_BINREC::COM_BINTHK, QStringLiteral("1/2"), QStringLiteral("1/2"), "12.7",
       QStringLiteral("Invalid Tape Measurement!")},
      {w.edBinHigh, &COM_BINREC::COM_BINHIGH, QString(), QStringLiteral("0"), "150", zeroMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    fakes.dialogs.clear();
    enter(c.edit, c.typed);
    EXPECT_EQ(c.edit->text(), c.shows);
    EXPECT_EQ(COM_BINDATA.*c.field, c.stored);
    EXPECT_EQ(fakes.dialogs.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    // The window keeps the focus in a refused edit, so the test puts the stored text back and
    // leaves, or the next row would start inside it.
    if (!c.message.isEmpty()) {
      // Put right before going on, as the user must.
      c.edit->setText(QString::fromStdString(c.stored));
      QTest::keyClick(c.edit, Qt::Key_Tab);
    }
  }
  EXPECT_EQ(COM_BINDATA.unit, LengthUnit::Millimetres);

  // The lists of bins 150 high, 200 deep of 12 thick material, worked out by hand.
  enter(w.edBinMat, QStringLiteral("Birch ply"));
  enter(w.edBinThk, QStringLiteral("12"));
  enter(w.edBinDeep, QStringLiteral("200"));
  calculate();
  EXPECT_EQ(w.meWidth->toPlainText(), QStringLiteral("250.5\n300"));
  EXPECT_EQ(w.edSide->text(), QStringLiteral("4 @ 150 x 188"));
  EXPECT_EQ(w.meFront->toPlainText(), QStringLiteral("1 @ 75 x 250.5\n1 @ 75 x 300"));
  EXPECT_EQ(w.meBack->toPlainText(), QStringLiteral("1 @ 150 x 226.5\n1 @ 150 x 276"));
  EXPECT_EQ(w.meBase->toPlainText(), QStringLiteral("1 @ 176 x 226.5\n1 @ 176 x 276"));
  EXPECT_EQ(indicator(), kGreen);
  // Reading the file back through a separate ProjectFile shows the calculation wrote both the unit
  // and the new depth.
  COM_BINREC saved;
  ProjectFile file;
  file.open(COM_PRJFILE);
  file.load(saved);
  file.close();
  EXPECT_EQ(saved.unit, LengthUnit::Millimetres);
  EXPECT_EQ(saved.COM_BINDEEP, "200");
}

TEST_F(CutListWindowTest, AnInchProjectSaysSo) {
  openProject(exampleRecord());
  Tfm_CutList& w = start();
  EXPECT_EQ(w.lbUnit->text(), QStringLiteral("Unit: inches"));
}

// Each material edit refuses a 29-character name, keeps the text and the focus and leaves the
// record unchanged; a 20-character name is then accepted.
TEST_F(CutListWindowTest, AMaterialTooLongForTheRecordIsRefusedWhenItIsLeft) {
  openProject(exampleRecord());
  Tfm_CutList& w = start();
  const QString tooLong = QStringLiteral("Western Red Cedar quartersawn");
  for (const auto& [edit, field] : {std::pair{w.edBinMat, &COM_BINREC::COM_BINMAT},
                                    std::pair{w.edDivMat, &COM_BINREC::COM_DIVMAT},
                                    std::pair{w.edBatMat, &COM_BINREC::COM_BATMAT}}) {
    fakes.dialogs.clear();
    enter(edit, tooLong);
    EXPECT_EQ(fakes.dialogs.texts(),
              QStringList{QStringLiteral("This material is too long to be saved (at most 20 "
                                         "characters, accented letters count twice) - please "
                                         "shorten it")});
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(edit->text(), tooLong);  // nothing typed is lost
    EXPECT_EQ(COM_BINDATA.*field, exampleRecord().*field);
    // Exactly 20 characters, the stated limit, is stored whole.
    edit->setText(QStringLiteral("Western Red Cedar qu"));
    QTest::keyClick(edit, Qt::Key_Tab);
  }
  EXPECT_EQ(COM_BINDATA.COM_BATMAT, "Western Red Cedar qu");
  calculate();
  EXPECT_EQ(indicator(), kGreen);
  // Closing and starting a new window shows the accepted material comes back into the edit.
  w.close();
  start();
  EXPECT_EQ(window->edBinMat->text(), QStringLiteral("Western Red Cedar qu"));
}

TEST_F(CutListWindowTest, APartWithNoSizeStopsTheCalculationAtTheFieldToChange) {
  COM_BINREC narrow = exampleRecord();
  // Bin 1 is made 0.75 wide; with a 1/2 thickness its back and base would be 0.75 - 2 x 0.5 = -1/4
  // wide.
  narrow.COM_BINVALS[1][1] = 0.75f;
  openProject(narrow);
  Tfm_CutList& w = start();
  const QByteArray written = fileBytes();
  calculate();
  EXPECT_EQ(fakes.dialogs.texts(),
            QStringList{QStringLiteral("The backs and bases of the bins 3/4 wide would be -1/4 "
                                       "wide: make the bin thickness (1/2) less than half the bin "
                                       "width, or the bins wider.")});
  // The message names the thickness, so the focus goes to the thickness edit; nothing is listed or
  // written and the indicator stays red.
  EXPECT_EQ(QApplication::focusWidget(), w.edBinThk);
  EXPECT_EQ(w.meBack->toPlainText(), QString());
  EXPECT_EQ(indicator(), kRed);
  EXPECT_EQ(fileBytes(), written);
  fakes.dialogs.clear();
  // With thickness 1/4 the width is 0.75 - 0.5 = 1/4; the whole-number part is empty, leaving two
  // spaces before the fraction.
  enter(w.edBinThk, QStringLiteral("1/4"));
  calculate();
  EXPECT_TRUE(fakes.dialogs.texts().isEmpty()) << fakes.dialogs.texts().join(u'|').toStdString();
  EXPECT_TRUE(w.meBack->toPlainText().startsWith(QStringLiteral("1 @ 4 x  1/4\n")))
      << w.meBack->toPlainText().toStdString();
}

TEST_F(CutListWindowTest, FailedChecksStopTheCalculationAtTheFirstField) {
  openProject(exampleRecord());
  Tfm_CutList& w = start();
  // Both bad values are set without leaving their edits, so only the calculation's check sees
  // them.
  w.edBinMat->setText(QStringLiteral("0"));
  w.edBinHigh->setText(QStringLiteral(" 0 "));
  calculate();
  // " 0 " in the height is reported as a required field and wins over the material, which is
  // checked later.
  EXPECT_EQ(fakes.dialogs.texts(), QStringList{QStringLiteral("Required field")});
  EXPECT_TRUE(w.edBinHigh->hasFocus());
  EXPECT_EQ(w.lbSide->text(), QStringLiteral("Side"));
  EXPECT_TRUE(w.meFront->toPlainText().isEmpty());
  EXPECT_EQ(indicator(), kRed);
  EXPECT_EQ(fileBytes(), bytesOf(exampleRecord()));

  // The material alone: accepted when its edit is left, refused by the check.
  w.edBinHigh->setText(QStringLiteral("4"));
  fakes.dialogs.clear();
  calculate();
  EXPECT_EQ(fakes.dialogs.texts(), QStringList{QStringLiteral("Required field")});
  EXPECT_TRUE(w.edBinMat->hasFocus());

  // A refused pending entry is told, and that is all the click says: one click, one message.
  w.edBinMat->setText(QStringLiteral("Pine"));
  w.edBinHigh->setText(QStringLiteral("0"));
  for (const QString& refused : {QStringLiteral("1.1"), QStringLiteral("0")}) {
    typeInto(w.edBinThk, refused);
    fakes.dialogs.clear();
    calculate();
    EXPECT_EQ(fakes.dialogs.texts().size(), 1) << fakes.dialogs.texts().join(" | ").toStdString();
    EXPECT_TRUE(w.edBinThk->hasFocus());
  }
  w.edBinHigh->setText(QStringLiteral("4"));
  w.edBinThk->setText(QStringLiteral("1/2"));

  // A thickness of 0 beside a divider material is refused; without the material it passes.
  w.edBinMat->setText(QStringLiteral("Pine"));
  w.edDivThk->setText(QStringLiteral("0"));
  fakes.dialogs.clear();
  calculate();
  EXPECT_TRUE(w.edDivThk->hasFocus());
  w.edDivMat->clear();
  fakes.dialogs.clear();
  calculate();
  EXPECT_TRUE(fakes.dialogs.shown.empty());
  EXPECT_EQ(indicator(), kGreen);
}

// Letters in a measurement raise one error box and change nothing: the record, the file and the
// green indicator all stay as they were.
TEST_F(CutListWindowTest, LettersInAMeasurementEndTheHandlerWithTheErrorBox) {
  openProject(exampleRecord());
  Tfm_CutList& w = start();
  calculate();
  enter(w.edBinDeep, QStringLiteral("six"));
  ASSERT_EQ(fakes.dialogs.shown.size(), 1u);
  EXPECT_EQ(fakes.dialogs.shown[0].kind, QStringLiteral("error"));
  EXPECT_EQ(w.edBinDeep->text(), QStringLiteral("six"));
  EXPECT_EQ(COM_BINDATA, exampleRecord());
  EXPECT_EQ(indicator(), kGreen);
  EXPECT_EQ(fileBytes(), bytesOf(exampleRecord()));
}

// The results and the file are kept from the first calculation, so every refused case can be
// compared with them.
TEST_F(CutListWindowTest, NoListIsComputedFromAMeasurementThatIsNotOne) {
  openProject(exampleRecord());
  Tfm_CutList& w = start();
  calculate();
  const QString side = w.edSide->text();
  const QString binBattens = w.meBattenB->toPlainText();
  const QByteArray written = fileBytes();
  // Left in the edits after their exit refused them: letters and a zero denominator end the
  // exit with the error box, a value off the 64ths keeps the focus in its edit.
  const struct {
    QLineEdit* edit;
    QString text;
  } cases[] = {{w.edBatThk, QStringLiteral("thick")},
               {w.edBinDeep, QStringLiteral("1/0")},
               {w.edBinHigh, QStringLiteral("4.3")}};
  for (const auto& c : cases) {
    // Changing the material first turns the indicator red, so the test can show a refused
    // calculation leaves it red.
    enter(w.edBinMat, QStringLiteral("Ash ") + c.text);  // a change, so the indicator is red
    enter(c.edit, c.text);
    fakes.dialogs.clear();
    calculate();
    // Whatever exit refused, the click's check reports it again as an invalid measurement and
    // returns the focus to that edit.
    EXPECT_EQ(fakes.dialogs.texts(), QStringList{QStringLiteral("Invalid Tape Measurement!")})
        << c.text.toStdString();
    EXPECT_EQ(QApplication::focusWidget(), c.edit) << c.text.toStdString();
    EXPECT_EQ(w.edSide->text(), side);
    EXPECT_EQ(w.meBattenB->toPlainText(), binBattens);
    EXPECT_EQ(indicator(), kRed);
    EXPECT_EQ(fileBytes(), written);
    // Puts back the example value of whichever field the case spoiled, so the next case fails only
    // on its own edit.
    c.edit->setText(QString::fromStdString(exampleRecord().*
                                           (c.edit == w.edBinHigh  ? &COM_BINREC::COM_BINHIGH
                                            : c.edit == w.edBatThk ? &COM_BINREC::COM_BATTHK
                                                                   : &COM_BINREC::COM_BINDEEP)));
  }
}

TEST_F(CutListWindowTest, AMeasurementTooLongForTheRecordIsRefused) {
  openProject(exampleRecord());
  Tfm_CutList& w = start();
  // "12345 63/64" is eleven characters, one over the limit of ten.
  enter(w.edBinHigh, QStringLiteral("12345 63/64"));
  EXPECT_EQ(fakes.dialogs.texts(),
            QStringList{QStringLiteral("This measurement is too long to be saved (at most 10 "
                                       "characters) - please shorten it")});
  EXPECT_EQ(QApplication::focusWidget(), w.edBinHigh);
  EXPECT_EQ(w.edBinHigh->text(), QStringLiteral("12345 63/64"));
  EXPECT_EQ(COM_BINDATA, exampleRecord());
  // The longest that fits is stored whole.
  w.edBinHigh->setText(QStringLiteral("1234 63/64"));
  QTest::keyClick(w.edBinHigh, Qt::Key_Tab);
  EXPECT_EQ(COM_BINDATA.COM_BINHIGH, "1234 63/64");
}

// A pending entry is checked and stored once by the button before it calculates, with no message
// when it is accepted.
TEST_F(CutListWindowTest, TheButtonLeavesAPendingEntryOnceBeforeCalculating) {
  openProject(exampleRecord());
  Tfm_CutList& w = start();
  typeInto(w.edBinHigh, QStringLiteral("4.5"));
  calculate();
  EXPECT_TRUE(fakes.dialogs.shown.empty());
  // The pending "4.5" is rewritten as "4 1/2" before the sides are worked out from it.
  EXPECT_EQ(w.edBinHigh->text(), QStringLiteral("4 1/2"));
  EXPECT_EQ(w.edSide->text(), QStringLiteral("10 @ 4 1/2 x 5 1/2"));
  EXPECT_EQ(COM_BINDATA.COM_BINHIGH, "4 1/2");
  // The file now holds the memory record, including the entry that was still being typed.
  EXPECT_EQ(fileBytes(), bytesOf(COM_BINDATA));
  EXPECT_EQ(indicator(), kGreen);
  EXPECT_TRUE(w.btnDoCalcs->hasFocus());

  // A refused entry is told once and keeps the focus; it is not stored.
  typeInto(w.edBinThk, QStringLiteral("1.1"));
  fakes.dialogs.clear();
  calculate();
  EXPECT_EQ(fakes.dialogs.texts(), QStringList{QStringLiteral("Invalid Tape Measurement!")});
  EXPECT_TRUE(w.edBinThk->hasFocus());
  EXPECT_EQ(COM_BINDATA.COM_BINTHK, "1/2");
  // Still pending: leaving the edit checks it again.
  fakes.dialogs.clear();
  QTest::keyClick(w.edBinThk, Qt::Key_Tab);
  EXPECT_EQ(fakes.dialogs.texts(), QStringList{QStringLiteral("Invalid Tape Measurement!")});
}

TEST_F(CutListWindowTest, OtherWindowsTakingTheKeyboardDoNotLeaveTheEdit) {
  openProject(exampleRecord());
  Tfm_CutList& w = start();
  typeInto(w.edBinHigh, QStringLiteral("5"));
  // Focus lost to another window or a popup is not the user leaving the edit, so nothing is
  // checked or stored.
  for (const Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
    QFocusEvent out(QEvent::FocusOut, reason);
    QCoreApplication::sendEvent(w.edBinHigh, &out);
    QFocusEvent in(QEvent::FocusIn, reason);
    QCoreApplication::sendEvent(w.edBinHigh, &in);
  }
  EXPECT_EQ(COM_BINDATA.COM_BINHIGH, "4");
  QTest::keyClick(w.edBinHigh, Qt::Key_Tab);
  EXPECT_EQ(COM_BINDATA.COM_BINHIGH, "5");

  // Coming back from a window opened here reloads the edits from the record.
  typeInto(w.edBinDeep, QStringLiteral("9"));
  w.miAbout->trigger();
  EXPECT_EQ(fakes.modal.ran, std::vector<QString>{QStringLiteral("Tfm_About")});
  EXPECT_EQ(w.edBinDeep->text(), QStringLiteral("6"));
  EXPECT_EQ(w.edBinHigh->text(), QStringLiteral("5"));
  EXPECT_EQ(COM_BINDATA.COM_BINDEEP, "6");
  EXPECT_TRUE(fakes.dialogs.shown.empty());
}

TEST_F(CutListWindowTest, ClosingWritesTheRecordOnlyWhileItHasChanged) {
  // Opened and closed at once: the layout's unsaved rows reach the file.
  COM_BINREC planned = exampleRecord();
  planned.COM_BINVALS[5][0] = 30;
  openProject(exampleRecord(), planned);
  // The memory record differs from the file, so exiting writes it even without a calculation.
  start().miExit->trigger();
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(fileBytes(), bytesOf(planned));

  // Closed right after a calculation: nothing is written.
  start();
  calculate();
  // The file is overwritten behind the window's back; if closing wrote anything, these 520 bytes
  // would be replaced.
  const QByteArray elsewhere(520, 'x');
  folder.write(QStringLiteral("Garage.dat"), elsewhere);
  window->close();
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(fileBytes(), elsewhere);

  // An entry still being typed is stored and written on the way out.
  openProject(exampleRecord());
  start();
  calculate();
  typeInto(window->edBinDeep, QStringLiteral("8"));
  window->close();
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(COM_BINDATA.COM_BINDEEP, "8");
  EXPECT_EQ(fileBytes(), bytesOf(COM_BINDATA));
}

TEST_F(CutListWindowTest, AFailedWriteOnClosingAsksWhetherToLeaveAnyway) {
  COM_BINDATA = exampleRecord();
  // Writes to /dev/full always fail, so saving on close cannot succeed.
  COM_BINFILE.open(QStringLiteral("/dev/full"));
  Tfm_CutList& w = start();

  // The scripted answer refuses the confirmation, so the window must stay open after the error box
  // and the question.
  fakes.dialogs.confirmAnswers = {false};
  w.close();
  EXPECT_TRUE(w.isVisible());
  ASSERT_EQ(fakes.dialogs.shown.size(), 2u);
  EXPECT_EQ(fakes.dialogs.shown[0].kind, QStringLiteral("error"));
  EXPECT_TRUE(fakes.dialogs.shown[0].text.contains(QStringLiteral("/dev/full")));
  EXPECT_EQ(fakes.dialogs.shown[1].kind, QStringLiteral("confirm"));
  EXPECT_EQ(fakes.dialogs.shown[1].text,
            QStringLiteral("Your last changes could not be saved. Close this window anyway?"));
  // The confirmation defaults to No, so pressing Enter keeps the window and its unsaved changes.
  EXPECT_TRUE(fakes.dialogs.shown[1].defaultNo);  // Enter keeps the window
  EXPECT_EQ(indicator(), kRed);

  fakes.dialogs.clear();
  // Answering yes closes the window despite the failed write, and the question is asked once more.
  fakes.dialogs.confirmAnswers = {true};
  w.close();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(fakes.dialogs.texts(QStringLiteral("confirm")).size(), 1);
}

TEST_F(CutListWindowTest, TheWindowSpringsBackToItsSmallestSize) {
  openProject(exampleRecord());
  Tfm_CutList& w = start();
  // The menu bar's height, so later resizes can set the client area exactly.
  const int menu = w.height() - w.client()->height();
  // A size below the minimum is ignored and the layout stays at 645 by 565.
  w.resize(400, 300);
  QCoreApplication::processEvents();
  EXPECT_EQ(w.client()->size(), QSize(645, 565));
  EXPECT_EQ(w.pnCutList->height(), 237);
  for (QPlainTextEdit* memo : {w.meFront, w.meBack, w.meBase, w.meDivider, w.meBattenB}) {
    EXPECT_EQ(memo->height(), 130);
  }

  // Growing the client to 665 high adds 100 pixels to the cut-list panel and its memos, while the
  // quantity memo above keeps its height.
  w.resize(700, 665 + menu);
  QCoreApplication::processEvents();
  EXPECT_EQ(w.client()->size(), QSize(700, 665));
  EXPECT_EQ(w.pnCutList->height(), 337);
  EXPECT_EQ(w.meBattenB->height(), 230);
  EXPECT_EQ(w.meQty->height(), 177);
  // The status bar stays pinned to the bottom, 665 - 23 = 642.
  EXPECT_EQ(w.status.bar->geometry(), QRect(0, 642, 700, 23));
  EXPECT_EQ(w.status.Status2->x(), 620);
}

TEST_F(CutListWindowTest, ResultsCannotBeTypedInto) {
  openProject(exampleRecord());
  Tfm_CutList& w = start();
  calculate();
  const QString front = w.meFront->toPlainText();
  // Clicking a result neither takes the focus nor disables it; typed keys do not reach its text.
  QTest::mouseClick(w.meFront->viewport(), Qt::LeftButton);
  EXPECT_FALSE(w.meFront->hasFocus());
  EXPECT_TRUE(w.meFront->isEnabled());
  EXPECT_TRUE(w.meFront->viewport()->isEnabled());
  QTest::keyClicks(w.meFront, QStringLiteral("x"));
  EXPECT_EQ(w.meFront->toPlainText(), front);

  const QString side = w.edSide->text();
  QTest::mouseClick(w.edSide, Qt::LeftButton);
  EXPECT_FALSE(w.edSide->hasFocus());
  QTest::keyClicks(w.edSide, QStringLiteral("x"));
  EXPECT_EQ(w.edSide->text(), side);

  // Tabbing on from the last specification edit passes every result by, to the button.
  QTest::mouseClick(w.edBatThk, Qt::LeftButton);
  QTest::keyClick(w.edBatThk, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), w.btnDoCalcs);
  QTest::keyClick(w.btnDoCalcs, Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), w.edBatThk);
  for (QWidget* result :
       std::initializer_list<QWidget*>{w.meQty, w.meWidth, w.meBattenB, w.edSide, w.edBattenW}) {
    EXPECT_TRUE(result->isEnabled());
  }
  EXPECT_TRUE(fakes.dialogs.shown.empty());
}

TEST_F(CutListWindowTest, AKeyAfterEnteringAResultChangesNoSpecification) {
  openProject(exampleRecord());
  Tfm_CutList& w = start();
  calculate();
  const BinSpecs before = hm::ShowSpecs(COM_BINDATA);
  // After a result has been clicked or tabbed to, any focused edit must have no selection, and a
  // typed key followed by leaving must leave the specifications as they were.
  const auto noEntryTouched = [&](const char* how, QWidget* result) {
    QWidget* focus = QApplication::focusWidget();
    if (auto* e = qobject_cast<QLineEdit*>(focus)) {
      EXPECT_TRUE(e->selectedText().isEmpty()) << how << " " << result->objectName().toStdString();
    }
    if (focus) QTest::keyClicks(focus, QStringLiteral("7"));
    QTest::keyClick(w.btnDoCalcs, Qt::Key_Tab);  // leave wherever it is
    EXPECT_EQ(hm::ShowSpecs(COM_BINDATA), before)
        << how << " " << result->objectName().toStdString();
    // ShowSpecs reloads the edits from the record, so each probe starts from the same texts.
    w.ShowSpecs();
  };
  for (QWidget* result : std::initializer_list<QWidget*>{w.meQty, w.meWidth, w.meFront, w.meBack,
                                                         w.meBase, w.meDivider, w.meBattenB,
                                                         w.edSide, w.edBatStock, w.edBattenW}) {
    auto* memo = qobject_cast<QPlainTextEdit*>(result);
    QTest::mouseClick(memo ? memo->viewport() : result, Qt::LeftButton);
    noEntryTouched("click", result);
    // The tab focus reason is sent directly, as though Tab had landed on the result.
    result->setFocus(Qt::TabFocusReason);
    noEntryTouched("tab", result);
  }
}

TEST_F(CutListWindowTest, MeasurementEditsShowTheirWholeText) {
  openProject(exampleRecord());
  Tfm_CutList& w = start();
  // Both lengths must fit inside each measurement edit with 4 pixels to spare.
  for (QLineEdit* edit : {w.edBinHigh, w.edBinDeep, w.edBinThk, w.edDivThk, w.edBatThk}) {
    for (const QString& text : {QStringLiteral("7 61/64"), QStringLiteral("384 63/64")}) {
      edit->setText(text);
      EXPECT_LE(QFontMetrics(edit->font()).horizontalAdvance(text),
                edit->contentsRect().width() - 4)
          << edit->objectName().toStdString() << " " << text.toStdString();
    }
  }
}

TEST_F(CutListWindowTest, EveryResultLineIsShownWholeAndLegible) {
  // Eight widths: eight fronts, just too many for the memo without its scroll bar.
  COM_BINREC record = exampleRecord();
  // Each width ends in .3125, so 18.3125 shows as "18 5/16"; the other rows are cleared so only
  // these eight bins count.
  record.COM_BINVALS[0] = {11.3125f, 12.3125f, 13.3125f, 14.3125f,
                           15.3125f, 16.3125f, 17.3125f, 18.3125f};
  for (std::size_t r = 1; r < 10; ++r) record.COM_BINVALS[r].fill(0.0f);
  openProject(record);
  Tfm_CutList& w = start();
  calculate();
  QCoreApplication::processEvents();
  ASSERT_EQ(w.meFront->document()->blockCount(), 8);
  EXPECT_TRUE(w.meFront->toPlainText().contains(QStringLiteral("18 5/16")));
  for (QPlainTextEdit* memo :
       {w.meQty, w.meWidth, w.meFront, w.meBack, w.meBase, w.meDivider, w.meBattenB}) {
    const std::string name = memo->objectName().toStdString();
    // Every memo uses at least an 11-pixel font, and the part lists all share the divider memo's
    // size.
    EXPECT_GE(memo->font().pixelSize(), 11) << name;
    // The lists of parts read as one table, in one font.
    if (memo != w.meQty && memo != w.meWidth) {
      EXPECT_EQ(memo->font().pixelSize(), w.meDivider->font().pixelSize()) << name;
    }
    const QFontMetrics metrics(memo->font());
    // The usable width is the viewport less the document margin on each side.
    const int room =
        memo->viewport()->width() - 2 * static_cast<int>(memo->document()->documentMargin());
    for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next()) {
      // Each line must fit on one layout line without wrapping and within the usable width.
      EXPECT_EQ(b.layout()->lineCount(), 1) << name << ": " << b.text().toStdString();
      EXPECT_LE(metrics.horizontalAdvance(b.text()), room)
          << name << ": " << b.text().toStdString();
    }
  }
}

}  // namespace
}  // namespace hm

namespace hm {
namespace {

TEST_F(CutListWindowTest, StockMenuOpensTheSheetLayoutsOfWhatTheEditsSay) {
  // Settings go to the temporary folder, so the sheet layouts window reads and writes nothing
  // outside the test.
  setSettingsFolder(folder.path());
  openProject(exampleRecord());
  Tfm_CutList& w = start();
  ASSERT_NE(w.findChild<QAction*>(QStringLiteral("miSheetLayouts")), nullptr);
  // The depth entry is left pending, yet the layouts are built from 30, not from the stored depth.
  typeInto(w.edBinDeep, QStringLiteral("30"));  // still in the edit: the entry counts
  std::vector<std::string> sides;
  // The scripted modal run inspects the layouts window instead of showing it, collecting each
  // side's length by width, then returns 0 as its result.
  fakes.modal.scripts.push_back([&](QWidget& child) {
    auto& layouts = dynamic_cast<Tfm_SheetLayouts&>(child);
    for (const MaterialSheets& m : layouts.layouts()) {
      for (const SheetPart& p : m.parts) {
        if (p.name == "Side") sides.push_back(tapeText(p.length) + " x " + tapeText(p.width));
      }
    }
    return 0;
  });
  w.miSheetLayouts->trigger();
  EXPECT_EQ(fakes.modal.ran, std::vector<QString>{QStringLiteral("Tfm_SheetLayouts")});
  // One side line from the pending depth: 30 - 1/2 = 29 1/2 long by the height 4.
  EXPECT_EQ(sides, std::vector<std::string>{"4 x 29 1/2"});
  // Opening the layouts leaves the pending entry in its edit untouched.
  EXPECT_EQ(w.edBinDeep->text(), QStringLiteral("30"));

  // A specification that would stop a calculation stops the layouts too, with the same message.
  COM_BINDATA.COM_BINMAT = "0";
  w.ShowSpecs();
  fakes.modal.ran.clear();
  w.miSheetLayouts->trigger();
  // The layouts window does not run and a message is shown instead.
  EXPECT_TRUE(fakes.modal.ran.empty());
  EXPECT_FALSE(fakes.dialogs.shown.empty());
}

}  // namespace
}  // namespace hm
