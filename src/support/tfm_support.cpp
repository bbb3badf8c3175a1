/*
 * A three-page support dialog: instructions, a detail page where the user describes the error, and
 * the platform report built by hm::GetData, which is shown, saved to a file and finally sent as a
 * ticket address to the shell's URL opener. The three pages share one rectangle and the three
 * buttons share one place; showPage leaves only the chosen page and its button visible. Control
 * runs from FormActivate on first show, through btnContinueClick and btnDetailClick, which builds
 * and saves the report and records reportTime_ and reportFile_, to btnTicketClick, which sets
 * GOODRUN once the portal has opened. Button, show and resize handlers run inside guarded, and
 * every close returns FormCloseQuery's result.
 */
#include "tfm_support.h"

#include "core/app_version.h"
#include "core/build_settings.h"
#include "core/com_state.h"
#include "error_log.h"
#include "platform/guard.h"
#include "platform/private_files.h"
#include "platform/services.h"
#include "support_report.h"
#include "windows/window_common.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>

namespace hm {
namespace {

const QString kInstructions = QStringLiteral(
    "When you click CONTINUE, some basic information about your computer will be collected. This "
    "information will be valuable when your issue is being analyzed.\n"
    "\n"
    "The information collected will be displayed here so you can be assured that no personally "
    "identifiable information has been included.\n"
    "\n"
    "After viewing, you can proceed by clicking CREATE A SUPPORT TICKET.\n"
    "\n"
    "Part of the Ticket process provides you with the option to ATTACH A FILE. Use it to attach "
    "this information.");

// The stacked pages keep these margins to the window's right and bottom edges.
constexpr int kPageLeft = 10;
constexpr int kPageTop = 5;
// Example: at the minimum 520 by 300 window the pages are 497 wide (520 − 23) and 259 high (300 −
// 41).
constexpr int kPageRightMargin = kPageLeft + 13;
constexpr int kPageBottomMargin = kPageTop + 36;

// The label is parented, so Qt deletes it together with its parent.
QLabel* boldLabel(const QString& text, QWidget* parent, const char* name, int pointSize = 0) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setFont(boldFont(l, pointSize));
  return l;
}

QPlainTextEdit* memo(QWidget* parent, const char* name) {
  auto* m = new QPlainTextEdit(parent);
  m->setObjectName(QString::fromLatin1(name));
  m->setReadOnly(true);
  // Read-only, yet it scrolls, and its text can be selected and copied after a click.
  m->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  m->setFocusPolicy(Qt::ClickFocus);  // no tab stop
  // With the scroll bar always shown, the text width stays the same whether or not the report
  // overflows.
  m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  return m;
}

QPushButton* button(const QString& text, QWidget* parent, const char* name, bool tabStop) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  // Without auto-default, pressing Enter in one of the edits does not click whichever page button
  // is visible.
  b->setAutoDefault(false);
  if (!tabStop) b->setFocusPolicy(Qt::ClickFocus);
  return b;
}

}  // namespace

TFmSupport::TFmSupport(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FmSupport"));
  setWindowTitle(QStringLiteral("Request for Product Support"));
  setMinimumSize(kMinWidth, kMinHeight);
  resize(kClientWidth, kClientHeight);

  meInstructions = memo(this, "meInstructions");
  meInstructions->setPlainText(kInstructions);
  meInstructions->setAccessibleName(QStringLiteral("Instructions"));
  pnDetail = new QWidget(this);
  pnDetail->setObjectName(QStringLiteral("pnDetail"));
  pnDetail->setAutoFillBackground(true);
  buildDetailPage();
  mePlatform = memo(this, "mePlatform");
  for (QWidget* page :
       {static_cast<QWidget*>(meInstructions), pnDetail, static_cast<QWidget*>(mePlatform)}) {
    // All three pages start in the same rectangle; showPage decides which one is seen, and
    // FormResize later sizes them to the window.
    page->setGeometry(kPageLeft, kPageTop, 500, 255);
  }

  btnContinue = button(QStringLiteral("Continue"), this, "btnContinue", false);
  // The same caption as btnContinue, but only this button is a tab stop, so Tab can reach it from
  // the detail page's edits.
  btnDetail = button(QStringLiteral("Continue"), this, "btnDetail", true);
  btnTicket = button(QStringLiteral("Generate a Support Ticket"), this, "btnTicket", false);
  // 150 wide, or as wide as the longest caption needs in this font; the field follows them.
  const int buttonWidth = std::max(150, btnTicket->sizeHint().width());
  for (QPushButton* b : {btnContinue, btnDetail, btnTicket}) {
    b->setGeometry(10, 265, buttonWidth, 23);
  }
  edLogFile = new QLineEdit(this);
  edLogFile->setObjectName(QStringLiteral("edLogFile"));
  edLogFile->setFocusPolicy(Qt::ClickFocus);
  edLogFile->setReadOnly(true);
  edLogFile->setAccessibleName(QStringLiteral("Saved support report"));
  // The field starts 5 px right of the buttons and ends at x 510: with buttons 150 wide it sits at
  // x 165 and is 345 wide.
  edLogFile->setGeometry(15 + buttonWidth, 265, 510 - 15 - buttonWidth, 23);

  connect(btnContinue, &QPushButton::clicked, this,
          [this] { guarded([this] { btnContinueClick(); }); });
  connect(btnDetail, &QPushButton::clicked, this,
          [this] { guarded([this] { btnDetailClick(); }); });
  connect(btnTicket, &QPushButton::clicked, this,
          [this] { guarded([this] { btnTicketClick(); }); });

  // Runs during construction, so the report font, the version and the minimum-size layout are in
  // place before the first show.
  guarded([this] {
    FormCreate();
    FormResize();
  });
}

