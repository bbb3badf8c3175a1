/*
 * Builds the Stock and Prices dialog: a table of sheet offers, a table of board offers, a
 * stud-spacing edit and a read-only shopping list, all over the catalogue held in catalogue_. Each
 * edit takes the same path: fromTables reads both tables back into a fresh catalogue, apply checks
 * it with catalogueFault and saves it, and fill rebuilds both tables from catalogue_ and then
 * schedules the shopping list. The filling_ flag stops the itemChanged signals that fill raises
 * from re-entering cellChanged, and checking_ stops a message box from starting a second check.
 * The shopping list is worked out on a single-shot timer after a pause, and is skipped when
 * shownFor_ shows it already matches the current catalogue and stud spacing.
 */
#include "tfm_stock_prices.h"

#include "measure/tape.h"
#include "parts/entry_checks.h"
#include "platform/errors.h"
#include "platform/guard.h"
#include "platform/services.h"
#include "report/shopping_list.h"
#include "stock/purchase.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace hm {
namespace {

enum SheetColumn { kMaterial, kLength, kWidth, kSheetPrice };
enum BoardColumn { kBoardLength, kBoardPrice };

QString text(const std::string& s) { return QString::fromStdString(s); }

// Gives the locale's decimal point as one byte, for both the cell text and readPrice. A point
// longer than one character, or outside ASCII, falls back to '.', so the single-char replace in
// priceCell stays valid.
char decimalPoint() {
  const QString point = QLocale().decimalPoint();
  return point.size() == 1 && point.at(0).unicode() < 0x80 ? point.at(0).toLatin1() : '.';
}

// A price as the cells show it: the locale's decimal point, no currency sign.
QString priceCell(std::int64_t cents) {
  // The dots of priceText are swapped for the same point that fromTables hands to readPrice, so a
  // price shown in a cell reads back with the separator it was written with.
  std::string t = priceText(cents);
  std::replace(t.begin(), t.end(), '.', decimalPoint());
  return text(t);
}

// A cell without an item reads as an empty string, so the readers get blank text instead of a null
// item.
std::string cellText(const QTableWidget* table, int row, int column) {
  const QTableWidgetItem* item = table->item(row, column);
  return item ? item->text().toStdString() : std::string();
}

// Both tables share this setup: one cell selected at a time, no row numbers, and the last column
// stretched to fill the width. The column count comes from the header list.
QTableWidget* makeTable(QWidget* parent, const char* name, const char* accessible,
                        const QStringList& columns) {
  auto* table = new QTableWidget(0, static_cast<int>(columns.size()), parent);
  table->setObjectName(QString::fromLatin1(name));
  table->setAccessibleName(QString::fromLatin1(accessible));
  table->setHorizontalHeaderLabels(columns);
  table->setSelectionBehavior(QAbstractItemView::SelectItems);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setTabKeyNavigation(false);  // Tab leaves the table; the arrows move inside it
  table->verticalHeader()->setVisible(false);
  table->horizontalHeader()->setStretchLastSection(true);
  return table;
}

}  // namespace

// Without a unit, the dialog works in inches.
Tfm_StockPrices::Tfm_StockPrices(std::vector<NamedCutList> lists, QWidget* parent)
    : Tfm_StockPrices(std::move(lists), LengthUnit::Inches, parent) {}

