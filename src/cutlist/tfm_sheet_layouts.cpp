/*
 * Lays out bin part lists on stock sheets the way the purchase buys them, and draws each sheet
 * with its parts, numbered cuts and offcuts. Tfm_SheetLayouts loads the kerf and trim settings and
 * the grain rules. Each accepted change is saved and followed by relayout, which plans the
 * purchase again and passes the resulting sheets to SheetCanvas. The canvas keeps only a pointer
 * to the dialog's layouts_, so that vector must outlive any painting. One routine, layOut, both
 * measures and paints: with no painter it only returns the height, so size hints and minimum
 * height always match what gets drawn.
 */
#include "tfm_sheet_layouts.h"

#include "measure/tape.h"
#include "platform/guard.h"
#include "platform/services.h"
#include "report/sheet_drawing.h"
#include "stock/purchase.h"
#include "tfm_stock_prices.h"
#include "windows/window_common.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace hm {
namespace {

// kMargin is the outer margin and the gap between blocks; kLine is the least height given to one
// line of text.
constexpr int kMargin = 10;
constexpr int kLine = 18;

QString text(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

SheetCanvas::SheetCanvas(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("pbSheets"));
  setAccessibleName(QStringLiteral("Sheet diagrams"));
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  p.setColor(QPalette::WindowText, Qt::black);
  setPalette(p);
}

// The vector is held by pointer, so the caller must keep it alive while the canvas can paint. The
// minimum height is measured at a width of at least 400, so a canvas not yet sized is not measured
// as if narrow.
void SheetCanvas::setSheets(const std::vector<MaterialSheets>* sheets, const SheetStock& stock) {
  sheets_ = sheets;
  stock_ = stock;
  setMinimumHeight(layOut(nullptr, std::max(width(), 400)));
  updateGeometry();
  update();
}

QSize SheetCanvas::sizeHint() const { return {700, layOut(nullptr, 700)}; }

// Height depends on width because text wraps and the drawing scales with width; the constructor's
// height-for-width policy makes layouts ask for this.
int SheetCanvas::heightForWidth(int width) const { return layOut(nullptr, width); }

// Keeps the scroll area's content tall enough for everything drawn at the new width.
void SheetCanvas::resizeEvent(QResizeEvent*) { setMinimumHeight(layOut(nullptr, width())); }

void SheetCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  layOut(&painter, width());
}

