#pragma once
// Puts an event filter on a window and on every widget inside it, now and as
// widgets are added later, so that the filter sees the events of the
// window's own controls (keys to preview, focus moving between its grids)
// without watching every event of the program. Windows inside it (a dialog
// it owns) are left out: their controls are theirs, not the owner's.

class QObject;
class QWidget;

namespace platform {

// `filter` keeps watching until it or the widgets are destroyed.
void filterWindowEvents(QWidget* window, QObject* filter);

}  // namespace platform