Tfm_StockPrices::Tfm_StockPrices(std::vector<NamedCutList> lists, LengthUnit unit, QWidget* parent)
    : QDialog(parent), lists_(std::move(lists)), unit_(unit) {
  setObjectName(QStringLiteral("Tfm_StockPrices"));
  setWindowTitle(QStringLiteral("Stock and Prices"));
  // The catalogue is loaded before the tables are built, because the headers, the stud spacing
  // text and every cell depend on unit_.
  catalogue_ = loadCatalogue(unit_);
  // Millimetres are named beside the sizes; inches are what the window has always taken.
  const QString inUnit = unit_ == LengthUnit::Inches
                             ? QString()
                             : QStringLiteral(" (%1)").arg(QLatin1String(unitSymbol(unit_)));

  auto* lbSheets = new QLabel(
      QStringLiteral("&Sheets sold, per material as the cut lists name it (thickness first):"),
      this);
  tbSheets = makeTable(this, "tbSheets", "Sheet sizes and prices",
                       {QStringLiteral("Material"), QStringLiteral("Length") + inUnit,
                        QStringLiteral("Width") + inUnit, QStringLiteral("Price each")});
  tbSheets->setColumnWidth(kMaterial, 220);
  lbSheets->setBuddy(tbSheets);
  btnAddSheet = new QPushButton(QStringLiteral("&Add sheet"), this);
  btnAddSheet->setObjectName(QStringLiteral("btnAddSheet"));
  btnRemoveSheet = new QPushButton(QStringLiteral("Remo&ve sheet"), this);
  btnRemoveSheet->setObjectName(QStringLiteral("btnRemoveSheet"));

  auto* lbBoards = new QLabel(QStringLiteral("B&oards of the batten material:"), this);
  tbBoards = makeTable(this, "tbBoards", "Board lengths and prices",
                       {QStringLiteral("Length") + inUnit, QStringLiteral("Price each")});
  lbBoards->setBuddy(tbBoards);
  btnAddBoard = new QPushButton(QStringLiteral("A&dd board"), this);
  btnAddBoard->setObjectName(QStringLiteral("btnAddBoard"));
  btnRemoveBoard = new QPushButton(QStringLiteral("Re&move board"), this);
  btnRemoveBoard->setObjectName(QStringLiteral("btnRemoveBoard"));

  edStudSpacing = new QLineEdit(text(loadStudSpacing(unit_)), this);
  edStudSpacing->setObjectName(QStringLiteral("edStudSpacing"));
  edStudSpacing->setAccessibleName(QStringLiteral("Stud spacing"));
  edStudSpacing->setMaxLength(20);
  edStudSpacing->setFixedWidth(80);
  auto* lbStuds = new QLabel(QStringLiteral("S&tud spacing") + inUnit + QLatin1Char(':'), this);
  lbStuds->setBuddy(edStudSpacing);
  auto* lbStudsNote = new QLabel(
      QStringLiteral("joints of wall battens longer than a board go over studs this far apart, "
                     "from the wall's left end"),
      this);
  lbStudsNote->setWordWrap(true);

  const QLocale locale;
  // The example price of 4250 cents goes through priceCell, so the hint shows the same decimal
  // point the cells expect.
  lbCurrency = new QLabel(QStringLiteral("Prices in %1 (%2), e.g. %3; leave a price blank when "
                                         "you do not know it.")
                              .arg(locale.currencySymbol(QLocale::CurrencyDisplayName),
                                   locale.currencySymbol(QLocale::CurrencySymbol), priceCell(4250)),
                          this);
  lbCurrency->setObjectName(QStringLiteral("lbCurrency"));
  lbCurrency->setWordWrap(true);

  auto* lbShopping = new QLabel(QStringLiteral("S&hopping list:"), this);
  meShopping = new QPlainTextEdit(this);
  meShopping->setObjectName(QStringLiteral("meShopping"));
  meShopping->setAccessibleName(QStringLiteral("Shopping list"));
  meShopping->setReadOnly(true);
  meShopping->setTabChangesFocus(true);
  lbShopping->setBuddy(meShopping);

  btnImport = new QPushButton(QStringLiteral("&Import..."), this);
  btnImport->setObjectName(QStringLiteral("btnImport"));
  btnExport = new QPushButton(QStringLiteral("E&xport..."), this);
  btnExport->setObjectName(QStringLiteral("btnExport"));
  btnClose = new QPushButton(QStringLiteral("Close"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));

  auto* sheetButtons = new QHBoxLayout;
  sheetButtons->addWidget(btnAddSheet);
  sheetButtons->addWidget(btnRemoveSheet);
  sheetButtons->addStretch();
  auto* boardButtons = new QHBoxLayout;
  boardButtons->addWidget(btnAddBoard);
  boardButtons->addWidget(btnRemoveBoard);
  boardButtons->addStretch();
  auto* studs = new QHBoxLayout;
  studs->addWidget(lbStuds);
  studs->addWidget(edStudSpacing);
  studs->addWidget(lbStudsNote, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnImport);
  buttons->addWidget(btnExport);
  buttons->addStretch();
  buttons->addWidget(btnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lbCurrency);
  layout->addWidget(lbSheets);
  layout->addWidget(tbSheets, 3);
  layout->addLayout(sheetButtons);
  layout->addWidget(lbBoards);
  layout->addWidget(tbBoards, 2);
  layout->addLayout(boardButtons);
  layout->addLayout(studs);
  layout->addWidget(lbShopping);
  layout->addWidget(meShopping, 3);
  layout->addLayout(buttons);
  resize(720, 720);

  // Tab runs down the window in layout order. Tab navigation is off inside the tables, so each
  // table is a single Tab stop.
  setTabOrder(tbSheets, btnAddSheet);
  setTabOrder(btnAddSheet, btnRemoveSheet);
  setTabOrder(btnRemoveSheet, tbBoards);
  setTabOrder(tbBoards, btnAddBoard);
  setTabOrder(btnAddBoard, btnRemoveBoard);
  setTabOrder(btnRemoveBoard, edStudSpacing);
  setTabOrder(edStudSpacing, meShopping);
  setTabOrder(meShopping, btnImport);
  setTabOrder(btnImport, btnExport);
  setTabOrder(btnExport, btnClose);

  // Both tables send their edits to cellChanged, which works out which table changed from the item
  // itself.
  for (QTableWidget* table : {tbSheets, tbBoards}) {
    connect(table, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem* item) { guarded([&] { cellChanged(item); }); });
  }
  // Connects a button to a member handler. The pointer to member is captured by value, so each
  // lambda calls its own handler.
  auto click = [this](QPushButton* button, void (Tfm_StockPrices::*handler)()) {
    connect(button, &QPushButton::clicked, this,
            [this, handler] { guarded([&] { (this->*handler)(); }); });
  };
  click(btnAddSheet, &Tfm_StockPrices::btnAddSheetClick);
  click(btnRemoveSheet, &Tfm_StockPrices::btnRemoveSheetClick);
  click(btnAddBoard, &Tfm_StockPrices::btnAddBoardClick);
  click(btnRemoveBoard, &Tfm_StockPrices::btnRemoveBoardClick);
  click(btnImport, &Tfm_StockPrices::btnImportClick);
  click(btnExport, &Tfm_StockPrices::btnExportClick);
  connect(edStudSpacing, &QLineEdit::editingFinished, this,
          [this] { guarded([this] { edStudSpacingExit(); }); });
  // Close accepts the dialog at once. Every entry has already been saved as it was made.
  connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
  // Single-shot: each start restarts the kShoppingPauseMs count, so only the last of a run of
  // edits leads to showShopping.
  shoppingTimer_ = new QTimer(this);
  shoppingTimer_->setSingleShot(true);
  shoppingTimer_->setInterval(kShoppingPauseMs);
  connect(shoppingTimer_, &QTimer::timeout, this, [this] { guarded([this] { showShopping(); }); });
  // With cut lists, this placeholder stands until the timer fires. Without them, the
  // scheduleShopping call inside fill writes the note at once.
  if (!lists_.empty()) meShopping->setPlainText(QStringLiteral("Working out the shopping list..."));
  guarded([this] { fill(); });
}

