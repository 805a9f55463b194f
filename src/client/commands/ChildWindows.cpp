/*
 * Opens child windows through a host that the main window registers. A main window that is itself
 * a host is used first, then the registered one. With neither, the window is shown top-level,
 * reused by object name.
 */
#include "ChildWindows.h"

#include <QApplication>
#include <QWidget>

namespace commands {

namespace {
ChildHost* g_host = nullptr;
}  // namespace

void setChildHost(ChildHost* host) { g_host = host; }

ChildHost* childHost() { return g_host; }

QWidget* ShowChildForm(QWidget* mainWindow, const QString& className, const std::function<QWidget*()>& create) {
    ChildHost* host = dynamic_cast<ChildHost*>(mainWindow);
    // A mainWindow that implements ChildHost wins over the registered host.
    if (!host) host = g_host;
    if (host) return host->showChild(className, create);
    // No main window (a window tried on its own): a top-level window.
    const QString name = className.mid(1);
    const auto tops = QApplication::topLevelWidgets();
    // A visible top-level window of that name is raised instead of opening a second one.
    for (QWidget* w : tops)
        if (w->objectName() == name && w->isVisible()) {
            w->raise();
            return w;
        }
    QWidget* w = create();
    if (!w) return nullptr;
    w->setObjectName(name);
    // Deleted on closing, so the next open creates a fresh window.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    return w;
}

}  // namespace commands
