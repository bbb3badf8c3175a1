#pragma once

#include "stock/catalogue.h"
#include "stock/stock_sheets.h"

#include <QDialog>

#include <optional>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QTimer;

namespace hm {

// "Stock and Prices": the sheet sizes sold for each material and the board lengths of the batten
// material, with their prices, as the user keeps them in the settings store; import and export
// of the list as a file; and, when opened from a project's cut lists, its shopping list.
class Tfm_StockPrices : public QDialog {
  Q_OBJECT

 public:
  // `lists`: the cut lists of the open project (none from the project window).
  explicit Tfm_StockPrices(std::vector<NamedCutList> lists, QWidget* parent = nullptr);
  // For a project of `unit`: sizes are shown and typed in it.
  Tfm_StockPrices(std::vector<NamedCutList> lists, LengthUnit unit, QWidget* parent = nullptr);
  ~Tfm_StockPrices() override;

  // A cell edited: a bad size or price, or a size listed twice, is told and the cell goes back
  // to what it was; a good entry is written in its normal form and saved.
  void cellChanged(QTableWidgetItem* item);
  void btnAddSheetClick();
  void btnRemoveSheetClick();
  void btnAddBoardClick();
  void btnRemoveBoardClick();
  void btnImportClick();
  void btnExportClick();
  void edStudSpacingExit();

  const StockCatalogue& catalogue() const { return catalogue_; }

  // Working the shopping list out takes longer than a frame on a large wall, so it is done once
  // the editing pauses this long, and only when an entry changed what it depends on.
  static constexpr int kShoppingPauseMs = 400;
  bool shoppingPending() const;
  // Works out a pending shopping list now.
  void updateShopping();

  QTableWidget* tbSheets = nullptr;
  QTableWidget* tbBoards = nullptr;
  QPushButton* btnAddSheet = nullptr;
  QPushButton* btnRemoveSheet = nullptr;
  QPushButton* btnAddBoard = nullptr;
  QPushButton* btnRemoveBoard = nullptr;
  QLineEdit* edStudSpacing = nullptr;
  QLabel* lbCurrency = nullptr;
  QPlainTextEdit* meShopping = nullptr;
  QPushButton* btnImport = nullptr;
  QPushButton* btnExport = nullptr;
  QPushButton* btnClose = nullptr;

  // How the entry for every material not listed reads in the table.
  static constexpr const char* kEveryOther = "(every other material)";

 private:
  void fill();
  void showShopping();
  // After a change: the shopping list is worked out once the editing pauses, unless it is
  // already of this catalogue and stud spacing.
  void scheduleShopping();
  // Saves and shows `next` when it is a sound catalogue; otherwise tells why and shows the
  // catalogue as it was. True when saved.
  bool apply(const StockCatalogue& next);
  StockCatalogue fromTables(std::string& fault) const;

  std::vector<NamedCutList> lists_;
  LengthUnit unit_ = LengthUnit::Inches;
  StockCatalogue catalogue_;
  QTimer* shoppingTimer_ = nullptr;
  // What the shopping list on show was worked out from.
  std::optional<std::pair<StockCatalogue, std::string>> shownFor_;
  bool filling_ = false;
  bool checking_ = false;
};

}  // namespace hm