Tfm_StockPrices::~Tfm_StockPrices() {
  // Hiding the dialog on its way out takes the focus from an edit, which would finish its entry
  // on a window that is half gone: its controls stop talking to it first.
  for (QObject* child : findChildren<QObject*>()) child->disconnect(this);
}

// Rebuilds both tables from catalogue_ in catalogue order: materials in turn, each followed by its
// sheets, then the boards. filling_ stays true for the whole rebuild, because every setItem raises
// itemChanged. QScopedValueRollback restores the flag on return. setRowCount(0) deletes every old
// item.
void Tfm_StockPrices::fill() {
  const QScopedValueRollback<bool> busy(filling_, true);
  tbSheets->setRowCount(0);
  for (const MaterialOffers& m : catalogue_.materials) {
    for (const SheetOffer& s : m.sheets) {
      const int row = tbSheets->rowCount();
      tbSheets->insertRow(row);
      // The unnamed material, the entry for every material not listed, shows as kEveryOther.
      // fromTables maps that text back to an empty name.
      tbSheets->setItem(row, kMaterial,
                        new QTableWidgetItem(m.material.empty() ? QString::fromLatin1(kEveryOther)
                                                                : text(m.material)));
      tbSheets->setItem(row, kLength, new QTableWidgetItem(text(stockText(s.length, unit_))));
      tbSheets->setItem(row, kWidth, new QTableWidgetItem(text(stockText(s.width, unit_))));
      tbSheets->setItem(row, kSheetPrice, new QTableWidgetItem(priceCell(s.price)));
    }
  }
  tbBoards->setRowCount(0);
  for (const BoardOffer& b : catalogue_.boards) {
    const int row = tbBoards->rowCount();
    tbBoards->insertRow(row);
    tbBoards->setItem(row, kBoardLength, new QTableWidgetItem(text(stockText(b.length, unit_))));
    tbBoards->setItem(row, kBoardPrice, new QTableWidgetItem(priceCell(b.price)));
  }
  scheduleShopping();
}

