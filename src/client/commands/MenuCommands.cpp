/*
 * Answers what a menu item does. Each lookup first follows the item's alias, then reads the
 * command registry or the list of items not yet available. runMenuCommand ties these together: it
 * runs a registered command or shows the not-yet-available message.
 */
#include "MenuCommands.h"
#include "PendingCommands.h"

#include "services/DialogService.h"
#include "services/ErrorBarrier.h"

namespace commands {

namespace {

// One step only: an alias whose target is itself an alias is not followed further.
QString resolved(const QString& menuName) {
    const QString target = registry().menuAliases.value(menuName);
    return target.isEmpty() ? menuName : target;
}

// A linear search of the pending list; an empty caption means the item is not pending.
QString pendingCaption(const QString& menuName) {
    for (const auto& [name, caption] : pendingCommandList())
        if (name == menuName) return caption;
    return {};
}

}  // namespace

// An item with no command gives an empty MenuCommand rather than an error, because value() is used
// and not at().
MenuCommand menuCommand(const QString& menuName) { return registry().menuCommands.value(resolved(menuName)); }

QString menuItemRun(const QString& menuName) { return resolved(menuName); }

QStringList registeredMenuItems() { return registry().menuCommands.names(); }

QStringList menuAliases() { return registry().menuAliases.names(); }

QStringList pendingMenuItems() {
    QStringList names;
    for (const auto& item : pendingCommandList()) names << item.first;
    return names;
}

bool isPendingMenuItem(const QString& menuName) { return !pendingCaption(resolved(menuName)).isEmpty(); }

QString pendingMessage(const QString& menuName) {
    QString caption = pendingCaption(resolved(menuName));
    // An item missing from the pending list still gets the message, with its own name: "mnuX"
    // shows "“mnuX”尚未提供，敬请期待！".
    if (caption.isEmpty()) caption = menuName;
    return QStringLiteral("“%1”尚未提供，敬请期待！").arg(caption);
}

bool runMenuCommand(const QString& menuName, QWidget* mainWindow) {
    const MenuCommand c = menuCommand(menuName);
    // An empty command also covers unknown names, so every click either runs something or shows a
    // message.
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
