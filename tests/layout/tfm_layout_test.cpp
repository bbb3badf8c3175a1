/*
 * Drives the layout window over a real project file in a temporary folder, with dialogs, modal
 * windows and the shell answered by the fakes. Each test fills the `stored` record, writes it with
 * writeProject, then opens a Tfm_Layout, which reads the file as it is shown. The tests work it
 * through its Apply buttons B, its row bars P, the entry field edValues and its menus. They check
 * the in-memory COM_BINDATA, the bar captions and widths, the boxes shown and the bytes left on
 * disk. The window and the tests share the globals COM_PRJFILE, COM_BINDATA, FileIsOpen and
 * COM_BINFILE, so the fixture resets or closes them around every test.
 */
#include "layout/tfm_layout.h"
#include "layout/row_bars.h"
#include "core/com_state.h"
#include "core/project_file.h"
#include "windows/window_common.h"
#include "support/accessibility.h"
#include "support/fake_services.h"
#include "support/temp_folder.h"
#include "support/write_failure.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>

// Texts in test failures read as text.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace hm {
namespace {

// Reads the float at a byte offset of the file. A width sits at 40 * row + 4 * column, so row 9,
// column 0 is at 360, and row 2, column 2 is at 80 + 8.
float floatAt(const QByteArray& bytes, int offset) {
  float f = 0;
  std::memcpy(&f, bytes.constData() + offset, 4);  // little-endian machine
  return f;
}

// A layout window over a real project file in a temporary folder.
class LayoutWindowTest : public ::testing::Test {
 protected:
  // Sets the globals the window reads: the name in its title, the project name it shows, and the
  // file it opens. COM_BINDATA is emptied so that no rows from an earlier test show through.
  // BlankRecord with no unit gives the inch record that most tests start from.
  LayoutWindowTest() {
    COM_APPNAME = QStringLiteral("Hollowmere");
    COM_PRJNAME = QStringLiteral("wall");
    COM_PRJFILE = data.file(QStringLiteral("wall.dat"));
    COM_BINDATA = COM_BINREC{};
    BlankRecord(stored);
  }
  // The file handle is global and outlives the window, so it is closed here and each test starts
  // with no project file open.
  ~LayoutWindowTest() override { COM_BINFILE.close(); }

  // Must run before open() and after any change to `stored`, since the window takes its rows from
  // the file.
  void writeProject() { ProjectFile().create(COM_PRJFILE, stored); }
  // Replaces any earlier window. processEvents lets the window's first activation run, which loads
  // the file or, for an unreadable one, reports it and hides the window again.
  Tfm_Layout& open() {
    window = std::make_unique<Tfm_Layout>();
    window->show();
    QCoreApplication::processEvents();
    return *window;
  }
  // As a user would: types into the entry field, then clicks that row's Apply button. Whatever the
  // window does with bad input is left to it.
  void apply(int row, const QString& values) {
    window->edValues->setText(values);
    window->B[static_cast<std::size_t>(row)]->click();
  }
  // Reads the rows held in memory, not the file, so applied but unsaved values show here.
  std::array<float, 10> row(int r) const {
    return COM_BINDATA.COM_BINVALS[static_cast<std::size_t>(r)];
  }
  QString caption(int r) const { return window->rowCaption(r); }

  // Members are built in this order and destroyed in reverse, so the window, declared last, goes
  // first, while the fakes and the temporary folder still exist.
  test::FakeServices fakes;
  test::TempFolder data;
  COM_BINREC stored;
  std::unique_ptr<Tfm_Layout> window;
};

// Bars scale from the longest row: width = int(440 / longest * total + 0.5 - 20). Row 0 totals 30:
// 440 + 0.5 - 20 gives 420. Row 1 totals 15: 220 + 0.5 - 20 = 200.5, so 200. An empty row gets 0.
TEST_F(LayoutWindowTest, OpensTheProjectAndDrawsItsRows) {
  stored.COM_BINVALS[0] = {12, 12, 6};
  stored.COM_BINVALS[1] = {10, 5};
  writeProject();
  Tfm_Layout& w = open();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Hollowmere - Part 1: Plan up to 10 rows of bins..."));
  EXPECT_EQ(w.lbProject->text(), QStringLiteral("wall"));
  EXPECT_TRUE(FileIsOpen);
  EXPECT_EQ(w.client()->size(), QSize(460, 547));
  EXPECT_EQ(caption(0), QStringLiteral("12, 12, 6  (30)"));
  EXPECT_EQ(w.P[0]->width(), 420);
  EXPECT_EQ(w.P[1]->width(), 200);
  EXPECT_EQ(w.P[2]->width(), 0);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(w.B[i]->objectName(), QStringLiteral("edBtn%1").arg(i));
    // Rows are 35 pixels apart from y 103, so row 9 sits at 418. Each row has a 20-pixel Apply
    // button at x 8, with its bar starting right after it at x 28.
    EXPECT_EQ(w.B[i]->geometry(), QRect(8, 103 + 35 * i, 20, 35));
    EXPECT_EQ(w.P[i]->objectName(), QStringLiteral("Bin%1").arg(i));
    EXPECT_EQ(w.P[i]->geometry().topLeft(), QPoint(28, 103 + 35 * i));
  }
  EXPECT_TRUE(fakes.dialogs.shown.empty());
}

