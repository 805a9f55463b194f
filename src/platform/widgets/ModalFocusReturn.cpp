#include "ModalFocusReturn.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <algorithm>

namespace platform {

namespace {

bool isModalWindow(QObject* receiver) {
    if (!receiver->isWidgetType()) return false;
    const auto* w = static_cast<QWidget*>(receiver);
    return w->isWindow() && w->isModal() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip;
}

// Raised and activated, even where the display already counts it as active:
// without a window manager that count can be stale while the keys go nowhere.
void activate(QWidget* window) {
    window->raise();
    window->activateWindow();
}

}  // namespace

void ModalFocusReturn::watch(QObject* receiver, QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
        if (isModalWindow(receiver)) shown(static_cast<QWidget*>(receiver));
        break;
    case QEvent::Paint:
        if (m_open.empty() || !receiver->isWidgetType()) break;
        for (Opened& o : m_open)
            if (!o.painted && o.dialog == receiver) painted(o);
        break;
    case QEvent::Hide:
        if (!m_open.empty() && receiver->isWidgetType() && static_cast<QWidget*>(receiver)->isWindow())
            hidden(static_cast<QWidget*>(receiver));
        break;
    default: break;
    }
}

void ModalFocusReturn::shown(QWidget* dialog) {
    // Records of dialogs gone without a hide (destroyed while shown) are dropped.
    m_open.erase(std::remove_if(m_open.begin(), m_open.end(), [](const Opened& o) { return !o.dialog; }), m_open.end());
    for (const Opened& o : m_open)
        if (o.dialog == dialog) return;
    Opened opened;
    opened.dialog = dialog;
    // The window the user was working in; a dialog opened with nothing active
    // (the display lost track) goes back to the window it belongs to.
    QWidget* opener = QApplication::activeWindow();
    if (!opener || opener == dialog || !opener->isVisible())
        opener = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    if (opener == dialog) opener = nullptr;
    opened.opener = opener;
    if (opener) {
        QWidget* focus = QApplication::focusWidget();
        opened.focus = focus && focus->window() == opener ? focus : opener->focusWidget();
    }
    m_open.push_back(opened);
}

void ModalFocusReturn::painted(Opened& opened) {
    // The show event comes before the window is mapped: it asks for the
    // keyboard once it is on the display, at its first paint.
    opened.painted = true;
    QPointer<QWidget> dialog = opened.dialog;
    QTimer::singleShot(0, dialog, [dialog] {
        if (dialog && dialog->isVisible() && QApplication::activeModalWidget() == dialog) activate(dialog);
    });
}

void ModalFocusReturn::hidden(QWidget* dialog) {
    const auto it =
        std::find_if(m_open.begin(), m_open.end(), [dialog](const Opened& o) { return o.dialog == dialog; });
    if (it == m_open.end()) return;
    const Opened opened = *it;
    m_open.erase(it);
    if (!opened.opener) return;
    // At once, so that a control the caller focuses next is the one that
    // keeps the focus; once more after the caller is done, when the dialog's
    // own window is gone from the display.
    giveBack(opened);
    QPointer<QWidget> opener = opened.opener;
    QTimer::singleShot(0, opener, [opened] { giveBack(opened); });
}

void ModalFocusReturn::giveBack(const Opened& opened) {
    QWidget* opener = opened.opener;
    if (!opener || !opener->isVisible()) return;
    // Another dialog is open over it (the caller asked the next question):
    // that one has the keyboard.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != opener) return;
    // A window the caller opened and activated keeps the keyboard.
    if (QWidget* active = QApplication::activeWindow();
        active && active != opener && active != opened.dialog && active->isVisible())
        return;
    QWidget* focus = opened.focus;
    if (focus && focus->window() == opener && !opener->focusWidget() && focus->isVisible() && focus->isEnabled())
        focus->setFocus(Qt::ActiveWindowFocusReason);
    activate(opener);
}

}  // namespace platform
