#pragma once

#include <QAccessible>
#include <QApplication>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

// What a user of the keyboard or of a screen reader meets in a window.
namespace hm::test {

// The widget that stands for `w` when `w` has no name of its own: the combo box of its editable
// field.
inline QWidget* announced(QWidget* w) {
  QWidget* parent = w ? w->parentWidget() : nullptr;
  return parent && parent->focusProxy() == w ? parent : w;
}

// The name a screen reader gives the widget.
inline QString accessibleName(QWidget* w) {
  QAccessibleInterface* a = w ? QAccessible::queryAccessibleInterface(w) : nullptr;
  return a ? a->text(QAccessible::Name) : QString();
}

inline QAccessible::Role accessibleRole(QWidget* w) {
  QAccessibleInterface* a = w ? QAccessible::queryAccessibleInterface(w) : nullptr;
  return a ? a->role() : QAccessible::NoRole;
}

// The controls of `window` that can take the focus (shown, enabled, any focus policy) but have no
// name for a screen reader, by object and class name.
inline QStringList unnamedFocusable(QWidget* window) {
  QStringList unnamed;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->window() != window || w->focusPolicy() == Qt::NoFocus || !w->isVisibleTo(window) ||
        !w->isEnabled()) {
      continue;
    }
    QWidget* spoken = announced(w);
    if (accessibleName(spoken).trimmed().isEmpty() && accessibleName(w).trimmed().isEmpty()) {
      unnamed << spoken->objectName() + QLatin1Char(':') +
                     QString::fromLatin1(spoken->metaObject()->className());
    }
  }
  return unnamed;
}

// The names of the controls met pressing Tab from `first` (its own name first), until the focus
// comes back to it or after `limit` presses. The window must be active.
inline QStringList tabWalk(QWidget* first, int limit = 60) {
  first->setFocus(Qt::TabFocusReason);
  QStringList names;
  QWidget* at = QApplication::focusWidget();
  for (int i = 0; i < limit && at; ++i) {
    const QString own = accessibleName(at);
    names << (own.isEmpty() ? accessibleName(announced(at)) : own);
    QTest::keyClick(at, Qt::Key_Tab);
    at = QApplication::focusWidget();
    if (at == first) break;
  }
  return names;
}

}  // namespace hm::test