// In inches, a value that is not a tape measurement, such as 12.3 or 1 1/3, is kept as 0 in its
// place, with one message each. An empty value between commas is also 0, and a leading comma gives
// a first value of 0. The entry is rewritten without the zeros, and an empty text empties the row.
TEST_F(LayoutWindowTest, ApplyingARow) {
  writeProject();
  Tfm_Layout& w = open();
  struct Case {
    QString typed;
    std::array<float, 10> stored;
    QString shown;    // edValues afterwards
    QString caption;  // bar 0 afterwards
    int messages;     // "Invalid Tape Measurement!" boxes
  };
  const Case cases[] = {
      {QStringLiteral("12, 12 1/2,, 6"),
       {12, 12.5f, 6},
       QStringLiteral("12,12 1/2,6"),
       QStringLiteral("12, 12 1/2, 6  (30 1/2)"),
       0},
      {QStringLiteral("12.3, 12, 6"),
       {0, 12, 6},
       QStringLiteral("12,6"),
       QStringLiteral("12, 6  (18)"),
       1},
      {QStringLiteral(",12"), {0, 12}, QStringLiteral("12"), QStringLiteral("12  (12)"), 0},
      {QStringLiteral("12, , 6"),
       {12, 0, 6},
       QStringLiteral("12,6"),
       QStringLiteral("12, 6  (18)"),
       0},
      {QStringLiteral("3/4, 1/2"),
       {0.75f, 0.5f},
       QStringLiteral(" 3/4, 1/2"),
       QStringLiteral(" 3/4,  1/2  (1 1/4)"),
       0},
      {QStringLiteral("1,2,3,4,5,6,7,8,9,10"),
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
       QStringLiteral("1,2,3,4,5,6,7,8,9,10"),
       QStringLiteral("1, 2, 3, 4, 5, 6, 7, 8, 9, 10  (55)"),
       0},
      // Pasted lines are values of the row.
      {QStringLiteral("12\n12 1/2\r\n\n6\n"),
       {12, 12.5f, 6},
       QStringLiteral("12,12 1/2,6"),
       QStringLiteral("12, 12 1/2, 6  (30 1/2)"),
       0},
      {QStringLiteral("1.1, 1 1/3, 2,,,"),
       {0, 0, 2},
       QStringLiteral("2"),
       QStringLiteral("2  (2)"),
       2},
      {QString(), {}, QString(), QString(), 0},
  };
  // The cases share one window and row 0. Each apply replaces the whole row, so the last case, the
  // empty text, leaves the row cleared.
  for (const Case& c : cases) {
    fakes.dialogs.clear();
    apply(0, c.typed);
    EXPECT_EQ(row(0), c.stored) << c.typed.toStdString();
    EXPECT_EQ(w.edValues->text(), c.shown) << c.typed.toStdString();
    EXPECT_EQ(caption(0), c.caption) << c.typed.toStdString();
    EXPECT_EQ(fakes.dialogs.texts(QStringLiteral("message"))
                  .count(QStringLiteral("Invalid Tape Measurement!")),
              c.messages)
        << c.typed.toStdString();
  }
}