bool Tfm_StockPrices::shoppingPending() const { return shoppingTimer_->isActive(); }

// Cuts short only a timer that is running. With none running, the list on show is already current
// and nothing is recomputed.
void Tfm_StockPrices::updateShopping() {
  if (!shoppingPending()) return;
  shoppingTimer_->stop();
  showShopping();
}

void Tfm_StockPrices::scheduleShopping() {
  if (lists_.empty()) {
    showShopping();  // a note, at once
    return;
  }
  // Compares against shownFor_. For example, a price changed and then changed back leaves
  // catalogue_ equal to what was shown, so the running timer stops and nothing is recomputed.
  if (shownFor_ && shownFor_->first == catalogue_ && shownFor_->second == loadStudSpacing(unit_)) {
    shoppingTimer_->stop();  // a change undone, or an entry refused: the list on show holds
    return;
  }
  shoppingTimer_->start();  // from the start again: the pause is counted from the last entry
}

void Tfm_StockPrices::showShopping() {
  if (lists_.empty()) {
    meShopping->setPlainText(
        QStringLiteral("Open a project's cut lists (Stock > Stock and Prices... in the cut-list "
                       "window) to see what it needs."));
    return;
  }
  // Kerf, trim, grain rules and stud spacing are read from the saved settings on every run, not
  // kept in the dialog.
  const SheetStock stock = savedSheetStock(unit_);
  const SawSettings saw{stock.kerf, stock.trim, true};
  const std::string studText = loadStudSpacing(unit_);
  // shownFor_ is set before the purchase is planned. A run that ends in the error note therefore
  // also counts as shown for this catalogue and spacing.
  shownFor_.emplace(catalogue_, studText);
  const std::int64_t studs = readSize("Stud spacing", studText, unit_).value;
  QStringList lines;
  try {
    const Purchase purchase = planPurchase(lists_, catalogue_, saw, loadGrainRules(), studs, unit_);
    for (const std::string& line : shoppingListLines(purchase, localeMoney(QLocale()))) {
      lines << text(line);
    }
  } catch (const HandlerError&) {
    lines << QStringLiteral("Calculate the cut lists first: a size in them is not a number.");
  }
  meShopping->setPlainText(lines.join(QLatin1Char('\n')));
}

// Reads every row back into a new catalogue in the dialog's unit. Rows with the same material text
// are gathered under one MaterialOffers, in order of first appearance. The first fault is kept,
// checked in row order and within a row as length, width, price. It stops the loop after that row,
// though that row's values are still pushed. Only when no cell is faulty does catalogueFault check
// the whole result.
StockCatalogue Tfm_StockPrices::fromTables(std::string& fault) const {
  StockCatalogue next;
  next.unit = unit_;
  const char point = decimalPoint();
  for (int row = 0; row < tbSheets->rowCount() && fault.empty(); ++row) {
    std::string material(trimBlanks(cellText(tbSheets, row, kMaterial)));
    // The kEveryOther text maps back to the empty name that fill shows it for.
    if (material == kEveryOther) material.clear();
    const SizeRead length = readSize("Sheet length", cellText(tbSheets, row, kLength), unit_);
    const SizeRead width = readSize("Sheet width", cellText(tbSheets, row, kWidth), unit_);
    const PriceRead price = readPrice("Price", cellText(tbSheets, row, kSheetPrice), point);
    for (const std::string* f : {&length.fault, &width.fault, &price.fault}) {
      if (fault.empty() && !f->empty()) fault = *f;
    }
    auto m = std::find_if(next.materials.begin(), next.materials.end(),
                          [&](const MaterialOffers& o) { return o.material == material; });
    if (m == next.materials.end()) {
      next.materials.push_back({material, {}});
      m = next.materials.end() - 1;
    }
    m->sheets.push_back({length.value, width.value, price.cents});
  }
  for (int row = 0; row < tbBoards->rowCount() && fault.empty(); ++row) {
    const SizeRead length = readSize("Board length", cellText(tbBoards, row, kBoardLength), unit_);
    const PriceRead price = readPrice("Price", cellText(tbBoards, row, kBoardPrice), point);
    for (const std::string* f : {&length.fault, &price.fault}) {
      if (fault.empty() && !f->empty()) fault = *f;
    }
    next.boards.push_back({length.value, price.cents});
  }
  if (fault.empty()) fault = catalogueFault(next);
  return next;
}

