#pragma once
// A dialog as wide as its title: the title bar shows the whole caption (with
// room for the window's icon and buttons), as far as the screen allows. A
// dialog of a fixed width, and a message box (which sizes itself to its
// title), are left as they are.

class QWidget;

namespace platform {

// The width a window's title bar needs for its caption.
int titleBarWidth(const QWidget* window);
// Widens a top-level dialog that is narrower than its title needs.
void fitDialogToTitle(QWidget* window);

}  // namespace platform