// A millimetre record. Unlike inches, a bad value here refuses the whole row, and an empty or zero
// value is dropped rather than kept as 0: "300,,150 mm, 0" stores {300, 150}.
TEST_F(LayoutWindowTest, AMillimetreProjectTakesAndShowsItsRowsInMillimetres) {
  BlankRecord(stored, LengthUnit::Millimetres);
  stored.COM_BINVALS[1] = {400};
  writeProject();
  Tfm_Layout& w = open();
  EXPECT_EQ(w.lbUnit->text(), QStringLiteral("Unit: millimetres"));
  EXPECT_EQ(test::accessibleName(w.lbUnit), QStringLiteral("Unit: millimetres"));
  EXPECT_GT(w.lbUnit->x(), w.lbProject->geometry().right());
  EXPECT_EQ(test::accessibleName(w.edValues),
            QStringLiteral("Widths of a row of bins in millimetres, separated by commas"));
  EXPECT_EQ(caption(1), QStringLiteral("400  (400)"));
  struct Case {
    QString typed;
    std::array<float, 10> stored;  // row 0 afterwards
    QString shown;                 // edValues afterwards
    QString caption;               // bar 0 afterwards
    QString message;               // the one message, if any
  };
  const QString comma = QStringLiteral(
      "Widths in a row are separated by commas, so \"250,5\" is not read as one width: use a "
      "full stop as the decimal point (250.5), or a blank after the comma for two widths.");
  // The cases run in order on row 0. After the inch-mark case it holds 12 x 25.4 = 304.8 and 6.5 x
  // 25.4 = 165.1, and each refused case that follows must leave exactly that.
  const Case cases[] = {
      {QStringLiteral("300, 250.5"),
       {300, 250.5f},
       QStringLiteral("300, 250.5"),
       QStringLiteral("300, 250.5  (550.5)"),
       QString()},
      {QStringLiteral("300,,150 mm, 0"),
       {300, 150},
       QStringLiteral("300, 150"),
       QStringLiteral("300, 150  (450)"),
       QString()},
      // Inches with their mark are converted to the nearest 0.1 mm.
      {QStringLiteral("12\", 6 1/2\""),
       {304.8f, 165.1f},
       QStringLiteral("304.8, 165.1"),
       QStringLiteral("304.8, 165.1  (469.9)"),
       QString()},
      // Refused whole: the row and the entry stay as they were.
      {QStringLiteral("300, 250,5"),
       {304.8f, 165.1f},
       QStringLiteral("300, 250,5"),
       QStringLiteral("304.8, 165.1  (469.9)"),
       comma},
      {QStringLiteral("300, 12.55"),
       {304.8f, 165.1f},
       QStringLiteral("300, 12.55"),
       QStringLiteral("304.8, 165.1  (469.9)"),
       QStringLiteral("Invalid Tape Measurement!")},
      {QStringLiteral("300, 12 1/2"),
       {304.8f, 165.1f},
       QStringLiteral("300, 12 1/2"),
       QStringLiteral("304.8, 165.1  (469.9)"),
       QStringLiteral("Invalid Tape Measurement!")},
      {QStringLiteral("abc"),
       {304.8f, 165.1f},
       QStringLiteral("abc"),
       QStringLiteral("304.8, 165.1  (469.9)"),
       QStringLiteral("Invalid Tape Measurement!")},
      {QString(), {}, QString(), QString(), QString()},
  };
  for (const Case& c : cases) {
    fakes.dialogs.clear();
    apply(0, c.typed);
    EXPECT_EQ(row(0), c.stored) << c.typed.toStdString();
    EXPECT_EQ(w.edValues->text(), c.shown) << c.typed.toStdString();
    EXPECT_EQ(caption(0), c.caption) << c.typed.toStdString();
    EXPECT_EQ(fakes.dialogs.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message})
        << c.typed.toStdString();
  }
  // A bar loads its row back as it applies again, unchanged.
  apply(0, QStringLiteral("300, 5, 250.5"));
  // The bar writes its row back with ", " between decimals. Applying that text to row 2 must give
  // the same floats, so the round trip loses nothing.
  w.P[0]->clicked();
  EXPECT_EQ(w.edValues->text(), QStringLiteral("300, 5, 250.5"));
  apply(2, w.edValues->text());
  EXPECT_EQ(row(2), row(0));
  // Closing stores the record. It is then read back through a separate ProjectFile, so the unit
  // and row 2 are checked on disk.
  w.close();
  ProjectFile file;
  COM_BINREC written;
  file.open(COM_PRJFILE);
  file.load(written);
  file.close();
  EXPECT_EQ(written.unit, LengthUnit::Millimetres);
  EXPECT_EQ(written.COM_BINVALS[2], (std::array<float, 10>{300, 5, 250.5f}));
}

