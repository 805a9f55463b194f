#pragma once
// What a main-menu or navigation item (by component name, "mnuHplb") does
// when clicked, read from the registry (Registry.h) that each area's setup
// function fills:
//   r.menuCommands.add(u"mnuHplb"_s, [](QWidget* main) { commands::ShowChildForm<TItemTypeFrm>(main); });
// An item whose window is not built yet is named in the list of items not yet
// available (PendingCommands.cpp); clicking it says so. Remove the item from
// that list in the same change that registers its command.

#include "Registry.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace commands {

// The command of an item (aliases followed); null when none is registered.
MenuCommand menuCommand(const QString& menuName);
// The item whose command `menuName` runs: itself, or the target of its alias.
// Rights are granted on that item.
QString menuItemRun(const QString& menuName);
// Names with a command of their own, and the aliases.
QStringList registeredMenuItems();
QStringList menuAliases();

// The items not yet available, with the captions their message shows.
QStringList pendingMenuItems();
bool isPendingMenuItem(const QString& menuName);
// "“货品采购汇总表”尚未提供，敬请期待！"
QString pendingMessage(const QString& menuName);

// Runs the item's command inside the error barrier and returns true. Without
// one, shows the message of an item not yet available and returns false: no
// click is ever silent.
bool runMenuCommand(const QString& menuName, QWidget* mainWindow);

}  // namespace commands
