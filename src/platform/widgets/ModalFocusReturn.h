#pragma once
// The keyboard around a modal dialog, for the whole program. A window manager
// gives a dialog the keyboard when it opens and gives it back to the window
// underneath when it closes; a till or a shop's kiosk screen runs without one,
// and there the keys would go nowhere. So a modal dialog activates itself once
// it is on the display, and when it closes the window that opened it is
// activated again, the focus back on the control that had it (unless the
// caller has moved it meanwhile, as after "this field is required").
//
// The application object feeds it every event (`watch`); it only looks at the
// show, first paint and hide of modal windows.

#include <QPointer>
#include <QWidget>
#include <vector>

class QEvent;

namespace platform {

class ModalFocusReturn {
public:
    void watch(QObject* receiver, QEvent* event);

private:
    struct Opened {
        QPointer<QWidget> dialog;
        QPointer<QWidget> opener;
        QPointer<QWidget> focus;
        bool painted = false;
    };
    void shown(QWidget* dialog);
    void painted(Opened& opened);
    void hidden(QWidget* dialog);
    static void giveBack(const Opened& opened);

    std::vector<Opened> m_open;
};

}  // namespace platform