TEST_F(LayoutWindowTest, ConvertingAsksFirstThenSavesTheProjectInTheOtherUnit) {
  stored.COM_BINVALS[0] = {12, 12.5f};
  writeProject();
  Tfm_Layout& w = open();
  // Row 1 is applied but not saved, which checks that conversion takes rows still only in memory.
  apply(1, QStringLiteral("3/64"));  // not saved yet: converted and saved with the rest
  EXPECT_EQ(w.miConvert->text(), QStringLiteral("Convert to Millimetres..."));
  EXPECT_TRUE(w.miFile->actions().indexOf(w.miConvert) < w.miFile->actions().indexOf(w.miExit));
  const QByteArray before = data.read(QStringLiteral("wall.dat"));

  // Answering No must leave the unit and every byte of the file as they were.
  fakes.dialogs.confirmAnswers.push_back(false);
  w.miConvert->trigger();
  ASSERT_EQ(fakes.dialogs.shown.size(), 1u);
  EXPECT_TRUE(fakes.dialogs.shown[0].text.startsWith(
      QStringLiteral("Convert the project wall to millimetres?")));
  EXPECT_TRUE(fakes.dialogs.shown[0].defaultNo);
  EXPECT_EQ(COM_BINDATA.unit, LengthUnit::Inches);
  EXPECT_EQ(data.read(QStringLiteral("wall.dat")), before);

  // A project that cannot be saved stays as it was, in memory too.
  {
    // With writes failing, a Yes brings an error box, and memory keeps the inch values: the
    // conversion is not kept unless it could be saved.
    test::WritesFail full;
    fakes.dialogs.clear();
    fakes.dialogs.confirmAnswers.push_back(true);
    w.miConvert->trigger();
    EXPECT_EQ(fakes.dialogs.shown.back().kind, QStringLiteral("error"));
    EXPECT_EQ(COM_BINDATA.unit, LengthUnit::Inches);
    EXPECT_EQ(caption(0), QStringLiteral("12, 12 1/2  (24 1/2)"));
  }

  fakes.dialogs.clear();
  fakes.dialogs.confirmAnswers.push_back(true);
  // Text typed but not applied is left in the field as typed and is not converted.
  w.edValues->setText(QStringLiteral("300, 250.5"));  // typed, not applied: kept as typed
  w.miConvert->trigger();
  EXPECT_EQ(fakes.dialogs.texts().last(), QStringLiteral("The project is now in millimetres."));
  EXPECT_EQ(w.edValues->text(), QStringLiteral("300, 250.5"));
  EXPECT_EQ(COM_BINDATA.unit, LengthUnit::Millimetres);
  // 12.5 in x 25.4 = 317.5 mm. 3/64 in = 1.190625 mm, which rounds to the nearest 0.1 as 1.2.
  EXPECT_EQ(caption(0), QStringLiteral("304.8, 317.5  (622.3)"));
  EXPECT_EQ(caption(1), QStringLiteral("1.2  (1.2)"));
  EXPECT_EQ(w.lbUnit->text(), QStringLiteral("Unit: millimetres"));
  EXPECT_EQ(w.miConvert->text(), QStringLiteral("Convert to Inches..."));
  EXPECT_EQ(COM_BINDATA.COM_BINHIGH, "101.6");
  const QByteArray metric = data.read(QStringLiteral("wall.dat"));
  // Bytes 518 and 519 carry the unit: "mm" for millimetres, two zero bytes for inches. Offsets 4
  // and 40 are row 0, column 1 and row 1, column 0.
  EXPECT_EQ(metric.mid(518, 2), QByteArray("mm"));
  EXPECT_EQ(floatAt(metric, 4), 317.5f);
  EXPECT_EQ(floatAt(metric, 40), 1.2f);

  // And back: whole 64ths come back as they were.
  fakes.dialogs.confirmAnswers.push_back(true);
  w.miConvert->trigger();
  EXPECT_EQ(COM_BINDATA.unit, LengthUnit::Inches);
  EXPECT_EQ(caption(0), QStringLiteral("12, 12 1/2  (24 1/2)"));
  EXPECT_EQ(caption(1), QStringLiteral(" 3/64  ( 3/64)"));
  EXPECT_EQ(data.read(QStringLiteral("wall.dat")).mid(518, 2), QByteArray(2, '\0'));
}

TEST_F(LayoutWindowTest, AnInchProjectSaysSo) {
  writeProject();
  Tfm_Layout& w = open();
  EXPECT_EQ(w.lbUnit->text(), QStringLiteral("Unit: inches"));
  EXPECT_EQ(test::accessibleName(w.edValues),
            QStringLiteral("Widths of a row of bins, separated by commas"));
}

