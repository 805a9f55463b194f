#pragma once
// Menu commands that open a window of one class: as a child window of the main
// window, or as a modal dialog that lives for one run.

#include "ChildWindows.h"

#include <QWidget>

namespace commands {

// Opens (or brings forward) the child window of class T.
template <class T>
void showChild(QWidget* main) {
    ShowChildForm<T>(main);
}

// Runs the dialog T modally on the stack. The stack frees it, so it is never
// deleted on closing, whatever the window asks for itself (the report window
// base asks for it).
template <class T>
void showModal(QWidget* main) {
    T window(main);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.exec();
}

}  // namespace commands
