#include "tfm_layout.h"

#include "core/com_state.h"
#include "cutlist/tfm_cutlist.h"
#include "measure/edit_tape.h"
#include "measure/tape.h"
#include "parts/convert_project.h"
#include "platform/errors.h"
#include "platform/guard.h"
#include "platform/services.h"
#include "row_bars.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringDecoder>

#include <exception>

namespace hm {

bool FileIsOpen = false;

namespace {

const QColor kSilver(0xC0, 0xC0, 0xC0);

// The row of a row control: the digit at the end of its name.
int rowOf(const QObject* control) {
  const QString name = control->objectName();
  return name.isEmpty() ? -1 : name.back().digitValue();
}

// The row text steps work on UTF-8. Back in the fields the text must be the one typed: a plain
// QString::fromStdString() would drop a leading byte order mark.
QString typedText(const std::string& utf8) {
  QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
  return decode(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

// What a bar of `room` pixels shows of its caption: all of it when it fits; otherwise the widths
// shortened with an ellipsis (down to the ellipsis alone) and the row total whole, as long as
// there is room for the total.
QString fittedCaption(const QFontMetrics& metrics, const QString& caption, int room) {
  if (metrics.horizontalAdvance(caption) <= room) return caption;
  const qsizetype at = caption.lastIndexOf(QStringLiteral("  ("));
  if (at > 0) {
    const QString total = caption.mid(at);
    const int left = room - metrics.horizontalAdvance(total);
    if (left >= metrics.horizontalAdvance(QChar(0x2026))) {
      return metrics.elidedText(caption.left(at), Qt::ElideRight, left) + total;
    }
  }
  return metrics.elidedText(caption, Qt::ElideRight, room);
}

// The name a screen reader gives a bar: "Row 3: 12, 12 1/2, 6 (30 1/2)", rows counted from 1.
QString barName(int row, const QString& caption) {
  QString contents = caption.trimmed();
  contents.replace(QStringLiteral("  ("), QStringLiteral(" ("));
  if (contents.isEmpty()) contents = QStringLiteral("empty");
  return QStringLiteral("Row %1: %2").arg(row + 1).arg(contents);
}

const QString kBarHint = QStringLiteral("Click to Edit the values from this Row");

}  // namespace

Tfm_Layout::Tfm_Layout()
    : WorkWindow(QStringLiteral("fm_Layout"), QSize(kDesignWidth, kDesignHeight),
                 QSize(kSmallestWidth, kSmallestHeight), QStringLiteral("myStatusBar")) {
  QWidget* c = client();

  lbProj = new QLabel(QStringLiteral("Project:"), c);
  lbProj->setObjectName(QStringLiteral("lbProj"));
  lbProj->setFont(boldFont(lbProj));
  lbProj->move(8, 4);
  lbProj->adjustSize();
  lbProject = new QLabel(c);
  lbProject->setObjectName(QStringLiteral("lbProject"));
  lbProject->setFont(boldFont(lbProject));
  lbProject->setAutoFillBackground(true);
  QPalette yellow = lbProject->palette();
  yellow.setColor(QPalette::Window, Qt::yellow);
  lbProject->setPalette(yellow);
  // Our bold font is wider than the one the window was drawn with: never cover "Project:".
  lbProject->move(std::max(57, lbProj->geometry().right() + 4), 4);

  lbUnit = new QLabel(c);
  lbUnit->setObjectName(QStringLiteral("lbUnit"));
  lbUnit->setFont(boldFont(lbUnit));

  // The scratch field lies under the instructions and is never seen, nor reached.
  hVal = new QLineEdit(c);
  hVal->setObjectName(QStringLiteral("hVal"));
  hVal->setGeometry(8, 22, 20, 23);
  hVal->setFocusPolicy(Qt::NoFocus);
  hVal->hide();

  Memo1 = new QPlainTextEdit(c);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setGeometry(8, 20, 430, 55);
  Memo1->setFont(boldFont(Memo1));
  Memo1->setPlainText(
      QStringLiteral("For a row of bins, enter their widths separated by commas.\n"
                     "Click the > button to apply the values to the matching row.\n"
                     "Edit a row by clicking anywhere on a row."));
  Memo1->setEnabled(false);
  Memo1->setFocusPolicy(Qt::NoFocus);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHint(Memo1, QStringLiteral("Instructions:"));
  Memo1->setAccessibleName(QStringLiteral("Instructions"));

  edValues = new QLineEdit(c);
  edValues->setObjectName(QStringLiteral("edValues"));
  edValues->setGeometry(8, 80, 430, 23);
  edValues->setFocusPolicy(Qt::StrongFocus);
  edValues->setAccessibleName(QStringLiteral("Widths of a row of bins, separated by commas"));
  setHint(edValues,
          QStringLiteral("For a Row of Bins:\r\n\r\nEnter a set of Measurements (separated "
                         "by commas)"));

  pWarn = new QWidget(c);
  pWarn->setObjectName(QStringLiteral("pWarn"));
  pWarn->setGeometry(5, 455, 436, 42);
  pWarn->setAutoFillBackground(true);
  QPalette lime = pWarn->palette();
  lime.setColor(QPalette::Window, QColor(0, 255, 0));
  pWarn->setPalette(lime);
  btnCutList = new QPushButton(QStringLiteral("Click here to view the Cut List"), pWarn);
  btnCutList->setObjectName(QStringLiteral("btnCutList"));
  btnCutList->setGeometry(3, 4, 430, 35);
  btnCutList->setFont(boldFont(btnCutList, 16));
  pressWithReturn(btnCutList);  // Return presses it as Space does
  connect(btnCutList, &QPushButton::clicked, this,
          [this] { guarded([this] { btnCutListClick(); }); });

  // Converting is a command of its own, above Exit, never a side effect of anything else.
  miConvert = new QAction(QStringLiteral("Convert to Millimetres..."), this);
  miConvert->setObjectName(QStringLiteral("miConvert"));
  miFile->insertAction(miExit, miConvert);
  connect(miConvert, &QAction::triggered, this, [this] { guarded([this] { miConvertClick(); }); });

  guarded([this] { FormCreate(); });
}

void Tfm_Layout::FormCreate() {
  setWindowTitle(COM_APPNAME + QStringLiteral(" - Part 1: Plan up to 10 rows of bins..."));
  FileIsOpen = false;
  MaxBar = static_cast<float>(kDesignWidth - 30);
  setFieldWidths(static_cast<int>(MaxBar));
  createRows();
  buildTabOrder();
  edValues->setFocus();  // typing starts in the entry field
}

void Tfm_Layout::buildTabOrder() {
  // The entry field, then row by row its apply button and its bar, then the cut list and the
  // status cells.
  QWidget* previous = edValues;
  for (std::size_t i = 0; i < B.size(); ++i) {
    QWidget::setTabOrder(previous, B[i]);
    QWidget::setTabOrder(B[i], P[i]);
    previous = P[i];
  }
  QWidget::setTabOrder(previous, btnCutList);
  QWidget::setTabOrder(btnCutList, status.Status0);
  QWidget::setTabOrder(status.Status0, status.Status1);
}

void Tfm_Layout::createRows() {
  for (int i = 0; i < 10; ++i) {
    const int top = 103 + 35 * i;
    auto* button = new QPushButton(QStringLiteral(">"), client());
    button->setObjectName(QStringLiteral("edBtn%1").arg(i));
    button->setGeometry(8, top, 20, 35);
    button->setFont(boldFont(button, 12));
    pressWithReturn(button);  // Return presses it as Space does
    button->setAccessibleName(QStringLiteral("Apply to row %1").arg(i + 1));
    setHint(button, QStringLiteral("Apply the input values (from above) to this Row"));
    connect(button, &QPushButton::clicked, this,
            [this, button] { guarded([this, button] { ApplyClick(rowOf(button)); }); });
    B[i] = button;

    auto* bar = new PanelButton(QString(), kSilver, client());
    bar->setObjectName(QStringLiteral("Bin%1").arg(i));
    bar->setGeometry(28, top, 20, 35);
    bar->setFont(boldFont(bar, 10));
    bar->setFrameStyle(QFrame::Panel | QFrame::Raised);
    bar->setLineWidth(2);
    setHint(bar, kBarHint);
    bar->setAccessibleName(barName(i, QString()));
    bar->setAccessibleDescription(kBarHint);
    // Qt places only controls that take the focus in the tab order; AdjustPanels takes empty
    // bars out of it again.
    bar->setFocusPolicy(Qt::StrongFocus);
    connect(bar, &PanelButton::clicked, this,
            [this, bar] { guarded([this, bar] { PanelClick(rowOf(bar)); }); });
    P[i] = bar;
  }
}

void Tfm_Layout::setFieldWidths(int width) {
  Memo1->resize(width, Memo1->height());
  edValues->resize(width, edValues->height());
}

void Tfm_Layout::FormActivate() {
  lbProject->setText(COM_PRJNAME);
  lbProject->adjustSize();
  SetHints(miShow, miHide, hintDisplay());
  if (!FileIsOpen) {
    COM_BINFILE.open(COM_PRJFILE);
    FileIsOpen = true;
  }
  if (readRecord_) {
    edValues->clear();
    COM_BINFILE.load(COM_BINDATA);
    readRecord_ = false;
  }
  showUnit();
  AdjustPanels();
}

void Tfm_Layout::showUnit() {
  const std::string_view name = unitName(COM_BINDATA.unit);
  lbUnit->setText(QStringLiteral("Unit: ") +
                  QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
  lbUnit->setAccessibleName(lbUnit->text());
  lbUnit->adjustSize();
  lbUnit->move(lbProject->geometry().right() + 16, 4);
  miConvert->setText(COM_BINDATA.unit == LengthUnit::Millimetres
                         ? QStringLiteral("Convert to Inches...")
                         : QStringLiteral("Convert to Millimetres..."));
  edValues->setAccessibleName(
      COM_BINDATA.unit == LengthUnit::Millimetres
          ? QStringLiteral("Widths of a row of bins in millimetres, separated by commas")
          : QStringLiteral("Widths of a row of bins, separated by commas"));
}

void Tfm_Layout::activate() {
  try {
    FormActivate();
  } catch (const std::exception& e) {
    // The record in memory is not this project's: close without writing anything.
    showStandardError(QString::fromUtf8(e.what()));
    readFailed_ = true;
    close();
  }
}

bool Tfm_Layout::FormCloseQuery() {
  if (readFailed_) {
    COM_BINFILE.close();
    FileIsOpen = false;
    return true;
  }
  if (COM_PRJFILE.trimmed().isEmpty() || !FileIsOpen) return true;
  try {
    COM_BINFILE.storeAndClose(COM_BINDATA);
    FileIsOpen = false;
    return true;
  } catch (const std::exception& e) {
    showStandardError(QString::fromUtf8(e.what()));
  }
  // The user can always leave; the record in memory stays if they choose to stay.
  if (!services().dialogs->confirm(
          QStringLiteral("Your last changes could not be saved. Close this window anyway?"),
          /*defaultNo=*/true)) {
    return false;
  }
  COM_BINFILE.close();
  FileIsOpen = false;
  return true;
}

void Tfm_Layout::FormResize() {
  const int width = client()->width();
  MaxBar = static_cast<float>(width - 20);
  const int fieldWidth = static_cast<int>(MaxBar);
  setFieldWidths(fieldWidth);
  btnCutList->resize(fieldWidth, btnCutList->height());
  pWarn->resize(btnCutList->width() + 6, pWarn->height());
  AdjustPanels();
  WorkWindow::FormResize();
}

void Tfm_Layout::AdjustPanels() {
  if (!P[0]) return;  // rows not made yet
  const std::array<RowBar, 10> bars =
      computeRowBars(COM_BINDATA.COM_BINVALS, MaxBar, COM_BINDATA.unit);
  const QColor planned = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
  for (std::size_t i = 0; i < bars.size(); ++i) {
    PanelButton* bar = P[i];
    const QString caption = QString::fromStdString(bars[i].caption);
    captions_[i] = caption;
    bar->resize(bars[i].width, bar->height());
    const int room = bar->contentsRect().width() - 2 * bar->margin() - 4;
    bar->setText(fittedCaption(bar->fontMetrics(), caption, room));
    bar->setColour(bars[i].width == 0 ? kSilver : planned);
    const QString name = barName(static_cast<int>(i), caption);
    bar->setAccessibleName(name);
    setHint(bar, caption.isEmpty() ? kBarHint : name + QStringLiteral("\r\n\r\n") + kBarHint);
    // A bar with bins is a stop for the keyboard; an empty one has nothing to load.
    bar->setFocusPolicy(caption.isEmpty() ? Qt::NoFocus : Qt::StrongFocus);
  }
}

void Tfm_Layout::ApplyClick(int row) {
  if (row < 0 || row > 9) return;
  const std::string text = cleanRowText(edValues->text().toStdString());
  const std::vector<std::string> values = splitRowValues(text);
  // A row has room for ten bins; more are refused whole rather than cut short unseen.
  if (values.size() > kRowBins) {
    services().dialogs->message(
        QStringLiteral("A row holds ten bins: please enter at most ten widths (%1 were entered).")
            .arg(values.size()));
    edValues->setFocus();
    return;
  }
  if (COM_BINDATA.unit == LengthUnit::Millimetres) {
    applyMillimetres(row, text, values);
    return;
  }
  // Every value is read before the row changes: a text that is not a number ends here with the
  // row, its bar and the record as they were, and the entry as typed.
  std::array<float, 10> widths{};
  bool rejected = false;
  for (std::size_t column = 0; column < values.size(); ++column) {
    hVal->setText(typedText(values[column]));
    // Letters, or a zero below the line, are no measurement at all.
    bool measurement = true;
    try {
      hVal->setText(EditTape(hVal, COM_TAPEERROR));
    } catch (const ConversionError&) {
      measurement = false;
    } catch (const ArithmeticError&) {
      measurement = false;
    }
    if (!measurement) {
      services().dialogs->message(QStringLiteral("Invalid Tape Measurement!"));
      edValues->setFocus();
      return;
    }
    if (COM_TAPEERROR) {
      hVal->setText(QStringLiteral("0"));
      rejected = true;
    }
    widths[column] = FullFractionToFloat(hVal->text().toStdString());
  }
  COM_BINDATA.COM_BINVALS[static_cast<std::size_t>(row)] = widths;
  edValues->setText(QString::fromStdString(rowValuesText(widths)));
  // The hidden scratch field had the focus for the message; typing goes to the entry field.
  if (rejected) edValues->setFocus();
  AdjustPanels();
}

void Tfm_Layout::applyMillimetres(int row, const std::string& cleaned,
                                  const std::vector<std::string>& values) {
  if (const auto typed = decimalCommaIn(cleaned)) {
    services().dialogs->message(
        QStringLiteral("Widths in a row are separated by commas, so \"%1\" is not read as one "
                       "width: use a full stop as the decimal point (%2), or a blank after the "
                       "comma for two widths.")
            .arg(typedText(*typed), typedText(*typed).replace(QLatin1Char(','), QLatin1Char('.'))));
    edValues->setFocus();
    return;
  }
  // Every value is read before the row changes: a bad one leaves the row and the entry as they
  // were, so the user corrects it where it stands.
  const std::optional<std::array<float, 10>> widths = millimetreRow(values);
  if (!widths) {
    services().dialogs->message(QStringLiteral("Invalid Tape Measurement!"));
    edValues->setFocus();
    return;
  }
  COM_BINDATA.COM_BINVALS[static_cast<std::size_t>(row)] = *widths;
  edValues->setText(QString::fromStdString(rowValuesText(*widths, LengthUnit::Millimetres)));
  AdjustPanels();
}

void Tfm_Layout::miConvertClick() {
  if (!FileIsOpen || readFailed_) return;  // nothing of this project to convert
  const bool toMetric = COM_BINDATA.unit == LengthUnit::Inches;
  const LengthUnit to = toMetric ? LengthUnit::Millimetres : LengthUnit::Inches;
  if (const auto problem = conversionProblem(COM_BINDATA, to)) {
    services().dialogs->message(QString::fromStdString(*problem));
    return;
  }
  const QString question =
      toMetric ? QStringLiteral(
                     "Convert the project %1 to millimetres?\r\n\r\nEvery width "
                     "and measurement is rounded to the nearest 0.1 mm, and the "
                     "project is saved in millimetres.")
               : QStringLiteral(
                     "Convert the project %1 to inches?\r\n\r\nEvery width and "
                     "measurement is rounded to the nearest 1/64, and the project is "
                     "saved in inches.");
  // Enter answers No: the rounding cannot be undone by converting back.
  if (!services().dialogs->confirm(question.arg(COM_PRJNAME), /*defaultNo=*/true)) return;
  const COM_BINREC converted = convertProject(COM_BINDATA, to);
  // Saved before it is shown: a failure leaves the project in memory and on disk as it was.
  COM_BINFILE.store(converted);
  COM_BINDATA = converted;
  // What is typed in the entry field stays as typed; it is read in the new unit when applied.
  showUnit();
  AdjustPanels();
  services().dialogs->message(toMetric ? QStringLiteral("The project is now in millimetres.")
                                       : QStringLiteral("The project is now in inches."));
  edValues->setFocus();
}

void Tfm_Layout::PanelClick(int row) {
  if (row < 0 || row > 9) return;
  const QString& caption = captions_[static_cast<std::size_t>(row)];
  const qsizetype at = caption.indexOf(QStringLiteral(" ("));
  edValues->setText(at > 0 ? caption.left(at - 1) : QString());
  // The row is loaded to be edited: typing goes on there.
  edValues->setFocus();
}

void Tfm_Layout::btnCutListClick() {
  const bool anyBins = std::any_of(captions_.begin(), captions_.end(),
                                   [](const QString& caption) { return !caption.isEmpty(); });
  if (!anyBins) {
    services().dialogs->message(QStringLiteral("No bins in the Plan!"));
    edValues->setFocus();
    return;
  }
  {
    Tfm_CutList cutList;
    services().modal->run(cutList);
    // The record in memory is read back from the file only when the file has it: a cut-list
    // window that could not save leaves its changes, and rows applied here, to be saved later.
    readRecord_ = cutList.recordSaved();
    activate();
  }
  SetHints(miShow, miHide, hintDisplay());
}

}  // namespace hm