// Text that is no number (abc, 1/0, x, "6 12") or more than ten widths refuses the whole row. The
// row, its bar, the typed text and the file all stay, and the bad entry keeps focus for
// correcting. "1.1, 12, x" shows one message per bad value.
TEST_F(LayoutWindowTest, ANonNumberOrTooManyLeaveTheRowTheBarAndTheFileAsTheyWere) {
  stored.COM_BINVALS[2] = {5, 5, 5};
  writeProject();
  Tfm_Layout& w = open();
  const QString invalid = QStringLiteral("Invalid Tape Measurement!");
  const QString tooMany =
      QStringLiteral("A row holds ten bins: please enter at most ten widths (11 were entered).");
  const struct {
    QString typed;
    QStringList messages;
  } cases[] = {{QStringLiteral("6 12, abc"), {invalid}},
               {QStringLiteral("12, abc,, 6"), {invalid}},
               {QStringLiteral("12, 1/0"), {invalid}},
               {QStringLiteral("1.1, 12, x"), {invalid, invalid}},
               {QStringLiteral("12\nabc"), {invalid}},
               {QStringLiteral("1,2,3,4,5,6,7,8,9,10,11"), {tooMany}},
               {QStringLiteral("1,2,3,4,5\n6,7,8,9,10\n11"), {tooMany}}};
  for (const auto& c : cases) {
    fakes.dialogs.clear();
    apply(2, c.typed);
    // A message, never the error box that offers to end the program.
    EXPECT_EQ(fakes.dialogs.texts(), c.messages) << c.typed.toStdString();
    EXPECT_EQ(row(2), (std::array<float, 10>{5, 5, 5})) << c.typed.toStdString();
    EXPECT_EQ(caption(2), QStringLiteral("5, 5, 5  (15)"));
    EXPECT_EQ(w.edValues->text(), c.typed);  // as typed, to be put right
    EXPECT_EQ(w.focusWidget(), w.edValues);
  }
  w.close();
  // Row 2, column 2 on disk still holds the 5 it was created with.
  EXPECT_EQ(floatAt(data.read(QStringLiteral("wall.dat")), 80 + 8), 5.0f);
}

TEST_F(LayoutWindowTest, AfterARejectedValueTypingGoesToTheEntryField) {
  writeProject();
  Tfm_Layout& w = open();
  apply(0, QStringLiteral("12.3, 12"));
  ASSERT_EQ(fakes.dialogs.texts(), QStringList{QStringLiteral("Invalid Tape Measurement!")});
  EXPECT_EQ(w.focusWidget(), w.edValues);
}

TEST_F(LayoutWindowTest, ApplyTakesTheValuesAsTypedEvenWithAByteOrderMark) {
  writeProject();
  Tfm_Layout& w = open();
  // A pasted byte order mark is no blank: the value is not a number, as it always was.
  apply(0, QStringLiteral("\uFEFF12, 6"));
  EXPECT_EQ(fakes.dialogs.texts(), QStringList{QStringLiteral("Invalid Tape Measurement!")});
  EXPECT_EQ(w.edValues->text(), QStringLiteral("\uFEFF12, 6"));
  EXPECT_EQ(row(0), (std::array<float, 10>{}));
}

TEST_F(LayoutWindowTest, ClickingABarEditsItsRowAndCanCopyIt) {
  stored.COM_BINVALS[0] = {12, 6};
  stored.COM_BINVALS[1] = {0.75f};
  writeProject();
  Tfm_Layout& w = open();
  w.P[0]->clicked();
  EXPECT_EQ(w.edValues->text(), QStringLiteral("12, 6"));
  // Apply on row 5 takes the field loaded from bar 0, so it copies row 0.
  w.B[5]->click();
  EXPECT_EQ(row(5), row(0));
  w.P[1]->clicked();
  EXPECT_EQ(w.edValues->text(), QStringLiteral(" 3/4"));
  w.P[9]->clicked();  // an empty row empties the field
  EXPECT_EQ(w.edValues->text(), QString());
}

TEST_F(LayoutWindowTest, CutListNeedsAPlannedBin) {
  // Zero and negative widths are not bins, so the plan has none and the cut list is refused.
  stored.COM_BINVALS[3] = {0, -4};  // nothing here is a bin
  writeProject();
  Tfm_Layout& w = open();
  w.btnCutList->click();
  EXPECT_EQ(fakes.dialogs.texts(), QStringList{QStringLiteral("No bins in the Plan!")});
  EXPECT_EQ(w.focusWidget(), w.edValues);
}

TEST_F(LayoutWindowTest, CutListWindowCarriesTheRecordBack) {
  writeProject();
  Tfm_Layout& w = open();
  apply(0, QStringLiteral("6, 6, 8"));  // only in memory so far
  bool cutListSawTheRow = false;
  // The fake runs this script in place of the cut-list window. The script checks that the row
  // applied only in memory reaches it through COM_BINDATA.
  fakes.modal.scripts.push_back([&](QWidget& cutList) {
    cutListSawTheRow = COM_BINDATA.COM_BINVALS[0][2] == 8.0f;
    EXPECT_EQ(cutList.objectName(), QStringLiteral("Tfm_CutList"));
    return 0;  // closing it while its indicator is red stores the record
  });
  w.btnCutList->click();
  EXPECT_TRUE(cutListSawTheRow);
  EXPECT_EQ(fakes.modal.ran.back(), QStringLiteral("Tfm_CutList"));
  // Afterwards the layout window reads the record back from the file. Row 0, column 2 at offset 8
  // shows that the cut-list window stored it.
  EXPECT_EQ(caption(0), QStringLiteral("6, 6, 8  (20)"));  // reloaded from the file
  EXPECT_EQ(floatAt(data.read(QStringLiteral("wall.dat")), 8), 8.0f);
  EXPECT_TRUE(FileIsOpen);
}

