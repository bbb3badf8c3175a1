/*
 * Tests the Stock and Prices window by building it from cut lists, typing into its tables and
 * fields, and reading back what it shows, what the fake dialogs were asked and what the settings
 * store kept. The fixture gives each test an empty settings folder and a fixed English (US)
 * locale, and puts both back afterwards. Entries are checked and saved as they are typed. The
 * shopping list is worked out only after a pause, so tests either wait for it or force it with
 * updateShopping. Catalogue lengths are kept as whole numbers, 64 to the inch or ten to the
 * millimetre.
 */
#include "cutlist/tfm_stock_prices.h"
#include "core/settings_store.h"
#include "parts/battens.h"
#include "parts/cut_lists.h"
#include "stock/batten_stock.h"
#include "support/example_record.h"
#include "support/fake_services.h"
#include "support/temp_folder.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace hm {
namespace {

// Turns whole inches into the catalogue's length units, so in(60) is 3840, the value a typed "60"
// is saved as.
constexpr std::int64_t in(std::int64_t units) { return units * 64; }

// The example wall (bins of 1/2 Pine, dividers of 1/4 Ply, battens of 3/4 Oak).
std::vector<NamedCutList> exampleLists() {
  // The example record yields bins of 1/2 Pine, dividers of 1/4 Ply and battens of 3/4 Oak, so the
  // window has sheet and board materials to price.
  const COM_BINREC record = test::exampleRecord();
  const BinSpecs specs = ShowSpecs(record);
  const BinsRequired bins = ShowBins(record.COM_BINVALS);
  return {{"Side", ShowSides(specs, bins)},           {"Front", ShowFronts(specs, bins)},
          {"Back", ShowBacks(specs, bins)},           {"Base", ShowBases(specs, bins)},
          {"Divider", ShowDividers(specs, bins)},     {"Batten Material", ShowBatM(specs, bins)},
          {"Batten (Wall)", ShowBatW(specs, record)}, {"Batten (Bin)", ShowBatB(specs, bins)}};
}

class StockPricesWindowTest : public ::testing::Test {
 protected:
  // Every load and save goes to this test's own folder, so each test starts from the default
  // catalogue, and the fixed locale keeps number text the same on every machine.
  StockPricesWindowTest() {
    setSettingsFolder(settingsFolder.path());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  }
  // Both are reset so that no later test inherits this folder or locale.
  ~StockPricesWindowTest() override {
    setSettingsFolder(QString());
    QLocale::setDefault(QLocale::c());
  }

  // Changes an existing cell, which the window checks and saves at once; the cell must already
  // exist.
  static void type(QTableWidget* table, int row, int column, const QString& text) {
    table->item(row, column)->setText(text);
  }
  // The shopping list once the editing has paused.
  static QString shopping(Tfm_StockPrices& w) {
    // Forces the work that otherwise waits for a pause in the typing.
    w.updateShopping();
    return w.meShopping->toPlainText();
  }