// Checks again here because import and the add buttons hand over catalogues that never went
// through fromTables. fill runs on both paths, so on a fault the old catalogue goes back on show.
bool Tfm_StockPrices::apply(const StockCatalogue& next) {
  if (const std::string fault = catalogueFault(next); !fault.empty()) {
    services().dialogs->message(text(fault));
    fill();
    return false;
  }
  saveCatalogue(next);
  catalogue_ = next;
  fill();
  return true;
}

void Tfm_StockPrices::cellChanged(QTableWidgetItem* item) {
  // filling_ drops the signals raised by fill's own setItem calls. checking_ drops those raised
  // while a message box is up or while apply refills the tables.
  if (filling_ || checking_ || !item) return;
  const QScopedValueRollback<bool> busy(checking_, true);
  QTableWidget* table = item->tableWidget();
  // Row and column are copied before fill runs, because fill deletes every item, this one
  // included.
  const int row = item->row();
  const int column = item->column();
  std::string fault;
  const StockCatalogue next = fromTables(fault);
  if (!fault.empty()) {
    services().dialogs->message(text(fault));
    fill();  // the cell shows what it held before
    // The row is clamped to the last row in case the refilled table is shorter.
    table->setCurrentCell(std::min(row, table->rowCount() - 1), column);
    table->setFocus(Qt::OtherFocusReason);
    return;
  }
  // apply refills the tables even on success, so the edited cell now shows its value in normal
  // form, e.g. the price as priceCell writes it.
  apply(next);
  table->setCurrentCell(std::min(row, table->rowCount() - 1), column);
}

// Picks a name for the new material: the first list detail, in list order, that no offer has yet,
// skipping blanks, N/A and lists whose name starts with Batten. Failing that, it uses the first
// free name of New material, New material 2 and so on. The new material gets the first sheet of
// the default catalogue as its one size.
void Tfm_StockPrices::btnAddSheetClick() {
  StockCatalogue next = catalogue_;
  // A material of the project's lists that has no sheets of its own yet, else a new name.
  std::string material;
  for (const auto& [name, list] : lists_) {
    const std::string m(trimBlanks(list.detail));
    // rfind with position 0 is a prefix test: it matches only names that begin with Batten.
    if (m.empty() || m == "N/A" || m == "N/a" || name.rfind("Batten", 0) == 0) continue;
    if (std::none_of(next.materials.begin(), next.materials.end(),
                     [&](const MaterialOffers& o) { return o.material == m; })) {
      material = m;
      break;
    }
  }
  // Only a finite number of names are taken, so this loop always reaches a free candidate.
  for (int n = 1; material.empty(); ++n) {
    const std::string candidate = n == 1 ? "New material" : "New material " + std::to_string(n);
    if (std::none_of(next.materials.begin(), next.materials.end(),
                     [&](const MaterialOffers& o) { return o.material == candidate; })) {
      material = candidate;
    }
  }
  // Relies on the default catalogue holding at least one material that has at least one sheet.
  next.materials.push_back({material, {defaultCatalogue(unit_).materials[0].sheets[0]}});
  // Focus moves only if the add was saved. The last row belongs to the new material, because it
  // was pushed last and fill writes materials in catalogue order.
  if (apply(next)) {
    tbSheets->setCurrentCell(tbSheets->rowCount() - 1, kMaterial);
    tbSheets->setFocus(Qt::OtherFocusReason);
  }
}

void Tfm_StockPrices::btnRemoveSheetClick() {
  const int row = tbSheets->currentRow();
  if (row < 0) {
    services().dialogs->message(QStringLiteral("Choose the sheet to remove in the list first."));
    return;
  }
  // Refuses to remove the last size of the unnamed material. All three must hold: the row reads as
  // kEveryOther, sheetsFor reports one size for the empty name, and an empty-named entry exists.
  if (trimBlanks(cellText(tbSheets, row, kMaterial)) == kEveryOther &&
      sheetsFor(catalogue_, "").size() == 1 &&
      std::any_of(catalogue_.materials.begin(), catalogue_.materials.end(),
                  [](const MaterialOffers& m) { return m.material.empty(); })) {
    services().dialogs->message(
        QStringLiteral("Every other material needs at least one sheet size; change it instead."));
    return;
  }
  std::string fault;
  // The row comes out of the table first and the catalogue is read back from what is left, so a
  // removal passes the same checks as an edit. On a fault, fill brings the row back.
  tbSheets->removeRow(row);
  const StockCatalogue next = fromTables(fault);
  if (!fault.empty()) {
    services().dialogs->message(text(fault));
    fill();
    return;
  }
  apply(next);
}