TEST_F(LayoutWindowTest, ResizeSnapsBackToTheSmallestSize) {
  writeProject();
  Tfm_Layout& w = open();
  apply(0, QStringLiteral("12, 6"));
  // Asked to shrink below its smallest size, the client snaps back to 460 wide. The controls keep
  // x 8 and width 440, so they end at 448, and the longest bar, 420 from x 28, ends there too.
  w.resize(300, 200);
  QCoreApplication::processEvents();
  EXPECT_EQ(w.client()->size().width(), 460);
  EXPECT_GE(w.client()->size().height(), 545);
  EXPECT_EQ(w.MaxBar, 440.0f);
  EXPECT_EQ(w.edValues->width(), 440);
  EXPECT_EQ(w.Memo1->width(), 440);
  EXPECT_EQ(w.btnCutList->width(), 440);
  EXPECT_EQ(w.pWarn->width(), 446);
  EXPECT_EQ(w.edValues->geometry().right() + 1, 448);
  EXPECT_EQ(w.P[0]->geometry().right() + 1, 448);  // the longest row ends with the field
  EXPECT_EQ(w.status.Status2->x(), 380);
}

TEST_F(LayoutWindowTest, ClosingWritesTheRecordAndReopeningShowsIt) {
  QByteArray tail("after the record");
  // Bytes after the 520-byte record must survive a save: only the record is rewritten, and the
  // file keeps 520 + tail bytes.
  writeProject();
  {
    QFile f(COM_PRJFILE);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(tail);
  }
  open();
  apply(0, QStringLiteral("12, 12 1/2, 6"));
  apply(9, QStringLiteral("3/4"));
  window->miExit->trigger();
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(FileIsOpen);
  const QByteArray bytes = data.read(QStringLiteral("wall.dat"));
  ASSERT_EQ(bytes.size(), 520 + tail.size());
  EXPECT_EQ(floatAt(bytes, 0), 12.0f);
  EXPECT_EQ(floatAt(bytes, 4), 12.5f);
  EXPECT_EQ(floatAt(bytes, 8), 6.0f);
  EXPECT_EQ(floatAt(bytes, 360), 0.75f);
  EXPECT_EQ(bytes.mid(520), tail);

  // Memory is cleared before reopening, so the captions can only come from the file.
  COM_BINDATA = COM_BINREC{};
  open();
  EXPECT_EQ(caption(0), QStringLiteral("12, 12 1/2, 6  (30 1/2)"));
  EXPECT_EQ(caption(9), QStringLiteral(" 3/4  ( 3/4)"));
}

TEST_F(LayoutWindowTest, AboutDisclaimerAndGuideKeepRowsNotYetSaved) {
  stored.COM_BINVALS[0] = {8};
  writeProject();
  Tfm_Layout& w = open();
  // Rows 0 to 7 get "20 + r, 2", totalling 22 + r. They are only in memory until the close writes
  // them.
  for (int r = 0; r < 8; ++r) apply(r, QStringLiteral("%1, 2").arg(20 + r));
  w.edValues->setText(QStringLiteral("7, 7"));  // typed, not yet applied
  w.miAbout->trigger();
  // Status1 opens the disclaimer. The guide goes to the shell, so only About and Disclaimer appear
  // among the modal windows.
  w.status.Status1->clicked();
  w.miGuide->trigger();
  EXPECT_EQ(fakes.modal.ran,
            (std::vector<QString>{QStringLiteral("Tfm_About"), QStringLiteral("Tfm_Disclaimer")}));
  for (int r = 0; r < 8; ++r) {
    EXPECT_EQ(caption(r), QStringLiteral("%1, 2  (%2)").arg(20 + r).arg(22 + r));
    EXPECT_EQ(row(r)[0], static_cast<float>(20 + r));
  }
  EXPECT_EQ(w.edValues->text(), QStringLiteral("7, 7"));
  w.close();
  // Row 7, column 0 at 7 x 40 holds 27, so the rows survived the other windows and were saved.
  EXPECT_EQ(floatAt(data.read(QStringLiteral("wall.dat")), 7 * 40), 27.0f);
}