// Returns the y reached after the last block, which is the total height needed; with no sheets or
// a non-positive stock size that is just kMargin.
int SheetCanvas::layOut(QPainter* painter, int width) const {
  int y = kMargin;
  if (!sheets_ || stock_.length <= 0 || stock_.width <= 0) return y;
  // The drawing takes two thirds of the width, the list of its parts the rest. Labels stay at
  // 9 pixels or more; a part too small for its identifier gets it under the sheet.
  const DiagramStyle style{9, 12};
  // At width 700: (700 - 30) * 2 / 3 = 446, so the list starts at 10 + 446 + 10 = 466; below a
  // width of about 330 the drawing stays at 200.
  const int drawWidth = std::max(200, (width - 3 * kMargin) * 2 / 3);
  const int listLeft = kMargin + drawWidth + kMargin;
  QFont bold = font();
  bold.setBold(true);
  // A line of text, wrapped between words into the room from `x` to the right margin.
  auto line = [&](int x, const QString& s, const QFont& f, const QColor& colour = Qt::black) {
    // The tall 10000 bound only lets boundingRect report the wrapped height; the room is at least
    // 40 wide even when x is near the right edge.
    const QRect room(x, y, std::max(40, width - x - kMargin), 10000);
    const QRect need = QFontMetrics(f).boundingRect(room, Qt::TextWordWrap, s);
    const int h = std::max(kLine, need.height() + 2);
    if (painter) {
      painter->setFont(f);
      painter->setPen(colour);
      painter->drawText(QRect(x, y, room.width(), h),
                        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, s);
    }
    // Every line advances y whether or not it is painted, which keeps measuring and painting in
    // step.
    y += h;
  };
  for (const MaterialSheets& m : *sheets_) {
    line(kMargin,
         text(sheetHeading(m, stock_)) + QStringLiteral(", ") + text(materialUseText(m, stock_)) +
             QStringLiteral(" used"),
         bold);
    for (const std::string& tooLarge : tooLargeLines(m)) {
      line(kMargin, QStringLiteral("Too large for the sheet: ") + text(tooLarge), bold,
           QColor(0xA0, 0x10, 0x10));
    }
    // Each sheet has a heading, its drawing on the left and its parts, cuts and offcuts on the
    // right; y then resumes below whichever column ends lower.
    for (std::size_t s = 0; s < m.plan.sheets.size(); ++s) {
      y += kMargin / 2;
      line(kMargin,
           QStringLiteral("Sheet %1 of %2").arg(s + 1).arg(m.plan.sheets.size()) +
               (sheetSizeText(m, s).empty() ? QString()
                                            : QStringLiteral(", ") + text(sheetSizeText(m, s))) +
               QStringLiteral(" \u2013 ") + text(sheetUseText(m, s, stock_)) +
               QStringLiteral(" used"),
           bold);
      const int top = y;
      const int drawHeight =
          static_cast<int>(std::ceil(sheetDiagramHeight(m, s, stock_, drawWidth, style)));
      const std::vector<SheetCut> cuts = sheetCuts(m, s, stock_);
      if (painter) {
        std::vector<DiagramMark> marks;
        // Each cut becomes a mark labelled with its 1-based index in cuts, the same order cutSteps
        // receives.
        for (std::size_t i = 0; i < cuts.size(); ++i) {
          marks.push_back({cuts[i].x1, cuts[i].y1, cuts[i].x2, cuts[i].y2, std::to_string(i + 1)});
        }
        painter->setFont(font());
        drawSheet(*painter, m, s, stock_, QRectF(kMargin, top, drawWidth, drawHeight), style,
                  marks);
      }
      for (const std::string& part : sheetPartLines(m, s)) line(listLeft, text(part), font());
      // The cut sequence, numbered as on the drawing, and what is left worth keeping.
      y += kLine / 2;
      for (const CutStep& step : cutSteps(cuts, m.unit)) line(listLeft, text(step.line()), font());
      line(listLeft, text(offcutsLine(sheetOffcuts(m, s, stock_), m.unit)), font());
      // For example, top 100, drawHeight 300 and a list ending at 250 give y = max(250, 400) + 10
      // = 410.
      y = std::max(y, top + drawHeight) + kMargin;
    }
    y += kMargin;
  }
  return y;
}

// Delegates with inches as the unit.
Tfm_SheetLayouts::Tfm_SheetLayouts(std::vector<NamedCutList> lists, QWidget* parent)
    : Tfm_SheetLayouts(std::move(lists), LengthUnit::Inches, parent) {}