  test::TempFolder settingsFolder;
  test::TempFolder files;
  test::FakeServices fakes;
};

TEST_F(StockPricesWindowTest, PricesTypedAreSavedAndPricedInTheShoppingList) {
  Tfm_StockPrices w(exampleLists());
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Stock and Prices"));
  // With nothing stored there is one sheet row, the one for every material without a row of its
  // own.
  ASSERT_EQ(w.tbSheets->rowCount(), 1);
  EXPECT_EQ(w.tbSheets->item(0, 0)->text(), QString::fromLatin1(Tfm_StockPrices::kEveryOther));
  // Without prices: quantities only, and no total at all.
  EXPECT_NE(shopping(w).indexOf(QStringLiteral("1/2 Pine: 1 x 96 x 48")), -1)
      << shopping(w).toStdString();
  // Unpriced stock gives neither a total nor a 0.00 price.
  EXPECT_EQ(shopping(w).indexOf(QStringLiteral("Total")), -1);
  EXPECT_EQ(shopping(w).indexOf(QStringLiteral("0.00")), -1);

  type(w.tbSheets, 0, 3, QStringLiteral("55"));
  type(w.tbBoards, 0, 1, QStringLiteral("7.25"));
  EXPECT_TRUE(fakes.dialogs.shown.empty());
  EXPECT_EQ(w.tbSheets->item(0, 3)->text(), QStringLiteral("55.00"));  // its normal form
  const StockCatalogue saved = loadCatalogue();
  // Prices are kept in cents: "55" becomes 5500 and "7.25" becomes 725.
  EXPECT_EQ(saved.materials.at(0).sheets.at(0).price, 5500);
  EXPECT_EQ(saved.boards.at(0).price, 725);
  // Two materials of one sheet each and one board: 55 + 55 + 7.25.
  EXPECT_NE(shopping(w).indexOf(QStringLiteral("Total: $117.25")), -1) << shopping(w).toStdString();

  // A sheet of its own for the pine.
  w.btnAddSheet->click();
  // The new row is named after a material that had no row of its own, here the pine.
  ASSERT_EQ(w.tbSheets->rowCount(), 2);
  EXPECT_EQ(w.tbSheets->item(1, 0)->text(), QStringLiteral("1/2 Pine"));
  type(w.tbSheets, 1, 1, QStringLiteral("60"));
  type(w.tbSheets, 1, 2, QStringLiteral("60"));
  type(w.tbSheets, 1, 3, QStringLiteral("40"));
  // Once the pine has its own row, it is offered only the 60 x 60 sheet at 4000 cents.
  EXPECT_EQ(sheetsFor(loadCatalogue(), "1/2 Pine"),
            (std::vector<SheetOffer>{{in(60), in(60), 4000}}));
  EXPECT_NE(shopping(w).indexOf(QStringLiteral("1/2 Pine: 1 x 60 x 60 @ $40.00 = $40.00")), -1)
      << shopping(w).toStdString();
}

// Entries in a row cost no more than checking and saving them: the shopping list is worked out
// once, when the typing pauses, and not at all for an entry that changes nothing.
TEST_F(StockPricesWindowTest, TheShoppingListFollowsOnceTheEditingPauses) {
  Tfm_StockPrices w(exampleLists());
  // A new window shows a placeholder until its first list is worked out.
  EXPECT_TRUE(w.shoppingPending());
  EXPECT_EQ(w.meShopping->toPlainText(), QStringLiteral("Working out the shopping list..."));
  // Processes events for up to 5000 ms until the pending work has run.
  QTRY_VERIFY_WITH_TIMEOUT(!w.shoppingPending(), 5000);
  const QString unpriced = w.meShopping->toPlainText();
  EXPECT_NE(unpriced.indexOf(QStringLiteral("1/2 Pine: 1 x 96 x 48")), -1);

  type(w.tbSheets, 0, 3, QStringLiteral("55"));
  type(w.tbBoards, 0, 1, QStringLiteral("7.25"));
  EXPECT_TRUE(w.shoppingPending());
  // Valid entries are saved at once, but the list keeps its old text until the pause is over.
  EXPECT_EQ(w.meShopping->toPlainText(), unpriced);  // not yet
  QTRY_VERIFY_WITH_TIMEOUT(!w.shoppingPending(), 5000);
  EXPECT_NE(w.meShopping->toPlainText().indexOf(QStringLiteral("Total: $117.25")), -1);

  // Typed again as it was, or refused: nothing to work out.
  type(w.tbSheets, 0, 3, QStringLiteral("55.00"));
  // "55.00" is the stored value in its normal form, so nothing changes and nothing is queued.
  EXPECT_FALSE(w.shoppingPending());
  type(w.tbSheets, 0, 3, QStringLiteral("cheap"));
  EXPECT_FALSE(w.shoppingPending());
  // A change undone before the pause is over leaves the list as it was.
  type(w.tbSheets, 0, 3, QStringLiteral("60"));
  EXPECT_TRUE(w.shoppingPending());
  type(w.tbSheets, 0, 3, QStringLiteral("55"));
  // Typing the old value back withdraws the pending work, so the list stays as it was.
  EXPECT_FALSE(w.shoppingPending());
  EXPECT_NE(w.meShopping->toPlainText().indexOf(QStringLiteral("Total: $117.25")), -1);
}

TEST_F(StockPricesWindowTest, BadEntriesAreToldAndChangeNothing) {
  Tfm_StockPrices w(exampleLists());
  const struct {
    QTableWidget* table;
    int column;
    const char* typed;
    const char* message;
  } bad[] = {
      {w.tbSheets, 3, "12.345", "Price: \"12.345\" has more than two decimals"},
      {w.tbSheets, 3, "-4", "Price: \"-4\" is not a price; write it like 42.50"},
      {w.tbSheets, 1, "1/3", "Sheet length: \"1/3\" is not a tape measurement"},
      {w.tbSheets, 2, "0", "Sheet width: the sheet must be larger than 0"},
      {w.tbBoards, 0, "ninety", "Board length: \"ninety\" is not a valid number"},
  };
  // Each refused entry must give exactly its one message, put back the cell's earlier text, and
  // leave the stored catalogue at its defaults.
  for (const auto& b : bad) {
    fakes.dialogs.clear();
    const QString before = b.table->item(0, b.column)->text();
    type(b.table, 0, b.column, QString::fromLatin1(b.typed));
    EXPECT_EQ(fakes.dialogs.texts(QStringLiteral("message")),
              QStringList{QString::fromLatin1(b.message)});
    EXPECT_EQ(b.table->item(0, b.column)->text(), before);
    EXPECT_EQ(loadCatalogue(), defaultCatalogue());
  }
  // A second 96 board, and the last board cannot go.
  w.btnAddBoard->click();
  fakes.dialogs.clear();
  // The added board row was saved; only the second 96 is refused, so two boards remain.
  type(w.tbBoards, 1, 0, QStringLiteral("96"));
  EXPECT_EQ(fakes.dialogs.texts(QStringLiteral("message")),
            QStringList{QStringLiteral("Boards: the length 96 is listed twice")});
  EXPECT_EQ(loadCatalogue().boards.size(), 2u);
  w.tbBoards->setCurrentCell(1, 0);
  w.btnRemoveBoard->click();
  w.tbBoards->setCurrentCell(0, 0);
  fakes.dialogs.clear();
  // With one board left, removing it is refused with a message and the default boards stay.
  w.btnRemoveBoard->click();
  EXPECT_EQ(fakes.dialogs.texts(QStringLiteral("message")).size(), 1);
  EXPECT_EQ(loadCatalogue().boards, defaultCatalogue().boards);
}

TEST_F(StockPricesWindowTest, ExportAndImportAShopsList) {
  StockCatalogue shop = defaultCatalogue();
  shop.materials.push_back({"1/4 Ply", {{in(60), in(60), 3100}}});
  shop.boards = {{in(96), 725}, {in(120), 899}};
  saveCatalogue(shop);
  const QString path = files.file(QStringLiteral("shop.txt"));
  {
    // With no cut lists, the shopping list only asks for a project to be opened.
    Tfm_StockPrices w({});
    EXPECT_NE(shopping(w).indexOf(QStringLiteral("Open a project")), -1);
    fakes.dialogs.saveAnswers.push_back(path);
    w.btnExport->click();
    // The save dialog's answer is the queued path, and no message means the export went through.
    EXPECT_TRUE(fakes.dialogs.texts(QStringLiteral("message")).isEmpty());
  }
  // Defaults are restored so the import below can be seen to change them.
  saveCatalogue(defaultCatalogue());
  Tfm_StockPrices w({});
  files.write(QStringLiteral("bad.txt"), "Hollowmere stock catalogue\nboard\t96\tcheap\n");
  fakes.dialogs.openAnswers.push_back(files.file(QStringLiteral("bad.txt")));
  w.btnImport->click();
  ASSERT_EQ(fakes.dialogs.texts(QStringLiteral("message")).size(), 1);
  EXPECT_NE(
      fakes.dialogs.texts(QStringLiteral("message"))[0].indexOf(QStringLiteral("line 2: Price")),
      -1);
  EXPECT_EQ(loadCatalogue(), defaultCatalogue());

  fakes.dialogs.openAnswers.push_back(path);
  // No confirm answer is queued, so the question about replacing the catalogue is answered no.
  w.btnImport->click();  // asked, and the answer is no
  EXPECT_EQ(fakes.dialogs.texts(QStringLiteral("confirm")).size(), 1);
  EXPECT_EQ(loadCatalogue(), defaultCatalogue());
  fakes.dialogs.openAnswers.push_back(path);
  fakes.dialogs.confirmAnswers.push_back(true);
  w.btnImport->click();
  // Once confirmed, the stored catalogue, the window's copy and both tables all match the exported
  // list.
  EXPECT_EQ(loadCatalogue(), shop);
  EXPECT_EQ(w.catalogue(), shop);
  EXPECT_EQ(w.tbSheets->rowCount(), 2);
  EXPECT_EQ(w.tbBoards->rowCount(), 2);
}

TEST_F(StockPricesWindowTest, EveryControlIsNamedAndReachedByTab) {
  Tfm_StockPrices w(exampleLists());
  w.show();
  QApplication::setActiveWindow(&w);
  w.tbSheets->setFocus();
  QStringList seen;
  QWidget* at = w.tbSheets;
  // Walks the focus chain at most 12 steps, skipping widgets that take no focus, and stops once it
  // comes back to the sheets table.
  for (int i = 0; i < 12; ++i) {
    // A control is named by its accessible name, or else by its button text.
    const QString name =
        at->accessibleName().isEmpty()
            ? (qobject_cast<QPushButton*>(at) ? qobject_cast<QPushButton*>(at)->text() : QString())
            : at->accessibleName();
    EXPECT_FALSE(name.isEmpty()) << at->objectName().toStdString();
    seen << at->objectName();
    at = at->nextInFocusChain();
    while (at && at->focusPolicy() == Qt::NoFocus) at = at->nextInFocusChain();
    if (!at || at == w.tbSheets) break;
  }
  for (const char* name : {"tbSheets", "btnAddSheet", "tbBoards", "edStudSpacing", "meShopping",
                           "btnImport", "btnExport", "btnClose"}) {
    EXPECT_TRUE(seen.contains(QString::fromLatin1(name))) << name;
  }
  fakes.dialogs.clear();
  w.edStudSpacing->setText(QStringLiteral("1/3"));
  emit w.edStudSpacing->editingFinished();
  EXPECT_EQ(fakes.dialogs.texts(QStringLiteral("message")),
            QStringList{QStringLiteral("Stud spacing: \"1/3\" is not a tape measurement")});
  // A refused stud spacing keeps the stored default of 16.
  EXPECT_EQ(loadStudSpacing(), "16");
  w.edStudSpacing->setText(QStringLiteral("24"));
  emit w.edStudSpacing->editingFinished();
  EXPECT_EQ(loadStudSpacing(), "24");
}

TEST_F(StockPricesWindowTest, AMillimetreProjectShowsAndTakesMillimetres) {
  constexpr LengthUnit kMm = LengthUnit::Millimetres;
  const std::vector<NamedCutList> lists{
      {"Side", {"Sides: ", "12 Birch", {{"4", "150", "188"}}}},
      {"Batten Material", {"Batten Stock:", "18 Oak", {{"1", "43", "2400"}}}},
      {"Batten (Wall)", {"Batten (Wall):", "18 Oak", {{"1", "43", "550.5"}}}},
      {"Batten (Bin)", {"Batten (Bin):", "18 Oak", {{"4", "43", "300"}}}}};
  Tfm_StockPrices w(lists, kMm);
  // The metric sheets and boards when nothing is stored, the unit named in the headings.
  ASSERT_EQ(w.tbSheets->rowCount(), 2);
  EXPECT_EQ(w.tbSheets->item(0, 1)->text(), QStringLiteral("2440"));
  EXPECT_EQ(w.tbSheets->item(1, 2)->text(), QStringLiteral("1250"));
  EXPECT_EQ(w.tbSheets->horizontalHeaderItem(1)->text(), QStringLiteral("Length (mm)"));
  EXPECT_EQ(w.tbBoards->item(0, 0)->text(), QStringLiteral("2400"));
  EXPECT_EQ(w.edStudSpacing->text(), QStringLiteral("400"));

  type(w.tbSheets, 0, 1, QStringLiteral("1525"));
  type(w.tbSheets, 0, 2, QStringLiteral("1525,5"));
  type(w.tbSheets, 0, 3, QStringLiteral("42.50"));
  EXPECT_TRUE(fakes.dialogs.shown.empty());
  EXPECT_EQ(w.tbSheets->item(0, 2)->text(), QStringLiteral("1525.5"));
  // Lengths are saved in tenths of a millimetre, so 1525 becomes 15250 and "1525,5" becomes 15255;
  // the price is 4250 cents.
  EXPECT_EQ(loadCatalogue(kMm).materials[0].sheets[0], (SheetOffer{15250, 15255, 4250}));
  EXPECT_NE(shopping(w).indexOf(QStringLiteral("12 Birch: 1 x 1525 x 1525.5 @ $42.50")), -1)
      << shopping(w).toStdString();
  // 4 x 303 + 553.5 of a 2400 board leaves 634.5.
  EXPECT_NE(shopping(w).indexOf(QStringLiteral("18 Oak board ends 634.5")), -1)
      << shopping(w).toStdString();

  // What is no millimetre length is told and the cell goes back; the stud spacing is saved in
  // millimetres and read by an inch project converted.
  type(w.tbBoards, 0, 0, QStringLiteral("8 ft"));
  EXPECT_EQ(fakes.dialogs.texts(QStringLiteral("message")).size(), 1);
  EXPECT_EQ(w.tbBoards->item(0, 0)->text(), QStringLiteral("2400"));
  w.edStudSpacing->setText(QStringLiteral("600"));
  // Calls the exit handler directly rather than emitting editingFinished.
  w.edStudSpacingExit();
  EXPECT_EQ(loadStudSpacing(kMm), "600");
  // The same stored spacing, read by an inch project, comes out as 23 5/8.
  EXPECT_EQ(loadStudSpacing(), "23 5/8");
}

TEST_F(StockPricesWindowTest, PictureForTheGuide) {
  const QByteArray shot = qgetenv("HOLLOWMERE_SHOT");
  // Runs only when a picture is asked for, and saves it to the path given.
  if (shot.isEmpty()) GTEST_SKIP() << "HOLLOWMERE_SHOT not set";
  // A priced sheet for every other material and two pine sizes, so the picture shows sheets,
  // boards and a total.
  StockCatalogue shop{{{"", {{in(96), in(48), 5500}}},
                       {"1/2 Pine", {{in(60), in(60), 4250}, {in(96), in(48), 6100}}}},
                      {{in(96), 725}, {in(120), 899}}};
  saveCatalogue(shop);
  Tfm_StockPrices picture(exampleLists());
  picture.show();
  // The list is forced before the grab, and events are processed so the window is laid out and
  // painted.
  picture.updateShopping();
  QCoreApplication::processEvents();
  EXPECT_TRUE(picture.grab().save(QString::fromLocal8Bit(shot)));
}

}  // namespace
}  // namespace hm
