#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QSize>
#include <QString>
#include <QStringList>

#include "platform/guard.h"

class QAbstractButton;
class QAction;
class QWidget;

// What the working windows share: the hint switch, the status bar, panels used as buttons,
// display-only fields, the licence page, the user guide and keeping a window on the screen.
namespace hm {

// The application-wide hint display. While it is off no tool tip appears anywhere.
void setHintDisplay(bool on);
bool hintDisplay();

// Switches the hint display and ticks Show or Hide to match.
void SetHints(QAction* Show, QAction* Hide, bool State);

// The widget's font in bold, at the given point size when one is given.
QFont boldFont(const QWidget* widget, int pointSize = 0);

// Sets a control's hint; "\r\n" in the program's texts becomes a line break.
void setHint(QWidget* widget, const QString& hint);

// Keeps a window on the screen after it was moved or resized. A window wider than the screen falls
// back to its smallest allowed width (its minimum width); the rule never fights the size rule.
void FitForm(QWidget& form);

// Lets Return and Enter press the button as Space does, on the key's release: a window the button
// opens then does not start in the middle of a key press.
void pressWithReturn(QAbstractButton* button);

// A window size made smaller where it would not fit on the screen, with room left for the title
// bar and the frame that the window manager adds.
QSize fittingSize(QSize wanted);

// The licence page for this program's file name; true when the system accepted the address.
bool ShowEULA();
// The licence page address for a name: the maker's site + name + "-eula".
QString eulaAddress(const QString& name);

// Where the user guide may be, in the order it is looked for: "UserGuide.pdf" in the current
// working folder, the installed copy (exeDir/../share/hollowmere/UserGuide.pdf), then, for a
// program inside the build tree buildDir, the copy the build made (buildDir/UserGuide.pdf).
QStringList userGuidePlaces(const QString& exeDir, const QString& buildDir);

// The first of the places that is a file; "UserGuide.pdf" when none is, so that the system is
// still asked and the user hears that the document is missing.
QString findUserGuide(const QStringList& places);

// Opens the user guide from the first place that holds one; true when the system accepted it.
bool openUserGuide();

// A single-line field that only shows: it shows no caret and cannot be edited. It reports a
// click, and reports getting and losing the focus (the window disables it then, and enables it
// again), unless it is a stop for the keyboard: such a field keeps the focus.
class DisplayField : public QLineEdit {
  Q_OBJECT

 public:
  explicit DisplayField(QWidget* parent = nullptr);

 Q_SIGNALS:
  void clicked();
  void entered();
  void left();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
};

// A status cell that opens something (the licence page, the disclaimer): a stop for the keyboard,
// where Space and Return open it as a click does, announced to assistive technology as a link
// named by its text. It keeps the focus when the keyboard brings it there.
class StatusCell : public DisplayField {
  Q_OBJECT

 public:
  explicit StatusCell(QWidget* parent = nullptr);

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
};

// A panel used as a button: bold centred caption, a colour, a single border, a click. Assistive
// technology is told it is a button. Given a focus policy, Space and Return click it, and a
// focus frame shows where the keyboard is.
class PanelButton : public QLabel {
  Q_OBJECT

 public:
  PanelButton(const QString& caption, const QColor& colour, QWidget* parent = nullptr);
  void setColour(const QColor& colour);

 Q_SIGNALS:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

// The status bar of a working window: a 23-pixel panel along the bottom edge holding "License",
// the notice line and "Version".
struct StatusBar {
  QWidget* bar = nullptr;
  DisplayField* Status0 = nullptr;
  DisplayField* Status1 = nullptr;
  DisplayField* Status2 = nullptr;
};
inline constexpr int kStatusBarHeight = 23;

// Builds the status bar at the bottom of `client` with its cells, texts and hints.
StatusBar makeStatusBar(QWidget* client, const QString& barName);

// Places the bar and its cells for a client area of the given size.
void layoutStatusBar(const StatusBar& status, int clientWidth, int clientHeight);

// Connects the cells to a window's handlers: clicks on "License" and the notice, and the cells
// getting and losing the focus.
template <class Window>
void connectStatusBar(Window* window, const StatusBar& s) {
  QObject::connect(s.Status0, &DisplayField::clicked, window,
                   [window] { guarded([window] { window->Status0Click(); }); });
  QObject::connect(s.Status1, &DisplayField::clicked, window,
                   [window] { guarded([window] { window->Status1Click(); }); });
  for (DisplayField* cell : {s.Status0, s.Status1, s.Status2}) {
    QObject::connect(cell, &DisplayField::entered, window,
                     [window, cell] { window->StatusEnter(cell); });
    QObject::connect(cell, &DisplayField::left, window,
                     [window, cell] { window->StatusExit(cell); });
  }
}

}  // namespace hm
