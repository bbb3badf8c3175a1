#include "window_common.h"

#include "core/build_settings.h"
#include "core/com_state.h"
#include "core/settings_store.h"
#include "platform/services.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <algorithm>

namespace hm {
namespace {

// Space, Return or Enter, not repeated by holding the key: what presses a button.
bool pressesControl(const QKeyEvent& event) {
  const int key = event.key();
  return !event.isAutoRepeat() &&
         (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter);
}

// Drops tool-tip events application-wide while the hint display is off.
class HintFilter final : public QObject {
 public:
  bool on = true;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!on && (event->type() == QEvent::ToolTip || event->type() == QEvent::WhatsThis)) {
      return true;
    }
    return QObject::eventFilter(watched, event);
  }
};

// Panels used as buttons are announced as buttons, and status cells that open a page as links;
// both are named by their text, described by their hint, and can be pressed.
template <typename Pressable, QAccessible::Role kRole>
class PressableAccessible final : public QAccessibleWidget {
 public:
  explicit PressableAccessible(Pressable* widget) : QAccessibleWidget(widget, kRole) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
      return static_cast<const Pressable*>(widget())->text();
    }
    if (t == QAccessible::Description && widget()->accessibleDescription().isEmpty()) {
      return widget()->toolTip();
    }
    return QAccessibleWidget::text(t);
  }
  QStringList actionNames() const override {
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    if (action == pressAction()) {
      Q_EMIT static_cast<Pressable*>(widget())->clicked();
      return;
    }
    QAccessibleWidget::doAction(action);
  }
};

QAccessibleInterface* panelButtonAccessible(const QString& className, QObject* object) {
  if (className == QLatin1String("hm::PanelButton") && object && object->isWidgetType()) {
    return new PressableAccessible<PanelButton, QAccessible::Button>(
        static_cast<PanelButton*>(object));
  }
  return nullptr;
}

QAccessibleInterface* statusCellAccessible(const QString& className, QObject* object) {
  if (className == QLatin1String("hm::StatusCell") && object && object->isWidgetType()) {
    return new PressableAccessible<StatusCell, QAccessible::Link>(static_cast<StatusCell*>(object));
  }
  return nullptr;
}

// Return and Enter on a button: pressed down with the key, clicked when it is let go.
class ReturnPresses final : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || !button->isEnabled()) return false;
    if (key->isAutoRepeat()) return true;
    if (event->type() == QEvent::KeyPress) {
      button->setDown(true);
    } else if (button->isDown()) {
      button->setDown(false);
      button->click();
    }
    return true;
  }
};

HintFilter& hintFilter() {
  static HintFilter* filter = [] {
    auto* f = new HintFilter;
    if (QCoreApplication* app = QCoreApplication::instance()) {
      f->setParent(app);
      app->installEventFilter(f);
    }
    return f;
  }();
  return *filter;
}

}  // namespace

void pressWithReturn(QAbstractButton* button) {
  static ReturnPresses* presses = [] {
    auto* p = new ReturnPresses;
    if (QCoreApplication* app = QCoreApplication::instance()) p->setParent(app);
    return p;
  }();
  button->installEventFilter(presses);
}

void setHintDisplay(bool on) { hintFilter().on = on; }
bool hintDisplay() { return hintFilter().on; }

void SetHints(QAction* Show, QAction* Hide, bool State) {
  setHintDisplay(State);
  if (Show) Show->setChecked(State);
  if (Hide) Hide->setChecked(!State);
}

QFont boldFont(const QWidget* widget, int pointSize) {
  QFont f = widget->font();
  f.setBold(true);
  if (pointSize > 0) f.setPointSize(pointSize);
  return f;
}

void setHint(QWidget* widget, const QString& hint) {
  QString text = hint;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  widget->setToolTip(text);
}

