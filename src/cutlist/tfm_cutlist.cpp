#include "tfm_cutlist.h"

#include "core/app_version.h"
#include "core/com_state.h"
#include "core/settings_store.h"
#include "measure/edit_tape.h"
#include "parts/entry_checks.h"
#include "platform/errors.h"
#include "platform/guard.h"
#include "platform/services.h"
#include "report/cutlist_report.h"
#include "report/part_labels.h"
#include "report/report_pages.h"
#include "report/shopping_list.h"
#include "stock/batten_stock.h"
#include "tfm_sheet_layouts.h"
#include "tfm_stock_prices.h"

#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <exception>
#include <functional>
#include <optional>
#include <sstream>
#include <utility>

namespace hm {
namespace {

const QColor kChanged(255, 0, 0);
const QColor kWritten(0, 255, 0);
const QColor kProjectBackground(255, 255, 0);

// The window's font. The places of the controls leave 31 pixels for the two-line captions of the
// lists and little room in front of each edit, so the text is a little smaller than 16 pixels
// from line to line.
constexpr int kFontPixels = 13;

// A control that tells the window when it gets or loses the focus, and why.
template <class Base>
class FocusReporting : public Base {
 public:
  using Base::Base;
  std::function<void(Qt::FocusReason)> onEnter;
  std::function<void(Qt::FocusReason)> onLeave;