// The new board is made longer than every existing one, so it cannot repeat a listed length, and
// it starts with kNoPrice. With no boards, longest stays 0 and the new length is just the step.
void Tfm_StockPrices::btnAddBoardClick() {
  StockCatalogue next = catalogue_;
  std::int64_t longest = 0;
  for (const BoardOffer& b : next.boards) longest = std::max(longest, b.length);
  // Two feet, or 600 mm, longer than the longest.
  next.boards.push_back({longest + (unit_ == LengthUnit::Inches ? 24 * 64 : 600 * 10), kNoPrice});
  if (apply(next)) {
    tbBoards->setCurrentCell(tbBoards->rowCount() - 1, kBoardLength);
    tbBoards->setFocus(Qt::OtherFocusReason);
  }
}

void Tfm_StockPrices::btnRemoveBoardClick() {
  const int row = tbBoards->currentRow();
  if (row < 0) {
    services().dialogs->message(QStringLiteral("Choose the board to remove in the list first."));
    return;
  }
  // The boards table always keeps at least one row.
  if (tbBoards->rowCount() == 1) {
    services().dialogs->message(
        QStringLiteral("Keep at least one board length; change it instead."));
    return;
  }
  StockCatalogue next = catalogue_;
  // The table row indexes catalogue_.boards directly, since fill writes boards in catalogue order.
  // The index is clamped to the last board.
  next.boards.erase(next.boards.begin() +
                    std::min<int>(row, static_cast<int>(next.boards.size()) - 1));
  apply(next);
}

// A read fault changes nothing. A file equal to the current catalogue is dropped without asking.
// Any other file is confirmed by the user before apply saves it over the current catalogue.
void Tfm_StockPrices::btnImportClick() {
  const auto path =
      services().dialogs->openFile(QStringLiteral("Import a stock catalogue"), QDir::homePath(),
                                   QStringLiteral("Stock catalogues (*.txt);;All files (*)"));
  if (!path) return;
  // QFile::encodeName turns the path into the file system's 8-bit form for the std::string API.
  const CatalogueRead read = importCatalogue(QFile::encodeName(*path).toStdString(), unit_);
  if (!read.fault.empty()) {
    services().dialogs->message(text(read.fault) + QStringLiteral("\n\nNothing was changed."));
    return;
  }
  if (read.catalogue == catalogue_) return;
  // The sheets, boards and prices on show give way to the file's: asked first.
  if (!services().dialogs->confirm(
          QStringLiteral("Replace the sheets, boards and prices on show with those of %1?")
              .arg(*path),
          true)) {
    return;
  }
  apply(read.catalogue);
}

// Writes catalogue_, the last saved catalogue, not the raw table text. A message returned by
// exportCatalogue is shown to the user.
void Tfm_StockPrices::btnExportClick() {
  const auto path = services().dialogs->saveFile(
      QStringLiteral("Export the stock catalogue"),
      QDir(QDir::homePath()).filePath(QStringLiteral("Stock and Prices.txt")),
      QStringLiteral("Stock catalogues (*.txt)"));
  if (!path) return;
  if (const auto failed = exportCatalogue(QFile::encodeName(*path).toStdString(), catalogue_)) {
    services().dialogs->message(text(*failed));
  }
}

void Tfm_StockPrices::edStudSpacingExit() {
  if (checking_) return;  // the message box taking the focus leaves the edit once more
  const QScopedValueRollback<bool> busy(checking_, true);
  const std::string typed = edStudSpacing->text().toStdString();
  const SizeRead read = readSize("Stud spacing", typed, unit_);
  if (!read.fault.empty()) {
    services().dialogs->message(text(read.fault));
    edStudSpacing->setFocus(Qt::OtherFocusReason);
    return;
  }
  // Inch text is reformatted by editTapeText from what was typed. Millimetre text is rebuilt with
  // stepsText from the steps readSize returned.
  const std::string normal = unit_ == LengthUnit::Inches ? editTapeText(trimBlanks(typed)).text
                                                         : stepsText(read.value, unit_);
  edStudSpacing->setText(text(normal));
  // A value that is unchanged after normalising saves nothing and leaves the shopping list alone.
  if (normal == loadStudSpacing(unit_)) return;
  saveStudSpacing(normal, unit_);
  scheduleShopping();
}

}  // namespace hm
