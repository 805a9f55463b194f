#include "MenuCommands.h"
#include "PendingCommands.h"

#include "services/DialogService.h"
#include "services/ErrorBarrier.h"

#include <QHash>

namespace commands {

namespace {

QHash<QString, MenuCommand>& commandTable() {
    static QHash<QString, MenuCommand> table;
    return table;
}

QHash<QString, QString>& aliasTable() {
    static QHash<QString, QString> table;
    return table;
}

QString resolved(const QString& menuName) { return aliasTable().value(menuName, menuName); }

QString pendingCaption(const QString& menuName) {
    for (const auto& [name, caption] : pendingCommandList())
        if (name == menuName) return caption;
    return {};
}

}  // namespace

void registerMenuCommand(const QString& menuName, MenuCommand command) {
    if (command)
        commandTable().insert(menuName, std::move(command));
    else
        commandTable().remove(menuName);
}

void registerMenuAlias(const QString& menuName, const QString& target) { aliasTable().insert(menuName, target); }

MenuCommand menuCommand(const QString& menuName) { return commandTable().value(resolved(menuName)); }

QString menuItemRun(const QString& menuName) { return resolved(menuName); }

QStringList registeredMenuItems() { return commandTable().keys(); }

QStringList menuAliases() { return aliasTable().keys(); }

QStringList pendingMenuItems() {
    QStringList names;
    for (const auto& item : pendingCommandList()) names << item.first;
    return names;
}

bool isPendingMenuItem(const QString& menuName) { return !pendingCaption(resolved(menuName)).isEmpty(); }

QString pendingMessage(const QString& menuName) {
    QString caption = pendingCaption(resolved(menuName));
    if (caption.isEmpty()) caption = menuName;
    return QStringLiteral("“%1”尚未提供，敬请期待！").arg(caption);
}

bool runMenuCommand(const QString& menuName, QWidget* mainWindow) {
    const MenuCommand c = menuCommand(menuName);
    if (!c) {
        platform::DialogService::inform(pendingMessage(menuName), QStringLiteral("提示"),
                                        platform::MsgIcon::Information);
        return false;
    }
    // A window that cannot be opened (the server gone) shows the error box.
    platform::guardedCall([&] { c(mainWindow); });
    return true;
}

}  // namespace commands