 protected:
  void focusInEvent(QFocusEvent* event) override {
    Base::focusInEvent(event);
    if (onEnter) onEnter(event->reason());
  }
  void focusOutEvent(QFocusEvent* event) override {
    Base::focusOutEvent(event);
    if (onLeave) onLeave(event->reason());
  }
};

using ReportingEdit = FocusReporting<QLineEdit>;
using ReportingMemo = FocusReporting<QPlainTextEdit>;

QLabel* label(QWidget* parent, const char* name, const QString& text, int x, int y,
              bool bold = false) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  if (bold) l->setFont(boldFont(l));
  l->adjustSize();
  l->move(x, y);
  return l;
}

// A caption in front of its edit, right-aligned so that it ends just before the edit whatever the
// width of the font.
QLabel* editCaption(QWidget* parent, const char* name, const QString& text, int x, int y,
                    const QLineEdit* edit) {
  QLabel* l = label(parent, name, text, x, y);
  const int right = edit->x() - 4;
  const int width = std::max(right - x, l->width());
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  l->setGeometry(right - width, y, width, l->height());
  return l;
}

// A heading to the left of an edit caption moves left where it would run into that caption.
void keepClearOf(QLabel* heading, const QLabel* caption) {
  const int room = caption->x() - 6 - heading->width();
  if (heading->x() > room) heading->move(std::max(2, room), heading->y());
}

// A measurement edit starting at `left`: wide enough for a long tape text, such as 7 61/64.
QRect measurementPlace(int left, int top) { return QRect(left, top, 62, 23); }

QFrame* panel(QWidget* parent, const char* name, const QRect& place) {
  auto* p = new QFrame(parent);
  p->setObjectName(QString::fromLatin1(name));
  p->setFrameStyle(QFrame::Panel | QFrame::Raised);
  p->setLineWidth(1);
  p->setGeometry(place);
  return p;
}

// Labels break lines at "\n"; the program's captions join their two lines with "\r\n".
QString labelText(const std::string& caption) {
  QString text = QString::fromStdString(caption);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

// The results cannot be scrolled sideways (they never keep the focus), so long lines are shown
// in a smaller font, down to this one, rather than cut off. Smaller is no longer legible.
constexpr int kSmallestPixels = 11;

int widest(const QFontMetrics& metrics, const QStringList& lines) {
  int w = 0;
  for (const QString& line : lines) w = std::max(w, metrics.horizontalAdvance(line));
  return w;
}

// The width a line has in the memo: less the scroll bar whenever the lines, with the document's
// margins above and below them, are taller than the memo (a line's height can be a pixel more
// than the font's line spacing).
int lineRoom(const QPlainTextEdit* memo, const QFont& font, qsizetype lineCount) {
  const QFontMetrics metrics(font);
  const QRect inside = memo->contentsRect();
  const int margin = static_cast<int>(memo->document()->documentMargin());
  int room = inside.width() - 2 * margin - 2;
  const qsizetype height = lineCount * (metrics.lineSpacing() + 1) + 2 * margin;
  if (height > inside.height()) {
    room -= memo->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, memo);
  }
  return room;
}

// The largest font size, from the window's down, in which every line fits across the memo.
int fittingPixels(const QPlainTextEdit* memo, const QStringList& lines) {
  QFont f = memo->parentWidget()->font();
  for (; f.pixelSize() > kSmallestPixels; f.setPixelSize(f.pixelSize() - 1)) {
    if (widest(QFontMetrics(f), lines) <= lineRoom(memo, f, lines.size())) break;
  }
  return f.pixelSize();
}

void showLines(QPlainTextEdit* memo, const QStringList& lines, int pixels) {
  QFont f = memo->parentWidget()->font();
  f.setPixelSize(pixels);
  memo->setFont(f);
  // A line too long even for the smallest font is never wrapped into two that read as two
  // entries: the memo then scrolls sideways with the mouse.
  const bool fits = widest(QFontMetrics(f), lines) <= lineRoom(memo, f, lines.size());
  memo->setLineWrapMode(fits ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  memo->setHorizontalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  memo->setPlainText(lines.join(QLatin1Char('\n')));
}

// The lists of parts side by side read as one table: all in the largest font in which every line
// of every list fits across its memo.
void sameFontForLists(const QList<QPlainTextEdit*>& memos) {
  int pixels = memos.front()->parentWidget()->font().pixelSize();
  QList<QStringList> lines;
  for (const QPlainTextEdit* memo : memos) {
    lines << memo->toPlainText().split(QLatin1Char('\n'));
    pixels = std::min(pixels, fittingPixels(memo, lines.back()));
  }
  for (qsizetype i = 0; i < memos.size(); ++i) showLines(memos[i], lines[i], pixels);
}

QStringList linesOf(const CutList& list) {
  QStringList out;
  for (const std::string& line : list.lineTexts()) out << QString::fromStdString(line);
  return out;
}

void showList(QLabel* caption, QPlainTextEdit* memo, const CutList& list) {
  caption->setText(labelText(list.caption()));
  const QStringList lines = linesOf(list);
  showLines(memo, lines, fittingPixels(memo, lines));
}

void fitText(QLineEdit* edit) {
  QFont f = edit->parentWidget()->font();
  const int room = edit->contentsRect().width() - 6;
  while (f.pixelSize() > kSmallestPixels &&
         QFontMetrics(f).horizontalAdvance(edit->text()) > room) {
    f.setPixelSize(f.pixelSize() - 1);
  }
  edit->setFont(f);
}

void showList(QLabel* caption, QLineEdit* edit, const CutList& list) {
  caption->setText(labelText(list.caption()));
  if (list.lines.empty()) {
    edit->clear();
  } else {
    edit->setText(QString::fromStdString(list.lines.front().text()));
  }
  fitText(edit);
}

std::string textOf(const QLineEdit* edit) { return edit->text().toStdString(); }

// The text as the record keeps it: its first `room` bytes, never ending inside a character.
std::string fitted(std::string text, std::size_t room) {
  if (text.size() <= room) return text;
  std::size_t n = room;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  text.resize(n);
  return text;
}

}  // namespace

Tfm_CutList::Tfm_CutList()
    : WorkWindow(QStringLiteral("Tfm_CutList"), QSize(kClientWidth, kClientHeight),
                 QSize(kClientWidth, kClientHeight), QStringLiteral("MyStatusBar")) {
  // A system menu and a minimise button, but no maximise button.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                 Qt::CustomizeWindowHint);
  QFont f = font();
  f.setPixelSize(kFontPixels);
  setFont(f);
  buildControls(client());
  buildTabOrder();
  edBinHigh->setFocus();  // typing starts in the first entry
  buildReportMenus();
  buildPaperMenu();
  buildStockMenu();
  setChanged(true);
  guarded([this] { FormCreate(); });
  guarded([this] { FormResize(); });
}

Tfm_CutList::~Tfm_CutList() {
  // Qt destroys the controls after this window has ceased to be one, moving the focus as it goes;
  // none of that may reach the handlers here.
  for (QWidget* control : findChildren<QWidget*>()) {
    if (auto* e = dynamic_cast<ReportingEdit*>(control)) e->onEnter = e->onLeave = nullptr;
    if (auto* m = dynamic_cast<ReportingMemo*>(control)) m->onEnter = m->onLeave = nullptr;
  }
}

QLineEdit* Tfm_CutList::specEdit(QWidget* parent, const char* name, const QRect& place,
                                 const QString& hint) {
  auto* e = new ReportingEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setGeometry(place);
  e->setAlignment(Qt::AlignCenter);
  setHint(e, hint);
  e->onEnter = [this, e](Qt::FocusReason reason) { specEntered(e, reason); };
  e->onLeave = [this, e](Qt::FocusReason reason) { specLeft(e, reason); };
  return e;
}

QLineEdit* Tfm_CutList::resultEdit(QWidget* parent, const char* name, const QRect& place) {
  auto* e = new ReportingEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setGeometry(place);
  e->setAlignment(Qt::AlignCenter);
  e->setReadOnly(true);
  e->setContextMenuPolicy(Qt::NoContextMenu);
  e->onEnter = [this, e](Qt::FocusReason reason) { guarded([&] { EditEnter(e, reason); }); };
  e->onLeave = [this, e](Qt::FocusReason) { guarded([&] { EditExit(e); }); };
  return e;
}

QPlainTextEdit* Tfm_CutList::resultMemo(QWidget* parent, const char* name, const QRect& place) {
  auto* m = new ReportingMemo(parent);
  m->setObjectName(QString::fromLatin1(name));
  m->setGeometry(place);
  m->setReadOnly(true);
  m->setContextMenuPolicy(Qt::NoContextMenu);
  // The memos never take the focus: the bar is the only way to scroll them, and a line too long
  // even for the smallest font wraps rather than being cut off.
  m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  QTextOption centred = m->document()->defaultTextOption();
  centred.setAlignment(Qt::AlignHCenter);
  m->document()->setDefaultTextOption(centred);
  m->document()->setDocumentMargin(1);  // room for lines such as 1 @ 3 3/8 x 11 1/2
  m->onEnter = [this, m](Qt::FocusReason reason) { guarded([&] { MemoEnter(m, reason); }); };
  m->onLeave = [this, m](Qt::FocusReason) { guarded([&] { MemoExit(m); }); };
  return m;
}

void Tfm_CutList::buildControls(QWidget* c) {
  lbProj = label(c, "lbProj", QStringLiteral("Project:"), 8, 3, true);
  lbProject =
      label(c, "lbProject", QString(), std::max(57, lbProj->geometry().right() + 4), 3, true);
  lbProject->setAutoFillBackground(true);
  QPalette yellow = lbProject->palette();
  yellow.setColor(QPalette::Window, kProjectBackground);
  lbProject->setPalette(yellow);
  lbUnit = label(c, "lbUnit", QString(), 0, 3, true);

  // The "Bins Required" list.
  pnOrder = panel(c, "pnOrder", QRect(0, 20, 145, 235));
  lbBins = label(pnOrder, "lbBins", QStringLiteral("Bins Required"), 24, 8, true);
  lbQty = label(pnOrder, "lbQty", QStringLiteral("Qty:"), 28, 32);
  lbWidth = label(pnOrder, "lbWidth", QStringLiteral("Width:"), 72, 32);
  meQty = resultMemo(pnOrder, "meQty", QRect(20, 48, 40, 177));
  meWidth = resultMemo(pnOrder, "meWidth", QRect(60, 48, 70, 177));
  // The two columns are one list: they scroll together, and only the widths show a bar.
  meQty->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  connect(meWidth->verticalScrollBar(), &QScrollBar::valueChanged, meQty->verticalScrollBar(),
          &QScrollBar::setValue);
  connect(meQty->verticalScrollBar(), &QScrollBar::valueChanged, meWidth->verticalScrollBar(),
          &QScrollBar::setValue);

  // The detailed specification of the bins.
  pnSpecs = panel(c, "pnSpecs", QRect(145, 20, 500, 235));
  QWidget* s = pnSpecs;
  lbDetCaption = label(s, "lbDetCaption", QStringLiteral("Detailed Specifications"), 175, 10, true);
  const QString measurement = QStringLiteral("Enter a Measurement (required)");
  const QString optionalMeasurement =
      QStringLiteral("Enter a Measurement (optional but required if a Material was entered)");

  lbDetBinDim = label(s, "lbDetBinDim", QStringLiteral("Bin Dimensions"), 48, 43, true);
  edBinHigh = specEdit(s, "edBinHigh", measurementPlace(232, 40),
                       QStringLiteral("Bin Height:\r\n\r\n") + measurement);
  lbDetBinHigh = editCaption(s, "lbDetBinHigh", QStringLiteral("Height:"), 190, 43, edBinHigh);
  edBinDeep = specEdit(s, "edBinDeep", measurementPlace(431, 40),
                       QStringLiteral("Bin Depth:\r\n\r\n") + measurement);
  lbDetBinDeep = editCaption(s, "lbDetBinDeep", QStringLiteral("Depth:"), 393, 43, edBinDeep);

  lbDetBinCon = label(s, "lbDetBinCon", QStringLiteral("Bin Construction"), 44, 94, true);
  edBinMat = specEdit(s, "edBinMat", QRect(232, 90, 120, 23),
                      QStringLiteral("Bin Material:\r\n\r\nFree-Form Text (required)"));
  lbDetBinMat = editCaption(s, "lbDetBinMat", QStringLiteral("Material:"), 183, 94, edBinMat);
  edBinThk = specEdit(s, "edBinThk", measurementPlace(432, 90),
                      QStringLiteral("Material Thickness:\r\n\r\n") + measurement);
  lbDetBinThick = editCaption(s, "lbDetBinThick", QStringLiteral("Thickness:"), 374, 94, edBinThk);

  lbDetDivCon = label(s, "lbDetDivCon", QStringLiteral("Divider Construction\n        (optional)"),
                      29, 140, true);
  edDivMat = specEdit(s, "edDivMat", QRect(232, 140, 120, 23),
                      QStringLiteral("Divider Material:\r\n\r\nFree-Form Text (optional)"));
  lbDetDivMat = editCaption(s, "lbDetDivMat", QStringLiteral("Material:"), 183, 143, edDivMat);
  edDivThk = specEdit(s, "edDivThk", measurementPlace(431, 140),
                      QStringLiteral("Divider Thickness:\r\n\r\n") + optionalMeasurement);
  lbDetDivThick = editCaption(s, "lbDetDivThick", QStringLiteral("Thickness:"), 374, 143, edDivThk);

  lbDetBatCon = label(s, "lbDetBatCon", QStringLiteral("Batten Construction\n        (optional)"),
                      33, 190, true);
  edBatMat = specEdit(s, "edBatMat", QRect(232, 190, 120, 23),
                      QStringLiteral("Batten Material:\r\n\r\nFree-Form Text (optional)"));
  lbDetBatMat = editCaption(s, "lbDetBatMat", QStringLiteral("Material:"), 183, 193, edBatMat);
  edBatThk = specEdit(s, "edBatThk", measurementPlace(431, 190),
                      QStringLiteral("Batten Thickness:\r\n\r\n") + optionalMeasurement);
  lbDetBatThick = editCaption(s, "lbDetBatThick", QStringLiteral("Thickness:"), 374, 193, edBatThk);

  // Screen readers name each edit by what it holds: "Height:" alone does not say of what.
  const struct {
    QLabel* caption;
    QLineEdit* edit;
    const char* name;
  } named[] = {
      {lbDetBinHigh, edBinHigh, "Bin Height"},     {lbDetBinDeep, edBinDeep, "Bin Depth"},
      {lbDetBinMat, edBinMat, "Bin Material"},     {lbDetBinThick, edBinThk, "Bin Thickness"},
      {lbDetDivMat, edDivMat, "Divider Material"}, {lbDetDivThick, edDivThk, "Divider Thickness"},
      {lbDetBatMat, edBatMat, "Batten Material"},  {lbDetBatThick, edBatThk, "Batten Thickness"}};
  for (const auto& n : named) {
    n.caption->setBuddy(n.edit);
    n.edit->setAccessibleName(QString::fromLatin1(n.name));
  }
  // A measurement longer than its edit is shown whole in a smaller font.
  for (QLineEdit* edit : {edBinHigh, edBinDeep, edBinThk, edDivThk, edBatThk}) {
    connect(edit, &QLineEdit::textChanged, edit, [edit] { fitText(edit); });
  }

  keepClearOf(lbDetBinDim, lbDetBinHigh);
  keepClearOf(lbDetBinCon, lbDetBinMat);
  keepClearOf(lbDetDivCon, lbDetDivMat);
  keepClearOf(lbDetBatCon, lbDetBatMat);

  specs_ = {
      {edBinHigh, &Tfm_CutList::edBinHighExit}, {edBinDeep, &Tfm_CutList::edBinDeepExit},
      {edBinMat, &Tfm_CutList::edBinMatExit},   {edBinThk, &Tfm_CutList::edBinThkExit},
      {edDivMat, &Tfm_CutList::edDivMatExit},   {edDivThk, &Tfm_CutList::edDivThkExit},
      {edBatMat, &Tfm_CutList::edBatMatExit},   {edBatThk, &Tfm_CutList::edBatThkExit},
  };

  // The change indicator around the calculation button.
  pnWarn = new QFrame(c);
  pnWarn->setObjectName(QStringLiteral("pnWarn"));
  pnWarn->setGeometry(0, 255, 645, 32);
  pnWarn->setAutoFillBackground(true);
  btnDoCalcs =
      new QPushButton(QStringLiteral("Click here to Display or Refresh the Cutting Lists"), pnWarn);
  btnDoCalcs->setObjectName(QStringLiteral("btnDoCalcs"));
  btnDoCalcs->setGeometry(3, 3, 639, 25);
  btnDoCalcs->setFont(boldFont(btnDoCalcs));
  // A tab stop after the edits, pressed with Space or Return; a click does not take the focus,
  // since btnDoCalcsClick leaves the pending entry itself and then moves the focus here.
  btnDoCalcs->setFocusPolicy(Qt::TabFocus);
  pressWithReturn(btnDoCalcs);
  connect(btnDoCalcs, &QPushButton::clicked, this,
          [this] { guarded([this] { btnDoCalcsClick(); }); });

  // The cutting lists.
  pnCutList = panel(c, "pnCutList", QRect(0, 284, 645, 235));
  QWidget* p = pnCutList;
  const auto resultLabel = [p](const char* name, const QString& text, int x, int y) {
    QLabel* l = label(p, name, text, x, y);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setGeometry(x, y, 124, 32);
    return l;
  };
  lbSide = resultLabel("lbSide", QStringLiteral("Side"), 6, 6);
  edSide = resultEdit(p, "edSide", QRect(6, 38, 120, 23));
  lbFront = resultLabel("lbFront", QStringLiteral("Front"), 6, 69);
  meFront = resultMemo(p, "meFront", QRect(6, 100, 120, 130));
  lbBack = resultLabel("lbBack", QStringLiteral("Back"), 134, 69);
  meBack = resultMemo(p, "meBack", QRect(134, 100, 120, 130));
  lbBase = resultLabel("lbBase", QStringLiteral("Base"), 264, 69);
  meBase = resultMemo(p, "meBase", QRect(264, 100, 120, 130));
  lbDivider = resultLabel("lbDivider", QStringLiteral("Divider"), 391, 69);
  meDivider = resultMemo(p, "meDivider", QRect(391, 100, 120, 130));
  lbBatMat = resultLabel("lbBatMat", QStringLiteral("Batten Material"), 391, 6);
  edBatStock = resultEdit(p, "edBatStock", QRect(391, 38, 120, 23));
  lbBattenW = resultLabel("lbBattenW", QStringLiteral("Batten (Wall)"), 518, 6);
  edBattenW = resultEdit(p, "edBattenW", QRect(518, 38, 120, 23));
  lbBattenB = resultLabel("lbBattenB", QStringLiteral("Batten (Bin)"), 518, 69);
  meBattenB = resultMemo(p, "meBattenB", QRect(518, 100, 120, 130));
  // The results are read, never typed into: no tab stops, named by their captions.
  lbQty->setBuddy(meQty);
  lbWidth->setBuddy(meWidth);
  meQty->setAccessibleName(QStringLiteral("Bins Required: Qty"));
  meWidth->setAccessibleName(QStringLiteral("Bins Required: Width"));
  const std::pair<QLabel*, QWidget*> results[] = {{lbSide, edSide},       {lbFront, meFront},
                                                  {lbBack, meBack},       {lbBase, meBase},
                                                  {lbDivider, meDivider}, {lbBatMat, edBatStock},
                                                  {lbBattenW, edBattenW}, {lbBattenB, meBattenB}};
  for (const auto& [caption, result] : results) caption->setBuddy(result);
  const QList<QWidget*> allResults{meQty,  meWidth,   edSide,     meFront,   meBack,
                                   meBase, meDivider, edBatStock, edBattenW, meBattenB};
  for (QWidget* result : allResults) result->setFocusPolicy(Qt::NoFocus);

  // Sorting is done by ShowBins; the list box is kept, never shown, under its name.
  lsSort = new QListWidget(c);
  lsSort->setObjectName(QStringLiteral("lsSort"));
  lsSort->setGeometry(502, 8, 81, 0);
  lsSort->setVisible(false);

  status.bar->raise();
}

void Tfm_CutList::buildTabOrder() {
  const QList<QWidget*> order{edBinHigh,  edBinDeep,      edBinMat,      edBinThk,
                              edDivMat,   edDivThk,       edBatMat,      edBatThk,
                              btnDoCalcs, status.Status0, status.Status1};
  for (qsizetype i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void Tfm_CutList::buildReportMenus() {
  const auto action = [this](const char* name, const QString& caption, const QKeySequence& keys,
                             void (Tfm_CutList::*handler)()) {
    auto* a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcut(keys);
    connect(a, &QAction::triggered, this,
            [this, handler] { guarded([&] { (this->*handler)(); }); });
    return a;
  };
  miPrint = action("miPrint", QStringLiteral("Print..."), QKeySequence::Print,
                   &Tfm_CutList::miPrintClick);
  miExportPdf = action("miExportPdf", QStringLiteral("Export PDF..."),
                       QKeySequence(Qt::CTRL | Qt::Key_E), &Tfm_CutList::miExportPdfClick);
  miPrintLabels = action("miPrintLabels", QStringLiteral("Print Labels..."), QKeySequence(),
                         &Tfm_CutList::miPrintLabelsClick);
  miFile->insertAction(miExit, miPrint);
  miFile->insertAction(miExit, miExportPdf);
  miFile->insertAction(miExit, miPrintLabels);
  miFile->insertSeparator(miExit);
  miEdit = new QMenu(QStringLiteral("&Edit"), this);
  miEdit->setObjectName(QStringLiteral("miEdit"));
  // Not Ctrl+C: that stays the copy of the edit being typed in.
  miCopyLists =
      action("miCopyLists", QStringLiteral("Copy Cutting Lists"),
             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), &Tfm_CutList::miCopyListsClick);
  miEdit->addAction(miCopyLists);
  menuBar()->insertMenu(miHelp->menuAction(), miEdit);
}

void Tfm_CutList::FormCreate() {
  setWindowTitle(COM_APPNAME + QStringLiteral(" - Part 2: Detailed Specifications and CutList"));
  AdjustStatusBar();
}

void Tfm_CutList::FormActivate() {
  lbProject->setText(COM_PRJNAME);
  lbProject->adjustSize();
  const std::string_view unit = unitName(COM_BINDATA.unit);
  lbUnit->setText(QStringLiteral("Unit: ") +
                  QString::fromLatin1(unit.data(), static_cast<qsizetype>(unit.size())));
  lbUnit->setAccessibleName(lbUnit->text());
  lbUnit->adjustSize();
  lbUnit->move(lbProject->geometry().right() + 16, lbProject->y());
  SetHints(miShow, miHide, hintDisplay());
  // The measurement edits take the project's unit: a millimetre edit reads decimals, with a
  // decimal comma where its locale writes one.
  for (QLineEdit* measurement : {edBinHigh, edBinDeep, edBinThk, edDivThk, edBatThk}) {
    setTapeUnit(measurement, COM_BINDATA.unit);
  }
  bins_ = ShowBins(COM_BINDATA.COM_BINVALS, COM_BINDATA.unit);
  QStringList quantities;
  QStringList widths;
  for (const BinEntry& entry : bins_) {
    quantities << QString::fromStdString(entry.quantityText());
    widths << QString::fromStdString(entry.width);
  }
  // One list in two columns: both in the same font, so that their lines stay side by side.
  const int pixels = std::min(fittingPixels(meQty, quantities), fittingPixels(meWidth, widths));
  showLines(meQty, quantities, pixels);
  showLines(meWidth, widths, pixels);
  ShowSpecs();
  // The edits now show the record, so nothing typed is left to check.
  pending_ = nullptr;
  btnDoCalcs->setFocus();
}

void Tfm_CutList::ShowSpecs() {
  const BinSpecs s = hm::ShowSpecs(COM_BINDATA);
  edBinHigh->setText(QString::fromStdString(s.edBinHigh));
  edBinDeep->setText(QString::fromStdString(s.edBinDeep));
  edBinMat->setText(QString::fromStdString(s.edBinMat));
  edBinThk->setText(QString::fromStdString(s.edBinThk));
  edDivMat->setText(QString::fromStdString(s.edDivMat));
  edDivThk->setText(QString::fromStdString(s.edDivThk));
  edBatMat->setText(QString::fromStdString(s.edBatMat));
  edBatThk->setText(QString::fromStdString(s.edBatThk));
}

BinSpecs Tfm_CutList::currentSpecs() const {
  return BinSpecs{textOf(edBinHigh), textOf(edBinDeep), textOf(edBinMat),
                  textOf(edBinThk),  textOf(edDivMat),  textOf(edDivThk),
                  textOf(edBatMat),  textOf(edBatThk),  COM_BINDATA.unit};
}

void Tfm_CutList::setChanged(bool changed) {
  changed_ = changed;
  QPalette p = pnWarn->palette();
  p.setColor(QPalette::Window, changed ? kChanged : kWritten);
  pnWarn->setPalette(p);
}

void Tfm_CutList::focusEdit(QLineEdit* edit) {
  // Marked first: the edit losing the focus to this one must not run its exit handler again.
  pending_ = edit;
  edit->setFocus();
}

void Tfm_CutList::storeEntry(const QString& entry, std::string COM_BINREC::*field,
                             std::size_t room) {
  std::string& stored = COM_BINDATA.*field;
  const std::string typed = entry.toStdString();
  if (trimBlanks(typed) == trimBlanks(stored)) return;
  stored = fitted(typed, room);
  setChanged(true);
}

void Tfm_CutList::measurementExit(QLineEdit* edit, std::string COM_BINREC::*field,
                                  bool zeroRefused) {
  edit->setText(EditTape(edit, COM_TAPEERROR));
  if (COM_TAPEERROR) {
    focusEdit(edit);  // EditTape has told the user
    return;
  }
  if (zeroRefused && trimBlanks(textOf(edit)) == "0") {
    services().dialogs->message(
        QStringLiteral("Cannot have a zero or null value - please try again"));
    focusEdit(edit);
    return;
  }
  // Cut to the record's room it would read back as another length.
  if (edit->text().toUtf8().size() > static_cast<qsizetype>(kMeasurementRoom)) {
    services().dialogs->message(QString::fromUtf8(
        kMeasurementTooLong.data(), static_cast<qsizetype>(kMeasurementTooLong.size())));
    focusEdit(edit);
    return;
  }
  storeEntry(edit->text(), field, kMeasurementRoom);
}

void Tfm_CutList::materialExit(QLineEdit* edit, std::string COM_BINREC::*field) {
  // Cut to the record's room it would come back shorter than typed, without a word.
  if (const auto problem = materialProblem(textOf(edit))) {
    services().dialogs->message(QString::fromStdString(*problem));
    focusEdit(edit);
    return;
  }
  storeEntry(edit->text(), field, kMaterialRoom);
}

void Tfm_CutList::edBinHighExit() { measurementExit(edBinHigh, &COM_BINREC::COM_BINHIGH, true); }

void Tfm_CutList::edBinDeepExit() { measurementExit(edBinDeep, &COM_BINREC::COM_BINDEEP, true); }

void Tfm_CutList::edBinThkExit() { measurementExit(edBinThk, &COM_BINREC::COM_BINTHK, true); }

void Tfm_CutList::edDivThkExit() {
  // Without a divider material a thickness of 0 is as good as none.
  measurementExit(edDivThk, &COM_BINREC::COM_DIVTHK, !trimBlanks(textOf(edDivMat)).empty());
}

void Tfm_CutList::edBatThkExit() {
  measurementExit(edBatThk, &COM_BINREC::COM_BATTHK, !trimBlanks(textOf(edBatMat)).empty());
}

void Tfm_CutList::edBinMatExit() {
  if (trimBlanks(textOf(edBinMat)).empty()) {
    services().dialogs->message(QStringLiteral("Required field"));
    focusEdit(edBinMat);
    return;
  }
  materialExit(edBinMat, &COM_BINREC::COM_BINMAT);
}

void Tfm_CutList::edDivMatExit() { materialExit(edDivMat, &COM_BINREC::COM_DIVMAT); }

void Tfm_CutList::edBatMatExit() { materialExit(edBatMat, &COM_BINREC::COM_BATMAT); }

bool Tfm_CutList::EditsPass() {
  SpecCheck check = hm::EditsPass(currentSpecs());
  if (check.passed()) {
    // A part that would come out with no size stops here, at the field to change; a text that
    // is not a number is left to the lists, which stop where they first read it.
    try {
      check = partSizesPass(currentSpecs(), bins_);
    } catch (const HandlerError&) {
    }
  }
  if (check.passed()) return true;
  services().dialogs->message(QString::fromStdString(check.message));
  const std::string_view name = specFieldEdit(*check.failed);
  if (auto* edit = findChild<QLineEdit*>(QString::fromLatin1(name.data(), name.size()))) {
    focusEdit(edit);
  }
  return false;
}

void Tfm_CutList::btnDoCalcsClick() {
  // Leaving the edit for the button comes first, as its own event. An entry it refused has been
  // answered already: one click, one message.
  bool accepted = false;
  guarded([&] { accepted = commitPendingEntry(); });
  if (!accepted) return;
  if (!EditsPass()) return;
  const BinSpecs specs = currentSpecs();
  // One list after the other, each shown before the next is computed: a text that is not a
  // number ends the calculation where it is first read, with the earlier lists already shown.
  showList(lbSide, edSide, ShowSides(specs, bins_));
  showList(lbFront, meFront, ShowFronts(specs, bins_));
  showList(lbBack, meBack, ShowBacks(specs, bins_));
  showList(lbBase, meBase, ShowBases(specs, bins_));
  showList(lbDivider, meDivider, ShowDividers(specs, bins_));
  showList(lbBatMat, edBatStock, ShowBatM(specs, bins_));
  showList(lbBattenW, edBattenW, ShowBatW(specs, COM_BINDATA));
  showList(lbBattenB, meBattenB, ShowBatB(specs, bins_));
  sameFontForLists({meFront, meBack, meBase, meDivider, meBattenB});
  COM_BINFILE.store(COM_BINDATA);
  setChanged(false);
}

void Tfm_CutList::buildPaperMenu() {
  // The paper of the report and the labels, kept in the settings (Report / Paper); "by the
  // system's region" leaves it empty, so that the paper follows the locale.
  miPaper = new QMenu(QStringLiteral("Paper"), this);
  miPaper->setObjectName(QStringLiteral("miPaper"));
  auto* group = new QActionGroup(miPaper);
  const struct {
    const char* name;
    const char* caption;
    const char* value;
  } papers[] = {{"miPaperLetter", "Letter", "letter"},
                {"miPaperA4", "A4", "a4"},
                {"miPaperSystem", "By the System's Region", ""}};
  for (const auto& paper : papers) {
    QAction* a = miPaper->addAction(QString::fromLatin1(paper.caption));
    a->setObjectName(QString::fromLatin1(paper.name));
    a->setCheckable(true);
    group->addAction(a);
    const QString value = QString::fromLatin1(paper.value);
    connect(a, &QAction::triggered, this, [value] {
      guarded([&] { SetRegS(QStringLiteral("Report"), QStringLiteral("Paper"), value); });
    });
  }
  // Ticks the paper stored now, which another window may have changed.
  connect(miPaper, &QMenu::aboutToShow, this, [this] {
    guarded([this] {
      const QString stored =
          GetRegS(QStringLiteral("Report"), QStringLiteral("Paper"), QString()).trimmed().toLower();
      const auto known = paperFromName(stored.toStdString());
      const char* name = !known                ? "miPaperSystem"
                         : *known == Paper::A4 ? "miPaperA4"
                                               : "miPaperLetter";
      if (auto* a = miPaper->findChild<QAction*>(QString::fromLatin1(name))) a->setChecked(true);
    });
  });
  miFile->insertMenu(miExit, miPaper);
  miFile->insertSeparator(miExit);
}

void Tfm_CutList::buildStockMenu() {
  // Between File and Help, so that the menus of every work window keep their places.
  miStock = new QMenu(QStringLiteral("&Stock"), menuBar());
  miStock->setObjectName(QStringLiteral("miStock"));
  menuBar()->insertMenu(miHelp->menuAction(), miStock);
  miSheetLayouts = miStock->addAction(QStringLiteral("Sheet Layouts..."));
  miSheetLayouts->setObjectName(QStringLiteral("miSheetLayouts"));
  miSheetLayouts->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
  connect(miSheetLayouts, &QAction::triggered, this,
          [this] { guarded([this] { miSheetLayoutsClick(); }); });
  miStockPrices = miStock->addAction(QStringLiteral("Stock and Prices..."));
  miStockPrices->setObjectName(QStringLiteral("miStockPrices"));
  connect(miStockPrices, &QAction::triggered, this,
          [this] { guarded([this] { miStockPricesClick(); }); });
}

void Tfm_CutList::miStockPricesClick() {
  // The shopping list is of what the edits say now, checked as a calculation checks them.
  commitPendingEntry();
  if (!EditsPass()) return;
  Tfm_StockPrices window(currentPartLists(true), COM_BINDATA.unit, this);
  runChild(window);
}

void Tfm_CutList::miSheetLayoutsClick() {
  // The layouts use the lists of what the edits say now, checked as a calculation checks them.
  commitPendingEntry();
  if (!EditsPass()) return;
  Tfm_SheetLayouts window(currentPartLists(true), COM_BINDATA.unit, this);
  runChild(window);
}

std::vector<NamedCutList> Tfm_CutList::currentPartLists(bool withBattens) const {
  const BinSpecs specs = currentSpecs();
  std::vector<NamedCutList> lists{{"Side", ShowSides(specs, bins_)},
                                  {"Front", ShowFronts(specs, bins_)},
                                  {"Back", ShowBacks(specs, bins_)},
                                  {"Base", ShowBases(specs, bins_)},
                                  {"Divider", ShowDividers(specs, bins_)}};
  if (withBattens) {
    lists.push_back({"Batten Material", ShowBatM(specs, bins_)});
    lists.push_back({"Batten (Wall)", ShowBatW(specs, COM_BINDATA)});
    lists.push_back({"Batten (Bin)", ShowBatB(specs, bins_)});
  }
  return lists;
}

bool Tfm_CutList::listsOnShow() {
  if (!changed_) {
    // An entry still being typed counts: leaving it may change the record, or be refused.
    QLineEdit* typed = pending_;
    guarded([this] { commitPendingEntry(); });
    if (typed && pending_ == typed) return false;
  }
  if (changed_) btnDoCalcsClick();
  return !changed_;
}

ShopReport Tfm_CutList::shopReport() const {
  const PurchaseSettings purchase = loadPurchaseSettings(COM_BINDATA.unit);
  ShopReport report =
      gatherShopReport(COM_BINDATA, currentSpecs(), COM_PRJNAME.toStdString(),
                       services().clock->now().date().toString(Qt::ISODate).toStdString(),
                       GetAppVersion().toStdString(), savedSheetStock(COM_BINDATA.unit), purchase);
  return report;
}

void Tfm_CutList::miPrintClick() {
  if (!listsOnShow()) return;
  const ShopReport report = shopReport();
  services().dialogs->print(
      QStringLiteral("Cutting Lists: ") + COM_PRJNAME,
      reportPageLayout(preferredPaper(QLocale::system())),
      [this, &report](QPagedPaintDevice& printer) {
        guarded([&] {
          if (!paintReport(printer, report)) {
            services().dialogs->message(QStringLiteral("The printer could not be drawn on."));
          }
        });
      });
}

void Tfm_CutList::miPrintLabelsClick() {
  if (!listsOnShow()) return;
  const ShopReport report = shopReport();
  const std::vector<PartLabelText> labels = partLabels(report.lists, report.projectName);
  if (labels.empty()) {
    services().dialogs->message(QStringLiteral("There are no parts on sheets to label."));
    return;
  }
  const Paper paper = preferredPaper(QLocale::system());
  services().dialogs->print(
      QStringLiteral("Part Labels: ") + COM_PRJNAME, labelPageLayout(paper),
      [&labels, paper](QPagedPaintDevice& printer) {
        guarded([&] {
          if (!paintLabels(printer, labels, labelSheetOf(paper))) {
            services().dialogs->message(QStringLiteral("The printer could not be drawn on."));
          }
        });
      });
}

void Tfm_CutList::miExportPdfClick() {
  if (!listsOnShow()) return;
  const QString proposed = COM_PATH.isEmpty()
                               ? COM_PRJNAME + QStringLiteral(".pdf")
                               : QDir(COM_PATH).filePath(COM_PRJNAME + QStringLiteral(".pdf"));
  const std::optional<QString> target =
      services().dialogs->saveFile(QStringLiteral("Export PDF"), QDir::toNativeSeparators(proposed),
                                   QStringLiteral("PDF files (*.pdf)"));
  if (!target) return;
  const std::optional<std::string> failed = writeReportPdf(
      QFile::encodeName(*target).toStdString(), shopReport(), preferredPaper(QLocale::system()));
  if (failed) services().dialogs->message(QString::fromStdString(*failed));
}

void Tfm_CutList::miCopyListsClick() {
  if (!listsOnShow()) return;
  std::ostringstream text;
  text << "Project: " << printableText(COM_PRJNAME.toStdString()) << "\n\n";
  const PurchaseSettings purchase = loadPurchaseSettings(COM_BINDATA.unit);
  const CutListReport report =
      computeReport(COM_BINDATA, currentSpecs(), savedSheetStock(COM_BINDATA.unit), purchase);
  writeTextReport(report, text);
  QGuiApplication::clipboard()->setText(QString::fromStdString(text.str()));
}

bool Tfm_CutList::FormCloseQuery() {
  // A failure in the pending entry (a text that is not a number) keeps the window open once, so
  // that the user sees it; the focus has moved on, so closing again closes.
  commitPendingEntry();
  if (!changed_) return true;
  try {
    COM_BINFILE.store(COM_BINDATA);
    savedOnClose_ = true;
  } catch (const std::exception& e) {
    // The user must always be able to leave, knowing that the changes are not in the file.
    showStandardError(QString::fromUtf8(e.what()));
    return services().dialogs->confirm(
        QStringLiteral("Your last changes could not be saved. Close this window anyway?"),
        /*defaultNo=*/true);
  }
  return true;
}

void Tfm_CutList::FormResize() {
  const QSize c = client()->size();
  if (c.width() < kClientWidth || c.height() < kClientHeight) {
    resize(width() + std::max(0, kClientWidth - c.width()),
           height() + std::max(0, kClientHeight - c.height()));
  }
  const int h = client()->height();
  pnCutList->resize(pnCutList->width(), h - 328);
  for (QPlainTextEdit* memo : {meFront, meBack, meBase, meDivider, meBattenB}) {
    memo->resize(memo->width(), h - 435);
  }
  WorkWindow::FormResize();
}

void Tfm_CutList::specEntered(QLineEdit* edit, Qt::FocusReason reason) {
  // Coming back to the window (after a box or another program) is no new entry.
  if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;
  pending_ = edit;
}

void Tfm_CutList::specLeft(QLineEdit* edit, Qt::FocusReason reason) {
  // Another window, a box or a menu taking the keyboard for a while does not leave the edit.
  if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
      reason == Qt::MenuBarFocusReason) {
    return;
  }
  // Not pending: its exit handler has run already, or the handler gave the focus to another edit.
  if (pending_ != edit) return;
  pending_ = nullptr;
  guarded([&] { runExit(edit); });
}

void Tfm_CutList::runExit(QLineEdit* edit) {
  const auto entry = std::find_if(specs_.begin(), specs_.end(),
                                  [edit](const SpecEntry& s) { return s.edit == edit; });
  if (entry == specs_.end()) return;
  (this->*(entry->exit))();
}

bool Tfm_CutList::commitPendingEntry() {
  QLineEdit* edit = std::exchange(pending_, nullptr);
  if (!edit) return true;
  try {
    runExit(edit);
  } catch (...) {
    btnDoCalcs->setFocus();
    throw;
  }
  // A refused entry is pending again, with the focus back on its edit.
  if (pending_ == edit) return false;
  btnDoCalcs->setFocus();
  return true;
}

void Tfm_CutList::passOn(QWidget* control, Qt::FocusReason reason) {
  // Left to Qt, the focus would go on to the next control in the tab order, round to the height
  // with its text selected, where the next key press would replace it. It goes to the button
  // instead, which takes no typing; going backwards, to the last entry, with nothing selected.
  passingOn_.append(control);
  if (reason == Qt::BacktabFocusReason) {
    edBatThk->setFocus(Qt::OtherFocusReason);
    edBatThk->deselect();
  } else {
    btnDoCalcs->setFocus(Qt::OtherFocusReason);
  }
  passingOn_.removeOne(control);
  control->setEnabled(true);
}

void Tfm_CutList::EditEnter(QWidget* sender, Qt::FocusReason reason) { passOn(sender, reason); }

void Tfm_CutList::EditExit(QWidget* sender) {
  if (!passingOn_.contains(sender)) sender->setEnabled(true);
}

void Tfm_CutList::MemoEnter(QWidget* sender, Qt::FocusReason reason) { passOn(sender, reason); }

void Tfm_CutList::MemoExit(QWidget* sender) {
  if (!passingOn_.contains(sender)) sender->setEnabled(true);
}

}  // namespace hm