void TFmSupport::buildDetailPage() {
  auto* page = new QVBoxLayout(pnDetail);
  page->setContentsMargins(6, 4, 6, 6);
  page->setSpacing(4);

  lbDetail = boldLabel(QStringLiteral("Describe what you were doing when an error occurred"),
                       pnDetail, "lbDetail", font().pointSize() + 2);
  page->addWidget(lbDetail);

  gbError = new QGroupBox(pnDetail);
  gbError->setObjectName(QStringLiteral("gbError"));
  auto* errorBox = new QVBoxLayout(gbError);
  errorBox->setContentsMargins(8, 6, 8, 6);
  errorBox->setSpacing(3);
  lbError = boldLabel(QStringLiteral("Error Message"), gbError, "lbError");
  edError = new QLineEdit(gbError);
  edError->setObjectName(QStringLiteral("edError"));
  cbDuplicate = new QCheckBox(QStringLiteral("Error can be duplicated"), gbError);
  cbDuplicate->setObjectName(QStringLiteral("cbDuplicate"));
  cbDuplicate->setFont(boldFont(cbDuplicate));
  // The check box goes beside the edit: the page has no height to spare for a row of its own.
  auto* errorRow = new QHBoxLayout;
  errorRow->addWidget(edError, 1);
  errorRow->addWidget(cbDuplicate);
  errorBox->addWidget(lbError);
  errorBox->addLayout(errorRow);
  page->addWidget(gbError);

  gbForm = new QGroupBox(pnDetail);
  gbForm->setObjectName(QStringLiteral("gbForm"));
  auto* formBox = new QVBoxLayout(gbForm);
  formBox->setContentsMargins(8, 6, 8, 6);
  formBox->setSpacing(3);
  lbForm = boldLabel(QStringLiteral("Form Name: (see top of Window)"), gbForm, "lbForm");
  edForm = new QLineEdit(gbForm);
  edForm->setObjectName(QStringLiteral("edForm"));
  formBox->addWidget(lbForm);
  formBox->addWidget(edForm);
  page->addWidget(gbForm);

  lbNotes = boldLabel(QStringLiteral("Describe what you were doing when the error occurred:"),
                      pnDetail, "lbNotes");
  page->addWidget(lbNotes);
  meError = new QPlainTextEdit(pnDetail);
  meError->setObjectName(QStringLiteral("meError"));
  meError->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // With stretch 1 the memo takes all the height the other rows leave, and Tab moves focus on
  // instead of inserting a tab character.
  meError->setTabChangesFocus(true);
  page->addWidget(meError, 1);
}

void TFmSupport::FormCreate() {
  QFont f = mePlatform->font();
  f.setPointSize(10);
  mePlatform->setFont(f);
  // The version is read here and again at every FormActivate.
  ERR_APPVERSION = GetAppVersion();
}

void TFmSupport::showPage(QWidget* page, QPushButton* button) {
  for (QWidget* p :
       {static_cast<QWidget*>(meInstructions), pnDetail, static_cast<QWidget*>(mePlatform)}) {
    p->setVisible(p == page);
  }
  for (QPushButton* b : {btnContinue, btnDetail, btnTicket}) b->setVisible(b == button);
  // Raising keeps the chosen page and button above the siblings that share their rectangle.
  page->raise();
  button->raise();
}

void TFmSupport::FormActivate() {
  ERR_APPVERSION = GetAppVersion();
  showPage(meInstructions, btnContinue);
  // The saved-file field stays hidden until a report exists. GOODRUN is cleared so that a close
  // before the portal opens returns kResultCancel.
  edLogFile->hide();
  GOODRUN = false;
}

void TFmSupport::btnContinueClick() { showPage(pnDetail, btnDetail); }

void TFmSupport::btnDetailClick() {
  showPage(mePlatform, btnDetail);
  edLogFile->show();
  GetData();
  // The ticket button replaces btnDetail only after GetData has returned; if GetData throws,
  // btnDetail stays visible.
  showPage(mePlatform, btnTicket);
}

void TFmSupport::GetData() {
  Services& s = services();
  const ReportSources sources{*s.clock,       *s.environment,
                              *s.system,      QGuiApplication::applicationDisplayName(),
                              ERR_APPVERSION, ERRLOG};
  const SupportEntries entries{edError->text(), cbDuplicate->isChecked(), edForm->text(),
                               meError->toPlainText()};
  // This clock read is separate from the one inside hm::GetData. It sets the ticket number for
  // both the file name and the address.
  reportTime_ = s.clock->now();
  const QStringList lines = hm::GetData(sources, entries);
  mePlatform->clear();
  mePlatform->setPlainText(lines.join(QLatin1Char('\n')));
  saveReport(lines);
}