void FitForm(QWidget& form) {
  const QSize screen = services().screen->size();
  // The frame's corner, title bar included: a window's pos() is the corner of its client area
  // until the window manager has told Qt the frame.
  const QPoint corner = form.isWindow() ? form.frameGeometry().topLeft() : form.pos();
  QPoint pos = corner;
  int width = form.width();
  const int height = form.height();
  if (pos.x() < 0) pos.setX(0);
  if (pos.y() < 0) pos.setY(0);
  if (width > screen.width()) {
    // The smallest allowed width; on a screen narrower than that the window simply stays wider.
    width = std::max(form.minimumWidth(), 0);
    if (width != form.width()) form.resize(width, height);
    width = form.width();
  }
  if (height > screen.height()) pos.setY(0);
  if (pos.x() + width > screen.width()) pos.setX(std::max(0, screen.width() - width));
  if (pos.y() + height > screen.height()) pos.setY(std::max(0, screen.height() - height - 30));
  if (pos != corner) form.move(pos);
}

QSize fittingSize(QSize wanted) {
  // Title bar and borders, in the logical pixels of the window.
  constexpr int kFrameWidth = 8;
  constexpr int kFrameHeight = 40;
  const QSize screen = services().screen->size();
  return QSize(std::min(wanted.width(), std::max(1, screen.width() - kFrameWidth)),
               std::min(wanted.height(), std::max(1, screen.height() - kFrameHeight)));
}

QString eulaAddress(const QString& name) { return siteUrl() + name + QStringLiteral("-eula"); }

bool ShowEULA() {
  QString name = ThisAppName();
  name.chop(1);  // the trailing "\"
  return services().shell->openUrl(eulaAddress(name));
}

QStringList userGuidePlaces(const QString& exeDir, const QString& buildDir) {
  // The bare name first: a guide in the working folder wins, as it always has.
  QStringList places{QStringLiteral("UserGuide.pdf")};
  if (!exeDir.isEmpty()) {
    places << QDir::cleanPath(exeDir + QStringLiteral("/../share/hollowmere/UserGuide.pdf"));
  }
  // Only a copy that runs from its build tree reads the guide there: an installed copy never opens
  // a file at a path of the machine it was built on.
  const QString tree = QDir::cleanPath(buildDir);
  if (!buildDir.isEmpty() && QDir::cleanPath(exeDir).startsWith(tree + QLatin1Char('/'))) {
    places << tree + QStringLiteral("/UserGuide.pdf");
  }
  return places;
}

QString findUserGuide(const QStringList& places) {
  for (const QString& place : places) {
    if (QFileInfo(place).isFile()) return place;
  }
  return QStringLiteral("UserGuide.pdf");
}

namespace {

// The build tree that a copy run from it lies in: the nearest folder above the program that holds
// the build's CMakeCache.txt. Found at run time, so that no path of the machine that built the
// program is kept inside it.
QString buildTreeAbove(const QString& exeDir) {
  if (exeDir.isEmpty()) return {};
  QDir dir(exeDir);
  for (int up = 0; up < 4 && dir.cdUp(); ++up) {
    if (QFileInfo(dir.filePath(QStringLiteral("CMakeCache.txt"))).isFile()) return dir.path();
  }
  return {};
}

}  // namespace

bool openUserGuide() {
  const QString exeDir =
      QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
  const QString place = findUserGuide(userGuidePlaces(exeDir, buildTreeAbove(exeDir)));
  return services().shell->openDocument(place);
}

DisplayField::DisplayField(QWidget* parent) : QLineEdit(parent) {
  setReadOnly(true);
  setFocusPolicy(Qt::NoFocus);
  setContextMenuPolicy(Qt::NoContextMenu);
}

void DisplayField::mousePressEvent(QMouseEvent* event) {
  event->accept();
  Q_EMIT clicked();
}

void DisplayField::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  if (!(focusPolicy() & Qt::TabFocus)) Q_EMIT entered();
}

void DisplayField::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (!(focusPolicy() & Qt::TabFocus)) Q_EMIT left();
}