TEST_F(LayoutWindowTest, UnreadableProjectClosesTheWindowWithoutWriting) {
  // Missing, shorter than a record, and a folder in place of the file.
  data.write(QStringLiteral("short.dat"), QByteArray(519, '\x07'));
  QDir(data.path()).mkdir(QStringLiteral("dir.dat"));
  // Each case reopens the window with COM_PRJFILE pointing at the bad file. The window must name
  // that file in one error box and hide itself without opening it.
  for (const QString& name :
       {QStringLiteral("missing.dat"), QStringLiteral("short.dat"), QStringLiteral("dir.dat")}) {
    fakes.dialogs.clear();
    COM_PRJFILE = data.file(name);
    open();
    EXPECT_FALSE(window->isVisible()) << name.toStdString();
    EXPECT_FALSE(FileIsOpen);
    ASSERT_EQ(fakes.dialogs.shown.size(), 1u) << name.toStdString();
    EXPECT_EQ(fakes.dialogs.shown[0].kind, QStringLiteral("error"));
    EXPECT_TRUE(fakes.dialogs.shown[0].text.contains(name))
        << fakes.dialogs.shown[0].text.toStdString();
  }
  // The missing file is not created, and the short one is left byte for byte.
  EXPECT_FALSE(QFile::exists(data.file(QStringLiteral("missing.dat"))));
  EXPECT_EQ(data.read(QStringLiteral("short.dat")), QByteArray(519, '\x07'));
}

TEST_F(LayoutWindowTest, FailedWriteOnCloseLetsTheUserChoose) {
  writeProject();
  Tfm_Layout& w = open();
  ASSERT_TRUE(w.isVisible());
  apply(0, QStringLiteral("12"));
  const QString question =
      QStringLiteral("Your last changes could not be saved. Close this window anyway?");

  // Writes stay failing for both closes. The first answer, No, keeps the window, the row in memory
  // and the open file.
  test::WritesFail full;
  fakes.dialogs.confirmAnswers.push_back(false);
  w.close();
  ASSERT_EQ(fakes.dialogs.shown.size(), 2u);
  EXPECT_EQ(fakes.dialogs.shown[0].kind, QStringLiteral("error"));
  EXPECT_EQ(fakes.dialogs.shown[1].text, question);
  EXPECT_TRUE(fakes.dialogs.shown[1].defaultNo);  // Enter keeps the window and the changes
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(row(0)[0], 12.0f);  // still in memory
  EXPECT_TRUE(FileIsOpen);

  fakes.dialogs.clear();
  // The second answer, Yes, closes the window and the file even though nothing could be saved.
  fakes.dialogs.confirmAnswers.push_back(true);
  w.close();
  EXPECT_EQ(fakes.dialogs.texts().last(), question);
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(FileIsOpen);
  EXPECT_FALSE(COM_BINFILE.isOpen());
  EXPECT_EQ(data.read(QStringLiteral("wall.dat")).left(4), QByteArray(4, '\0'));  // never written
}

TEST_F(LayoutWindowTest, HelpMenuAndStatusBar) {
  writeProject();
  Tfm_Layout& w = open();
  // With the shell refusing, the guide and the website each report in turn. The guide is asked for
  // once, and Status0 leads to the address ending in "-eula".
  fakes.shell.accept = false;
  w.miGuide->trigger();
  w.status.Status0->clicked();
  EXPECT_EQ(fakes.dialogs.texts(),
            (QStringList{QStringLiteral("Document not found - reinstall software"),
                         QStringLiteral("Website not available")}));
  // Where the guide is looked for is tested with the lookup; here the window asks once.
  ASSERT_EQ(fakes.shell.documents.size(), 1u);
  EXPECT_TRUE(fakes.shell.documents[0].endsWith(QStringLiteral("UserGuide.pdf")));
  ASSERT_EQ(fakes.shell.urls.size(), 1u);
  EXPECT_TRUE(fakes.shell.urls[0].endsWith(QStringLiteral("-eula")));
  w.status.Status1->clicked();
  EXPECT_EQ(fakes.modal.ran.back(), QStringLiteral("Tfm_Disclaimer"));
}

