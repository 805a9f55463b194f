#pragma once
// Shows a tree window (departments, goods categories) modally.

#include <QApplication>
#include <QDialog>
#include <memory>

// Hourglass while the window is built, then a modal run; true when it closed with OK.
template <class Window>
bool ShowTreeForm() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::unique_ptr<Window> window;
    try {
        window = std::make_unique<Window>(nullptr);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    return window->exec() == QDialog::Accepted;
}
