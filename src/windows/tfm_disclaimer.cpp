/*
 * Shows a fixed summary of the disclaimer in a read-only memo with tooltip colours on a maroon
 * dialog. The size comes from fittingSize at construction and is recorded in DEFAULTWIDE and
 * DEFAULTHIGH. Every resize snaps back to that size, and every resize or move is passed through
 * FitForm to keep the window on the screen. At the first showing the dialog centres itself over a
 * visible top-level widget named "fmMain", or over the screen if there is none. The memo refuses
 * the keyboard focus by briefly disabling itself.
 */
#include "tfm_disclaimer.h"

#include "platform/guard.h"
#include "platform/services.h"
#include "windows/window_common.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QStringList>

#include <algorithm>

namespace hm {

// These are written by every construction, so they hold the size of the most recently created
// Disclaimer window.
int DEFAULTHIGH = 0;
int DEFAULTWIDE = 0;

// The paragraphs are joined with a blank line between each pair when they are put into the memo.
QStringList Tfm_Disclaimer::paragraphs() {
  return {
      QStringLiteral("Please Note: This information is Summary Data only. It is not part of and "
                     "does not replace the full and current License Agreement."),
      QStringLiteral("All information contained in and produced by this application is provided "
                     "for educational purposes only."),
      QStringLiteral("This information may not meet your needs. Although it is derived from "
                     "research and literature, its correctness, comprehensiveness and currency "
                     "cannot be guaranteed. You alone are responsible for any decisions you make "
                     "and any actions you take based on it."),
      QStringLiteral("Neither Quorvale, the author of this application, nor any other party "
                     "involved in preparing, publishing or distributing this software shall be "
                     "liable for any special, consequential or exemplary damages resulting from "
                     "its use."),
      QStringLiteral("Quorvale disclaims all warranties, express or implied, as to the quality, "
                     "accuracy, currency or suitability of this information for any purpose."),
      QStringLiteral("Quorvale and the author, developers and distributors of this application "
                     "take no responsibility for erroneous results caused by defects in it. "
                     "ACCESS TO AND USE OF THIS APPLICATION IS PROVIDED WITHOUT WARRANTY OF "
                     "MERCHANTABILITY OR FITNESS FOR A PARTICULAR PURPOSE OR ANY OTHER WARRANTY, "
                     "EXPRESS OR IMPLIED. In no event shall Quorvale be liable for any damages, "
                     "charges, claims, costs, losses or expenses of any kind arising from its "
                     "use."),
      QStringLiteral("By using this application, its documentation or any software contained in "
                     "it, you agree to abide by national and international copyright law and all "
                     "other applicable laws."),
      QStringLiteral("View the current License Acreement by clicking License at the bottom-left "
                     "of most Forms."),
  };
}

Tfm_Disclaimer::Tfm_Disclaimer(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Tfm_Disclaimer"));
  setWindowTitle(QStringLiteral("Disclaimer"));
  // On a screen too small for it (a large scale factor) the window is shorter, and the text scrolls.
  const QSize size = fittingSize(QSize(kClientWidth, kClientHeight));
  resize(size);
  // Asks the window manager for a fixed size too, so that the size rule rarely has to act.
  setFixedSize(size);
  QPalette maroon = palette();
  maroon.setColor(QPalette::Window, QColor(0x80, 0x00, 0x00));
  setPalette(maroon);
  setAutoFillBackground(true);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  // The memo is inset 8 pixels at the top and left, 6 at the right and 7 at the bottom, so the
  // maroon background shows around it as a border.
  Memo1->setGeometry(8, 8, size.width() - 14, size.height() - 15);
  Memo1->setReadOnly(true);
  Memo1->setAccessibleName(QStringLiteral("Disclaimer"));
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QPalette hint = Memo1->palette();
  // The text takes the style's tooltip colours.
  hint.setColor(QPalette::Base, hint.color(QPalette::ToolTipBase));
  hint.setColor(QPalette::Text, hint.color(QPalette::ToolTipText));
  Memo1->setPalette(hint);
  Memo1->setPlainText(paragraphs().join(QStringLiteral("\n\n")));
  Memo1->installEventFilter(this);

  FormCreate();
}

void Tfm_Disclaimer::FormCreate() {
  // The sizes are recorded after the fitting resize, so FormResize restores the fitted size rather
  // than the 510x535 design size.
  DEFAULTHIGH = height();
  DEFAULTWIDE = width();
}

void Tfm_Disclaimer::FormResize() {
  // The snap-back resize triggers another resizeEvent, which finds the sizes equal and stops.
  if (width() != DEFAULTWIDE || height() != DEFAULTHIGH) resize(DEFAULTWIDE, DEFAULTHIGH);
}

void Tfm_Disclaimer::FormChangeBounds() { FitForm(*this); }

// The memo only shows text: it gives the focus back as soon as it gets it. Disabling it takes the
// focus away at once, so the exit that this causes waits until the disabling is complete.
void Tfm_Disclaimer::Memo1Enter() {
  entering_ = true;
  Memo1->setEnabled(false);
  entering_ = false;
  // If disabling has taken the focus away, the exit that the guarded FocusOut skipped is run now,
  // which enables the memo again.
  if (!Memo1->hasFocus()) Memo1Exit();
}

void Tfm_Disclaimer::Memo1Exit() {
  // While Memo1Enter is disabling the memo, the FocusOut that this causes must not enable it again
  // partway through.
  if (entering_) return;
  Memo1->setEnabled(true);
}

void Tfm_Disclaimer::centreOverMainWindow() {
  const QWidget* main = nullptr;
  for (const QWidget* w : QApplication::topLevelWidgets()) {
    // If several visible windows have this name, the last one listed wins.
    if (w != this && w->isVisible() && w->objectName() == QLatin1String("fmMain")) main = w;
  }
  const QRect frame = frameGeometry();
  QRect over(QPoint(0, 0), services().screen->size());
  if (main) over = main->frameGeometry();
  // The position is not clamped here. If it falls off the screen, moveEvent's FitForm brings it
  // back.
  move(over.center() - QPoint(frame.width() / 2, frame.height() / 2));
}

void Tfm_Disclaimer::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (firstShown_) return;
  firstShown_ = true;
  guarded([&] { centreOverMainWindow(); });
}

void Tfm_Disclaimer::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  guarded([&] {
    FormResize();
    // FormResize runs first, so FitForm places the window at its restored size.
    FormChangeBounds();
  });
}

void Tfm_Disclaimer::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  guarded([&] { FormChangeBounds(); });
}

bool Tfm_Disclaimer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Memo1) {
    if (event->type() == QEvent::FocusIn) {
      guarded([&] { Memo1Enter(); });
    } else if (event->type() == QEvent::FocusOut) {
      guarded([&] { Memo1Exit(); });
    }
  }
  // Focus events are handled but still passed on, so the memo sees them as usual.
  return QDialog::eventFilter(watched, event);
}

}  // namespace hm