void TFmSupport::saveReport(const QStringList& lines) {
  // The instructions ask the user to attach the report to the ticket: it needs to be a file.
  const QString folder = !COM_PATH.isEmpty()
                             ? COM_PATH
                             : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // The file name is the application name, "-support-", the 14-digit ticket number and ".txt", in
  // COM_PATH or else the Documents folder.
  const QString app = COM_APPNAME.isEmpty() ? QStringLiteral("Hollowmere") : COM_APPNAME;
  const QString path = QDir::toNativeSeparators(QDir(folder).filePath(
      app + QStringLiteral("-support-") + ticketNumber(reportTime_) + QStringLiteral(".txt")));
#ifdef Q_OS_WIN
  const QString lineEnd = QStringLiteral("\r\n");
#else
  const QString lineEnd = QStringLiteral("\n");
#endif
  const std::optional<QString> failure =
      folder.isEmpty() ? std::optional<QString>(QStringLiteral("no folder to save it in"))
                       : writeWholeFile(path, (lines.join(lineEnd) + lineEnd).toUtf8());
  // When saving fails, reportFile_ is empty, the field shows the reason and the ticket address is
  // built without a report path.
  reportFile_ = failure ? QString() : path;
  edLogFile->setText(failure ? QStringLiteral("The report could not be saved: ") + *failure : path);
  // The cursor is moved to the start so that a long path shows its beginning.
  edLogFile->setCursorPosition(0);
}

void TFmSupport::btnTicketClick() {
  // The report is read back from the memo, which holds the lines joined by line feeds; because
  // error-log entries are escaped, each entry is still one line.
  const QStringList report = mePlatform->toPlainText().split(QLatin1Char('\n'));
  // The ticket is numbered as the report and its file are.
  const QDateTime ticketTime = reportTime_.isValid() ? reportTime_ : services().clock->now();
  const QString FULLURL = ticketAddress(siteUrl(), ticketTime, report, reportFile_);
  // Without a browser the user stays on the report and may try again, or close.
  if (!services().shell->openUrl(FULLURL)) return;
  // GOODRUN is set before done, so that FormCloseQuery answers kResultOk.
  GOODRUN = true;
  done(FormCloseQuery());
}

int TFmSupport::FormCloseQuery() const { return GOODRUN ? kResultOk : kResultCancel; }

// Escape and the window's close box also go through FormCloseQuery, so they return kResultCancel
// unless the portal was opened.
void TFmSupport::reject() { done(FormCloseQuery()); }

void TFmSupport::FormResize() {
  const int w = std::max(width(), kMinWidth);
  const int h = std::max(height(), kMinHeight);
  // resize is called only when a side is below the minimum. The nested resize event then finds
  // both sides within range and does not resize again. Example: 523 by 296 becomes 523 by 300, the
  // pages become 500 by 259 and the buttons move to y 270.
  if (w != width() || h != height()) resize(w, h);
  // Laid out for the size asked for: a window manager may report the new size only later.
  for (QWidget* page :
       {static_cast<QWidget*>(meInstructions), pnDetail, static_cast<QWidget*>(mePlatform)}) {
    page->setGeometry(kPageLeft, kPageTop, w - kPageRightMargin, h - kPageBottomMargin);
  }
  const int top = h - 30;
  for (QPushButton* b : {btnTicket, btnContinue, btnDetail}) b->move(b->x(), top);
  // The buttons and the field keep their x and height; the field stretches to 13 px from the right
  // edge.
  edLogFile->setGeometry(edLogFile->x(), top, w - edLogFile->x() - 13, edLogFile->height());
}

void TFmSupport::centreOverMainWindow() {
  const QWidget* main = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    // The last visible top-level window named "fmMain", other than this one, is taken.
    if (w != this && w->isVisible() && w->objectName() == QLatin1String("fmMain")) main = w;
  }
  const QRect area =
      main ? main->frameGeometry()
           : QRect(QPoint(0, 0), services().screen ? services().screen->size() : QSize(1024, 768));
  const QSize frame = frameGeometry().size();
  // Example: a main window at (100, 100), 800 by 600, and a frame of 540 by 340 place the dialog
  // at (230, 230). The max(0, …) keeps it from starting left of or above the screen.
  move(std::max(0, area.x() + (area.width() - frame.width()) / 2),
       std::max(0, area.y() + (area.height() - frame.height()) / 2));
}

void TFmSupport::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only the first show centres the dialog and resets its pages; a later show keeps the page the
  // user left.
  if (firstShown_) return;
  firstShown_ = true;
  centreOverMainWindow();
  guarded([this] { FormActivate(); });
}

void TFmSupport::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  guarded([this] { FormResize(); });
}

}  // namespace hm
