#include "EnterAsTab.h"

#include "WindowEventFilter.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

namespace platform {

EnterAsTab::EnterAsTab(QWidget* window) : QObject(window), m_window(window) { filterWindowEvents(window, this); }

EnterAsTab::~EnterAsTab() = default;

bool EnterAsTab::keepsEnter(QWidget* focus) {
    if (qobject_cast<QPushButton*>(focus)) return true;
    for (QWidget* w = focus; w; w = w->parentWidget()) {
        if (qobject_cast<QAbstractItemView*>(w)) return true;
        if (auto* te = qobject_cast<QTextEdit*>(w); te && !te->isReadOnly()) return true;
        if (auto* pe = qobject_cast<QPlainTextEdit*>(w); pe && !pe->isReadOnly()) return true;
        if (w->isWindow()) break;
    }
    return false;
}

bool EnterAsTab::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !m_window || !watched->isWidgetType()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::NoModifier && mods != Qt::ShiftModifier) return false;
    auto* target = static_cast<QWidget*>(watched);
    // Only the control with the focus, as the key first reaches it: a key that a
    // grid left unused and that travels on to its parents stays as it is.
    // (A window hosted in the main window's area has the main window as its
    // window(): the control need only lie inside ours.)
    if (target != QApplication::focusWidget() || (target != m_window && !m_window->isAncestorOf(target))) return false;
    if (keepsEnter(target)) return false;
    const bool back = mods == Qt::ShiftModifier;
    QKeyEvent tab(QEvent::KeyPress, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
    // Given to the window, not to the control: controls with sections of their
    // own (date edits) would take Tab to move between those sections.
    QApplication::sendEvent(m_window, &tab);
    return true;
}

}  // namespace platform
