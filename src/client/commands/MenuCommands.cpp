#include "MenuCommands.h"

#include <QHash>

namespace commands {

namespace {
QHash<QString, MenuCommand>& commands() {
    static QHash<QString, MenuCommand> table;
    return table;
}
}  // namespace

void registerMenuCommand(const QString& menuName, MenuCommand command) { commands().insert(menuName, std::move(command)); }

MenuCommand menuCommand(const QString& menuName) { return commands().value(menuName); }

bool runMenuCommand(const QString& menuName, QWidget* mainWindow) {
    MenuCommand c = menuCommand(menuName);
    if (!c) return false;
    c(mainWindow);
    return true;
}

}  // namespace commands
