#pragma once

#include "stock/stock_sheets.h"

#include <QDialog>
#include <QWidget>

#include <array>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace hm {

// Draws every sheet of every material, each with the list of what it holds.
class SheetCanvas : public QWidget {
  Q_OBJECT

 public:
  explicit SheetCanvas(QWidget* parent = nullptr);
  void setSheets(const std::vector<MaterialSheets>* sheets, const SheetStock& stock);
  QSize sizeHint() const override;
  int heightForWidth(int width) const override;
  bool hasHeightForWidth() const override { return true; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Paints (when `painter` is given) and returns the height used at `width`.
  int layOut(QPainter* painter, int width) const;

  const std::vector<MaterialSheets>* sheets_ = nullptr;
  SheetStock stock_;
};

// "Sheet Layouts": the bin parts of the cut lists on the sheets the purchase buys (the sizes of
// Stock and Prices, each material on its own), drawn to scale, with the saw's settings (kerf,
// trim, the grain of each kind of part) that the user keeps in the settings store.
class Tfm_SheetLayouts : public QDialog {
  Q_OBJECT

 public:
  // `lists`: the cut lists of the project; parts other than the bins' are not laid out here.
  explicit Tfm_SheetLayouts(std::vector<NamedCutList> lists, QWidget* parent = nullptr);
  // For a project of `unit`: the lists' sizes and the settings are in it.
  Tfm_SheetLayouts(std::vector<NamedCutList> lists, LengthUnit unit, QWidget* parent = nullptr);

  // Leaving a setting's edit: a measurement that is not usable is told and stays in the edit
  // with the focus on it; a good one is written in its normal form, saved and laid out.
  void settingExit(QLineEdit* edit);
  // A grain switch ticked or cleared: saved and laid out again.
  void cbGrainClick(std::size_t kind);
  // Opens Stock and Prices, where the sheet sizes are kept; laid out again once it closes.
  void btnStockPricesClick();

  const std::vector<MaterialSheets>& layouts() const { return layouts_; }
  const SheetSettings& settings() const { return settings_; }
  const GrainRules& grain() const { return grain_; }

  QLabel* lbSheetSizes = nullptr;
  QPushButton* btnStockPrices = nullptr;
  QLineEdit* edKerf = nullptr;
  QLineEdit* edTrim = nullptr;
  // Per kind of part (Sides, Fronts, Backs, Bases, Dividers): ticked, it keeps its grain.
  std::array<QCheckBox*, kGrainKinds.size()> cbGrain{};
  QLabel* lbSummary = nullptr;
  QScrollArea* sbSheets = nullptr;
  SheetCanvas* pbSheets = nullptr;
  QPushButton* btnClose = nullptr;

 private:
  void relayout();

  std::vector<NamedCutList> lists_;
  LengthUnit unit_ = LengthUnit::Inches;
  SheetSettings settings_;
  GrainRules grain_;
  std::vector<MaterialSheets> layouts_;
  bool checking_ = false;
};

}  // namespace hm
