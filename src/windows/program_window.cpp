#include "program_window.h"

#include "platform/guard.h"
#include "platform/services.h"
#include "window_common.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMargins>
#include <QMenuBar>
#include <QShortcut>
#include <QTimer>

#include <algorithm>

namespace hm {

void ProgramWindow::FormChangeBounds() { FitForm(*this); }

void ProgramWindow::activate() {
  guarded([this] { FormActivate(); });
}

QMargins ProgramWindow::expectedFrame() const {
  if (frameGeometry() != geometry()) return {};  // framed already: Qt places the frame itself
  for (QWidget* w : QApplication::topLevelWidgets()) {
    const QRect f = w->frameGeometry();
    const QRect g = w->geometry();
    if (w != this && w->isVisible() && f != g) {
      return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(),
                      f.bottom() - g.bottom());
    }
  }
  return {};
}

QRect ProgramWindow::openOver() const { return QRect(QPoint(0, 0), services().screen->size()); }

void ProgramWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (firstShown_) return;
  firstShown_ = true;
  // F10 opens the first menu, as on other desktops; Alt and the underlined letters work too.
  if (auto* bar = qobject_cast<QMenuBar*>(menuWidget())) {
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, bar, [bar] {
      for (QAction* action : bar->actions()) {
        if (action->isVisible() && action->isEnabled() && !action->isSeparator()) {
          bar->setActiveAction(action);
          return;
        }
      }
    });
  }
  const QRect over = openOver();
  // Before the window manager has framed a new window, Qt knows no frame and places its client
  // area where the frame should go: the title bar would land above the screen. The frame of a
  // window already on the screen tells how large it will be.
  const QMargins frameMargins = expectedFrame();
  const QSize frame = frameGeometry().size().grownBy(frameMargins);
  move(std::max(0, over.center().x() - frame.width() / 2) + frameMargins.left(),
       std::max(0, over.center().y() - frame.height() / 2) + frameMargins.top());
  // Activation runs once the window is on the screen, so that its messages appear over it. The
  // window manager has framed it by then: the frame may have put the title bar above the screen.
  QTimer::singleShot(0, this, [this] {
    guarded([this] { FormChangeBounds(); });
    activate();
  });
}

void ProgramWindow::closeEvent(QCloseEvent* event) {
  bool agree = false;
  guarded([&] { agree = FormCloseQuery(); });
  if (agree) {
    event->accept();
  } else {
    event->ignore();
  }
}

void ProgramWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  guarded([this] {
    FormResize();
    if (isVisible()) FormChangeBounds();
  });
}

void ProgramWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  if (isVisible()) guarded([this] { FormChangeBounds(); });
}

}  // namespace hm
