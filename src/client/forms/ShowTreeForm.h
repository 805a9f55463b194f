#pragma once
// Shows a tree window (departments, goods categories) modally.

#include "widgets/WaitCursor.h"

#include <QDialog>
#include <memory>

// Hourglass while the window is built, then a modal run; true when it closed with OK.
template <class Window>
bool ShowTreeForm() {
    std::unique_ptr<Window> window;
    {
        platform::WaitCursor wait;
        window = std::make_unique<Window>(nullptr);
    }
    return window->exec() == QDialog::Accepted;
}
