/*
 * Works out how wide a window's title bar must be to show its caption and widens resizable
 * top-level dialogs to that width, capped by the screen's available width and the dialog's maximum
 * width.
 */
#include "TitleWidth.h"

#include <QDialog>
#include <QFontMetrics>
#include <QMessageBox>
#include <QScreen>

namespace platform {

namespace {

// The window's icon and its minimise, maximise and close buttons.
constexpr int kTitleBarButtons = 140;

}  // namespace

int titleBarWidth(const QWidget* window) {
    const QString title = window->windowTitle();
    // An empty title needs no width, so fitDialogToTitle never resizes such a window.
    if (title.isEmpty()) return 0;
    QFont font = window->font();
    font.setBold(true);  // as most window managers draw titles
    return QFontMetrics(font).horizontalAdvance(title) + kTitleBarButtons;
}

void fitDialogToTitle(QWidget* window) {
    // Only top-level QDialogs qualify, and message boxes are excluded.
    if (!window || !window->isWindow() || !qobject_cast<QDialog*>(window) || qobject_cast<QMessageBox*>(window)) return;
    if (window->minimumWidth() == window->maximumWidth()) return;
    int need = titleBarWidth(window);
    if (const QScreen* screen = window->screen()) need = qMin(need, screen->availableGeometry().width());
    need = qMin(need, window->maximumWidth());
    // The dialog only ever grows, and its height is kept.
    if (window->width() < need) window->resize(need, window->height());
}

}  // namespace platform