TEST_F(LayoutWindowTest, TabWalksTheRowsAndEveryControlHasAName) {
  stored.COM_BINVALS[0] = {12, 12.5f, 6};
  stored.COM_BINVALS[2] = {10, 5};
  writeProject();
  Tfm_Layout& w = open();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  // A row's bar joins the tab order only when the row holds something. Row 2 is empty, so after
  // its Apply button comes row 3's. The same holds for rows 4 to 10, which hold nothing in this
  // record.
  QStringList expected{QStringLiteral("Widths of a row of bins, separated by commas"),
                       QStringLiteral("Apply to row 1"),
                       QStringLiteral("Row 1: 12, 12 1/2, 6 (30 1/2)"),
                       QStringLiteral("Apply to row 2"),  // row 2 is empty: no bar to stop at
                       QStringLiteral("Apply to row 3"),
                       QStringLiteral("Row 3: 10, 5 (15)")};
  EXPECT_EQ(QApplication::focusWidget(), w.edValues);  // typing starts there
  for (int r = 4; r <= 10; ++r) expected << QStringLiteral("Apply to row %1").arg(r);
  expected << QStringLiteral("Click here to view the Cut List") << QStringLiteral("License")
           << QStringLiteral("Disclaimer: ") + COM_COPYRIGHT;
  EXPECT_EQ(test::tabWalk(w.edValues), expected);
  EXPECT_EQ(test::unnamedFocusable(&w), QStringList());
  EXPECT_EQ(test::accessibleName(w.P[1]), QStringLiteral("Row 2: empty"));
  // Bars are announced as buttons, with the row's values and total as their name.
  EXPECT_EQ(test::accessibleRole(w.P[0]), QAccessible::Button);
  EXPECT_FALSE(w.hVal->isVisibleTo(&w));

  // The menus: underlined letters and F10.
  QStringList menus;
  for (QAction* a : w.menuBar()->actions()) menus << a->text();
  EXPECT_EQ(menus, (QStringList{QStringLiteral("&File"), QStringLiteral("&Help")}));
  QTest::keyClick(&w, Qt::Key_F10);
  EXPECT_EQ(w.menuBar()->activeAction(), w.miFile->menuAction());
  while (QWidget* popup = QApplication::activePopupWidget()) QTest::keyClick(popup, Qt::Key_Escape);
}

TEST_F(LayoutWindowTest, ARowIsEditedAndAppliedFromTheKeyboard) {
  stored.COM_BINVALS[2] = {10, 5};
  writeProject();
  Tfm_Layout& w = open();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  // Return and Space on a focused bar both load its row and send focus to the entry field, where
  // keys typed next extend the text.
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
    w.edValues->clear();
    w.P[2]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.P[2], key);
    EXPECT_EQ(w.edValues->text(), QStringLiteral("10, 5"));
    EXPECT_EQ(QApplication::focusWidget(), w.edValues);  // typing goes on there
  }
  QTest::keyClicks(w.edValues, QStringLiteral(", 3"));
  w.B[4]->setFocus(Qt::TabFocusReason);
  // The field now reads "10, 5, 3", and Return on row 4's Apply button stores it.
  QTest::keyClick(w.B[4], Qt::Key_Return);
  EXPECT_EQ(row(4), (std::array<float, 10>{10, 5, 3}));
}

TEST_F(LayoutWindowTest, ShortAndLongBarsKeepTheirWholeTextWithinReach) {
  // Row 0 is the longest, so its bar spans 420. Row 1's width is 440 / 384.984375 x 14 + 0.5 - 20,
  // which is about -3.5, so the smallest bar is drawn instead.
  stored.COM_BINVALS[0] = {384.984375f};
  stored.COM_BINVALS[1] = {14};
  stored.COM_BINVALS[2] = {12.5f, 12.5f, 12.5f, 12.5f, 12.5f, 12.5f, 12.5f, 12.5f, 12.5f, 10};
  stored.COM_BINVALS[3] = {12, 12.5f, 6};
  writeProject();
  Tfm_Layout& w = open();
  // The short row: wide enough to click and to read its caption, which hint and name give too.
  EXPECT_GE(w.P[1]->width(), kSmallestBar);
  EXPECT_EQ(w.P[1]->text(), QStringLiteral("14  (14)"));
  EXPECT_TRUE(w.P[1]->toolTip().startsWith(QStringLiteral("Row 2: 14 (14)")));
  EXPECT_EQ(test::accessibleName(w.P[1]), QStringLiteral("Row 2: 14 (14)"));
  // A short row of several bins shows the total.
  EXPECT_TRUE(w.P[3]->text().endsWith(QStringLiteral("  (30 1/2)"))) << w.P[3]->text().toStdString();
  // A row whose widths do not fit is cut short with an ellipsis, U+2026, but keeps its total at
  // the end.
  EXPECT_TRUE(w.P[3]->text().contains(QChar(0x2026)));
  // The ten-bin row shows its total whole, whatever it must leave out of the widths.
  const QString ten = w.P[2]->text();
  EXPECT_TRUE(ten.endsWith(QStringLiteral("  (122 1/2)"))) << ten.toStdString();
  // Every bar's text, shortened or not, must fit inside the bar.
  for (PanelButton* bar : {w.P[0], w.P[1], w.P[2], w.P[3]}) {
    EXPECT_LE(bar->fontMetrics().horizontalAdvance(bar->text()), bar->contentsRect().width())
        << bar->objectName().toStdString();
  }
  // Shortened or not, the bar loads its whole row.
  w.P[2]->clicked();
  EXPECT_EQ(w.edValues->text(), QStringLiteral("12 1/2, 12 1/2, 12 1/2, 12 1/2, 12 1/2, 12 1/2, "
                                               "12 1/2, 12 1/2, 12 1/2, 10"));
}

}  // namespace
}  // namespace hm