Tfm_SheetLayouts::Tfm_SheetLayouts(std::vector<NamedCutList> lists, LengthUnit unit,
                                   QWidget* parent)
    : QDialog(parent), lists_(std::move(lists)), unit_(unit) {
  setObjectName(QStringLiteral("Tfm_SheetLayouts"));
  setWindowTitle(QStringLiteral("Sheet Layouts"));
  // Settings are stored per unit, so millimetre and inch values are never mixed.
  settings_ = loadSheetSettings(unit_);
  // Settings damaged outside the program give way to the usual sheet; the user sees which.
  if (!sheetSettingsFault(settings_).empty()) settings_ = defaultSheetSettings(unit_);

  auto edit = [this](const char* name, const char* label, const std::string& value) {
    auto* e = new QLineEdit(text(value), this);
    e->setObjectName(QString::fromLatin1(name));
    e->setAccessibleName(QString::fromLatin1(label));
    e->setMaxLength(20);
    e->setFixedWidth(80);
    // editingFinished fires on Enter and on losing the focus, so settingExit can be reached twice
    // for one entry; its checking_ guard absorbs the second call.
    connect(e, &QLineEdit::editingFinished, this, [this, e] { guarded([&] { settingExit(e); }); });
    return e;
  };
  edKerf = edit("edKerf", kKerfLabel, settings_.kerf);
  edTrim = edit("edTrim", kTrimLabel, settings_.trim);
  grain_ = loadGrainRules();
  // The single turning switch of earlier versions is now the grain of each kind (loadGrainRules
  // reads it); parts turn wherever their kind allows.
  settings_.rotate = true;
  static constexpr std::array<const char*, kGrainKinds.size()> kGrainCaptions = {
      "&Sides", "F&ronts", "&Backs", "B&ases", "&Dividers"};
  auto* grainBox = new QGroupBox(QStringLiteral("Keep the grain along the sheet"), this);
  grainBox->setObjectName(QStringLiteral("gbGrain"));
  // Three switches to a line, so that the window fits a small or magnified screen.
  auto* grainRow = new QGridLayout(grainBox);
  constexpr int kGrainColumns = 3;
  for (std::size_t k = 0; k < kGrainKinds.size(); ++k) {
    auto* box = new QCheckBox(QString::fromLatin1(kGrainCaptions[k]), grainBox);
    box->setObjectName(QStringLiteral("cbGrain") + QString::fromLatin1(kGrainKinds[k]));
    box->setAccessibleName(QString::fromLatin1(kGrainKinds[k]) +
                           QStringLiteral("s keep their grain"));
    box->setChecked(grain_.keep[k]);
    connect(box, &QCheckBox::toggled, this, [this, k] { guarded([this, k] { cbGrainClick(k); }); });
    const int at = static_cast<int>(k);
    // Row is k / 3 and column is k % 3; the fourth kind (k = 3) goes to row 1, column 0.
    grainRow->addWidget(box, at / kGrainColumns, at % kGrainColumns);
    cbGrain[k] = box;
  }
  // The empty stretch column keeps the switches packed to the left.
  grainRow->setColumnStretch(kGrainColumns, 1);

  // The sheet sizes are those bought, kept in one place only: Stock and Prices. The saw's kerf
  // and the trim follow.
  lbSheetSizes = new QLabel(
      QStringLiteral("Sheet sizes: as bought, from the sizes in Stock and Prices"), this);
  lbSheetSizes->setObjectName(QStringLiteral("lbSheetSizes"));
  lbSheetSizes->setWordWrap(true);
  btnStockPrices = new QPushButton(QStringLiteral("Stock and &Prices..."), this);
  btnStockPrices->setObjectName(QStringLiteral("btnStockPrices"));
  btnStockPrices->setAccessibleDescription(lbSheetSizes->text());
  connect(btnStockPrices, &QPushButton::clicked, this,
          [this] { guarded([this] { btnStockPricesClick(); }); });
  auto* sizesRow = new QHBoxLayout;
  sizesRow->addWidget(lbSheetSizes, 1);
  sizesRow->addWidget(btnStockPrices);
  auto* sawRow = new QHBoxLayout;
  for (const auto& [label, e] : {std::pair{"&Kerf:", edKerf}, std::pair{"&Trim:", edTrim}}) {
    // Millimetres are named beside the fields; inches are what the window has always taken.
    QString caption = QString::fromLatin1(label);
    if (unit_ != LengthUnit::Inches) {
      // The symbol goes in before the final colon, so "&Kerf:" becomes "&Kerf (symbol):" and the
      // mnemonic stays intact.
      caption.insert(caption.size() - 1,
                     QStringLiteral(" (%1)").arg(QLatin1String(unitSymbol(unit_))));
    }
    auto* l = new QLabel(caption, this);
    l->setBuddy(e);
    sawRow->addWidget(l);
    sawRow->addWidget(e);
    sawRow->addSpacing(12);
  }
  sawRow->addStretch(1);

  lbSummary = new QLabel(this);
  lbSummary->setObjectName(QStringLiteral("lbSummary"));
  lbSummary->setTextInteractionFlags(Qt::TextSelectableByMouse);
  lbSummary->setWordWrap(true);  // a long material name must not widen the window
  pbSheets = new SheetCanvas(this);
  sbSheets = new QScrollArea(this);
  sbSheets->setObjectName(QStringLiteral("sbSheets"));
  sbSheets->setAccessibleName(QStringLiteral("Sheets"));
  sbSheets->setWidgetResizable(true);
  sbSheets->setWidget(pbSheets);
  btnClose = new QPushButton(QStringLiteral("Close"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(sizesRow);
  layout->addLayout(sawRow);
  layout->addWidget(grainBox);
  layout->addWidget(lbSummary);
  layout->addWidget(sbSheets, 1);
  layout->addLayout(buttons);
  resize(fittingSize(QSize(860, 640)));
  setTabOrder(btnStockPrices, edKerf);
  setTabOrder(edKerf, edTrim);
  setTabOrder(edTrim, cbGrain.front());
  for (std::size_t k = 0; k + 1 < cbGrain.size(); ++k) setTabOrder(cbGrain[k], cbGrain[k + 1]);
  setTabOrder(cbGrain.back(), sbSheets);
  setTabOrder(sbSheets, btnClose);
  // Runs last, because relayout writes into lbSummary and pbSheets, which must already exist.
  guarded([this] { relayout(); });
}

void Tfm_SheetLayouts::settingExit(QLineEdit* edit) {
  if (checking_) return;  // the message box taking the focus leaves the edit once more
  // The rollback clears checking_ on every return path, including the early ones after a message.
  const QScopedValueRollback<bool> busy(checking_, true);
  const std::string typed = edit->text().toStdString();
  const std::string label = edit->accessibleName().toStdString();
  // First the typed text alone is checked; on a fault the focus goes back so the user corrects it
  // before moving on.
  if (const std::string fault = sheetSettingFault(label.c_str(), typed, unit_); !fault.empty()) {
    services().dialogs->message(text(fault));
    edit->setFocus(Qt::OtherFocusReason);
    return;
  }
  SheetSettings next = settings_;
  // Written in its normal form: "3,5" and 1/8" become "3.5" and "3.2" in millimetres.
  const std::string normal = unit_ == LengthUnit::Inches
                                 ? editTapeText(typed).text
                                 : stepsText(readSteps(typed, unit_, true).value_or(0), unit_);
  if (edit == edKerf) next.kerf = normal;
  if (edit == edTrim) next.trim = normal;
  // Then the whole set is checked with the normalised value in place, which catches faults that
  // only a combination of kerf and trim shows.
  if (const std::string fault = sheetSettingsFault(next); !fault.empty()) {
    services().dialogs->message(text(fault));
    edit->setFocus(Qt::OtherFocusReason);
    return;
  }
  // The normal form is shown even when the value is unchanged, so "3,5" still reads "3.5".
  edit->setText(text(normal));
  // An unchanged value saves nothing and lays out nothing.
  if (next == settings_) return;
  settings_ = next;
  saveSheetSettings(settings_);
  relayout();
}

void Tfm_SheetLayouts::cbGrainClick(std::size_t kind) {
  // Ignores an unknown kind and a toggle that matches the stored rule, so a box set to its current
  // state causes no save.
  if (kind >= cbGrain.size() || grain_.keep[kind] == cbGrain[kind]->isChecked()) return;
  grain_.keep[kind] = cbGrain[kind]->isChecked();
  saveGrainRules(grain_);
  // If the stored settings still have rotate off, saving settings_ (rotate on) retires the old
  // switch.
  if (!loadSheetSettings(unit_).rotate) saveSheetSettings(settings_);  // the old switch is retired
  relayout();
}

void Tfm_SheetLayouts::btnStockPricesClick() {
  // The catalogue edited here supplies the sheet sizes, so the layout is redone when the window
  // closes.
  Tfm_StockPrices prices(lists_, unit_, this);
  services().modal->run(prices);
  relayout();
}

void Tfm_SheetLayouts::relayout() {
  const SheetStock stock = sheetStock(settings_);
  // Laid out as the purchase buys: the same sheets as the shopping list and the report.
  const PurchaseSettings purchase = loadPurchaseSettings(unit_);
  // layouts_ is replaced, and setSheets below points the canvas at it again before any repaint.
  layouts_ = boughtSheets(planPurchase(lists_, purchase.catalogue,
                                       SawSettings{stock.kerf, stock.trim, stock.rotate}, grain_,
                                       purchase.studSpacing, unit_));
  QStringList summary;
  for (const MaterialSheets& m : layouts_) summary << text(sheetHeading(m, stock));
  // With no sheet materials the summary still names the assumed settings on the next line.
  if (summary.isEmpty()) summary << QStringLiteral("No parts to cut from sheets");
  // What the layouts assumed, so that a change of kerf or trim explains a change of sheets.
  summary << text(sheetSettingsLine(stock, layouts_, unit_));
  lbSummary->setText(summary.join(QLatin1Char('\n')));
  pbSheets->setSheets(&layouts_, stock);
}

}  // namespace hm
