#pragma once
// Where each signed-in user last left each window: its frame's geometry and
// whether it was maximised, kept per workstation in System/Windows.ini of the
// program folder, by user code and window name. Nothing is kept while nobody
// is signed in.

#include <QRect>
#include <QString>

namespace session {

struct WindowPlace {
    QRect geometry;
    bool maximized = false;
};

void RememberWindowPlace(const QString& window, const WindowPlace& place);
// False when this user has left no place for the window.
bool ReadWindowPlace(const QString& window, WindowPlace& place);
// The place moved and shrunk as little as needed to lie inside `area`.
QRect PlaceWithin(const QRect& geometry, const QRect& area);

}  // namespace session
