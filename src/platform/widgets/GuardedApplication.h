#pragma once
// The application object of the client: every event is delivered inside the
// error barrier, so an exception thrown by a handler shows the error box and
// the program goes on. Every dialog is shown at least as wide as its title,
// and the keyboard follows modal dialogs in and out (ModalFocusReturn).

#include "ModalFocusReturn.h"

#include <QApplication>

namespace platform {

class GuardedApplication : public QApplication {
    Q_OBJECT
public:
    GuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    ModalFocusReturn m_modalFocus;
};

}  // namespace platform
