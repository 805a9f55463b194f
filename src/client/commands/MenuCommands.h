#pragma once
// What a main-menu item (by component name, "mnuHplb") does when clicked.
// Windows register their command where they are defined; the main window and
// the navigation window look the command up when an item is clicked, so an
// item whose window does not exist yet simply does nothing.

#include <QString>
#include <functional>

class QWidget;

namespace commands {

// mainWindow is the main window (the parent of child windows).
using MenuCommand = std::function<void(QWidget* mainWindow)>;

void registerMenuCommand(const QString& menuName, MenuCommand command);
// Null when no window has registered the item.
MenuCommand menuCommand(const QString& menuName);
// Runs the item's command; false when none is registered.
bool runMenuCommand(const QString& menuName, QWidget* mainWindow);

}  // namespace commands

// Registers a command at program start from the file that defines the window:
//   SHOPDESK_MENU_COMMAND(mnuHplb, [](QWidget* main) { ... })
#define SHOPDESK_MENU_COMMAND(name, fn)                                        \
    namespace {                                                                \
    const bool registered_##name = (::commands::registerMenuCommand(#name, fn), true); \
    }
