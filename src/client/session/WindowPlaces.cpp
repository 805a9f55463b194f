/*
 * Stores and reads window places in System/Windows.ini under a key built from the hex-encoded user
 * code and the window name. PlaceWithin fits a stored place into a screen area.
 */
#include "WindowPlaces.h"

#include "SessionState.h"

#include <QSettings>

namespace session {

namespace {

QString key(const QString& window) {
    // A user code may hold characters QSettings reads as separators.
    return QString::fromLatin1(LoginUserCode.trimmed().toUpper().toUtf8().toHex()) + QLatin1Char('/') + window;
}

bool usable(const QString& window) { return !window.isEmpty() && !LoginUserCode.trimmed().isEmpty(); }

}  // namespace

void RememberWindowPlace(const QString& window, const WindowPlace& place) {
    if (!usable(window) || !place.geometry.isValid()) return;
    QSettings ini(ProgramFile(QStringLiteral("System/Windows.ini")), QSettings::IniFormat);
    ini.setValue(key(window) + QStringLiteral("/geometry"), place.geometry);
    ini.setValue(key(window) + QStringLiteral("/maximized"), place.maximized);
}

bool ReadWindowPlace(const QString& window, WindowPlace& place) {
    if (!usable(window)) return false;
    QSettings ini(ProgramFile(QStringLiteral("System/Windows.ini")), QSettings::IniFormat);
    const QRect geometry = ini.value(key(window) + QStringLiteral("/geometry")).toRect();
    if (!geometry.isValid()) return false;
    place.geometry = geometry;
    place.maximized = ini.value(key(window) + QStringLiteral("/maximized")).toBool();
    return true;
}

QRect PlaceWithin(const QRect& geometry, const QRect& area) {
    if (area.isEmpty()) return geometry;
    QRect r(geometry.topLeft(), geometry.size().boundedTo(area.size()));
    // The size is clamped first, so the moves below end inside the area. With area
    // (0,0,1920,1040), a 400×300 frame at x=1800 has right edge 2199 and is moved to left 1520.
    if (r.right() > area.right()) r.moveRight(area.right());
    if (r.bottom() > area.bottom()) r.moveBottom(area.bottom());
    if (r.left() < area.left()) r.moveLeft(area.left());
    if (r.top() < area.top()) r.moveTop(area.top());
    return r;
}

}  // namespace session