StatusCell::StatusCell(QWidget* parent) : DisplayField(parent) {
  static const bool registered = [] {
    QAccessible::installFactory(statusCellAccessible);
    return true;
  }();
  Q_UNUSED(registered);
  setFocusPolicy(Qt::TabFocus);
  setCursor(Qt::PointingHandCursor);
}

void StatusCell::focusInEvent(QFocusEvent* event) {
  DisplayField::focusInEvent(event);
  deselect();  // a cell is pressed, not copied from: no highlighted text
}

void StatusCell::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
    event->accept();  // opened when the key is let go, as a button is
    return;
  }
  DisplayField::keyPressEvent(event);
}

void StatusCell::keyReleaseEvent(QKeyEvent* event) {
  if (pressesControl(*event)) {
    event->accept();
    Q_EMIT clicked();
    return;
  }
  DisplayField::keyReleaseEvent(event);
}

PanelButton::PanelButton(const QString& caption, const QColor& colour, QWidget* parent)
    : QLabel(caption, parent) {
  static const bool registered = [] {
    QAccessible::installFactory(panelButtonAccessible);
    return true;
  }();
  Q_UNUSED(registered);
  setAlignment(Qt::AlignCenter);
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
  setAutoFillBackground(true);
  QFont f = font();
  f.setBold(true);
  setFont(f);
  setColour(colour);
  setCursor(Qt::PointingHandCursor);
}

void PanelButton::setColour(const QColor& colour) {
  QPalette p = palette();
  p.setColor(QPalette::Window, colour);
  setPalette(p);
}

void PanelButton::keyPressEvent(QKeyEvent* event) {
  if (pressesControl(*event)) {
    event->accept();
    Q_EMIT clicked();
    return;
  }
  QLabel::keyPressEvent(event);
}

void PanelButton::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  if (!hasFocus()) return;
  QPainter painter(this);
  QStyleOptionFocusRect focus;
  focus.initFrom(this);
  focus.rect = rect().adjusted(3, 3, -3, -3);
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
}

void PanelButton::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    Q_EMIT clicked();
  }
}

StatusBar makeStatusBar(QWidget* client, const QString& barName) {
  StatusBar s;
  s.bar = new QWidget(client);
  s.bar->setObjectName(barName);
  const auto cell = [&](const char* name, const QString& text, const QString& hint, bool opens) {
    DisplayField* c = opens ? new StatusCell(s.bar) : new DisplayField(s.bar);
    c->setObjectName(QString::fromLatin1(name));
    c->setText(text);
    c->setAlignment(Qt::AlignCenter);
    QPalette p = c->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Window));
    c->setPalette(p);
    setHint(c, hint);
    return c;
  };
  s.Status0 = cell("Status0", QStringLiteral("License"), COM_HINT_EULA, true);
  s.Status1 = cell("Status1", COM_COPYRIGHT, COM_HINT_COPYRIGHT, true);
  s.Status1->setAccessibleName(QStringLiteral("Disclaimer: ") + COM_COPYRIGHT);
  s.Status2 = cell("Status2", QStringLiteral("Version"), COM_APPVERSION, false);
  s.Status2->setAccessibleName(QStringLiteral("Version"));
  layoutStatusBar(s, client->width(), client->height());
  return s;
}

void layoutStatusBar(const StatusBar& s, int clientWidth, int clientHeight) {
  s.bar->setGeometry(0, clientHeight - kStatusBarHeight, clientWidth, kStatusBarHeight);
  s.Status0->setGeometry(0, 0, COM_VERBAR, kStatusBarHeight);
  s.Status1->setGeometry(COM_VERBAR, 0, std::max(0, clientWidth - 2 * COM_VERBAR),
                         kStatusBarHeight);
  s.Status2->setGeometry(clientWidth - COM_VERBAR, 0, COM_VERBAR, kStatusBarHeight);
}

}  // namespace hm
