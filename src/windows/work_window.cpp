/*
 * Builds the frame shared by the working windows: a scroll area holding a client widget with a
 * smallest size, the status bar inside that client, and the File and Help menus. The constructor
 * sizes the window to fit the screen, scrolling where it cannot. After that, each resize of the
 * client reaches the event filter, which runs FormResize to lay out the status bar again. Menu
 * actions and status-cell clicks run inside guarded, and child windows go through runChild, which
 * shows them modally and then activates this window again.
 */
#include "work_window.h"

#include "core/com_state.h"
#include "platform/guard.h"
#include "platform/services.h"
#include "windows/tfm_about.h"
#include "windows/tfm_disclaimer.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>

namespace hm {

WorkWindow::WorkWindow(const QString& objectName, QSize designClient, QSize smallestClient,
                       const QString& statusBarName) {
  setObjectName(objectName);
  // The client area keeps its smallest size; on a screen too small for it (a large scale factor)
  // the window may be smaller, and scrolls.
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("scroll"));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setFocusPolicy(Qt::NoFocus);  // the keyboard goes to the controls inside
  client_ = new QWidget;
  client_->setObjectName(QStringLiteral("client"));
  client_->setMinimumSize(smallestClient);
  client_->resize(designClient);
  // Without this filter the client's resizes would not reach FormResize, and the status bar would
  // stay where it was first placed.
  client_->installEventFilter(this);
  scroll_->setWidget(client_);
  setCentralWidget(scroll_);
  // The bar is a child of the client, so it scrolls with the controls and is placed in client
  // coordinates.
  status = makeStatusBar(client_, statusBarName);
  connectStatusBar(this, status);
  buildMenu();
  const int menu = menuBar()->sizeHint().height();
  const QSize room = fittingSize(QSize(smallestClient.width(), smallestClient.height() + menu));
  // The scroll area may be smaller than the client by as much as fittingSize took off. For
  // example, a 800x600 client with a 25-pixel menu asks for 800x625; if only 800x500 fits, the
  // scroll area's minimum becomes 800x475 and the rest is scrolled to.
  scroll_->setMinimumSize(room.width(), room.height() - menu);
  // The design size is never smaller than the smallest size, so the window never opens already
  // scrolled on a screen with room.
  QSize wanted = designClient.expandedTo(smallestClient);
  wanted.rheight() += menu;
  // A window that must scroll up and down gets the width of the scroll bar too, rather than a
  // second bar to scroll sideways.
  if (fittingSize(wanted).height() < wanted.height()) {
    wanted.rwidth() += scroll_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_);
  }
  // Fitted once more, so the extra scroll-bar width cannot push the window off the screen.
  resize(fittingSize(wanted));
}

bool WorkWindow::eventFilter(QObject* watched, QEvent* event) {
  // The client area follows the window through the scroll area, after the window's own resize.
  if (watched == client_ && event->type() == QEvent::Resize) guarded([this] { FormResize(); });
  return ProgramWindow::eventFilter(watched, event);
}

void WorkWindow::buildMenu() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));
  // Creates a named menu item that calls the given member handler; the handler runs inside
  // guarded.
  const auto action = [this](QMenu* menu, const char* name, const QString& caption,
                             void (WorkWindow::*handler)()) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this,
            [this, handler] { guarded([&] { (this->*handler)(); }); });
    return a;
  };
  miFile = bar->addMenu(QStringLiteral("&File"));
  miFile->setObjectName(QStringLiteral("miFile"));
  miExit = action(miFile, "miExit", QStringLiteral("Exit"), &WorkWindow::miExitClick);
  miHelp = bar->addMenu(QStringLiteral("&Help"));
  miHelp->setObjectName(QStringLiteral("miHelp"));
  miHints = miHelp->addMenu(QStringLiteral("Hints"));
  miHints->setObjectName(QStringLiteral("miHints"));
  miShow = action(miHints, "miShow", QStringLiteral("Show"), &WorkWindow::miShowClick);
  miShow->setCheckable(true);
  miHide = action(miHints, "miHide", QStringLiteral("Hide"), &WorkWindow::miHideClick);
  miHide->setCheckable(true);
  miGuide = action(miHelp, "miGuide", QStringLiteral("User Guide"), &WorkWindow::miGuideClick);
  miAbout = action(miHelp, "miAbout", QStringLiteral("About"), &WorkWindow::miAboutClick);
  // Ticks Show or Hide to match the application-wide setting, so every window's menu agrees with
  // it.
  SetHints(miShow, miHide, hintDisplay());
}

void WorkWindow::FormResize() { AdjustStatusBar(); }

void WorkWindow::miExitClick() { close(); }

void WorkWindow::miShowClick() { SetHints(miShow, miHide, true); }

void WorkWindow::miHideClick() { SetHints(miShow, miHide, false); }

void WorkWindow::miGuideClick() {
  if (!openUserGuide()) {
    services().dialogs->message(QStringLiteral("Document not found - reinstall software"));
  }
}

void WorkWindow::miAboutClick() {
  // Filled in before the About window is constructed.
  REPLACEMENTDATA = COM_APP_DESC;
  THISCOPYRIGHT = COM_COPYRIGHT;
  Tfm_About about;
  runChild(about);
}

void WorkWindow::Status0Click() {
  if (!ShowEULA()) services().dialogs->message(QStringLiteral("Website not available"));
}

void WorkWindow::Status1Click() {
  Tfm_Disclaimer disclaimer;
  runChild(disclaimer);
}

// Called only for cells that are not keyboard stops; disabling the cell moves the focus away from
// it. StatusExit enables it again.
void WorkWindow::StatusEnter(QWidget* cell) { cell->setEnabled(false); }

void WorkWindow::StatusExit(QWidget* cell) { cell->setEnabled(true); }

void WorkWindow::AdjustStatusBar() { layoutStatusBar(status, client_->width(), client_->height()); }

void WorkWindow::runChild(QWidget& child) {
  services().modal->run(child);
  // Activating the window again after the child closes is what runs FormActivate again.
  activate();
}

QRect WorkWindow::openOver() const {
  // Picks any other visible main window that is active, usually the one that opened this window.
  // When there is none, the base class placement applies.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w != this && w->isVisible() && qobject_cast<QMainWindow*>(w) && w->isActiveWindow()) {
      return w->frameGeometry();
    }
  }
  return ProgramWindow::openOver();
}

}  // namespace hm
