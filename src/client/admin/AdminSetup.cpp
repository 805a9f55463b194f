/*
 * Registers the administration menu commands by menu object name. The user, rights and log windows
 * open as child windows, and account sets and system settings open as modal dialogs. Backup and
 * restore call the account-backup functions with the main window.
 */
#include "AdminSetup.h"

#include "AccountBackup.h"
#include "TSystemSetFrm.h"
#include "TfrmLog.h"
#include "TfrmPopedom.h"
#include "TfrmSysPassword.h"
#include "TfrmSysUser.h"
#include "TfrmZTManager.h"
#include "commands/MenuWindows.h"
#include "commands/Registry.h"

using namespace Qt::StringLiterals;
using commands::showChild;
using commands::showModal;

void setupAdmin(commands::Registry& r) {
    r.menuCommands.add(u"mnuUser"_s, showChild<TfrmSysUser>);
    r.menuCommands.add(u"mnuPopedom"_s, showChild<TfrmPopedom>);
    r.menuCommands.add(u"mnuLog"_s, showChild<TfrmLog>);
    // the dialog frees itself when it closes
    r.menuCommands.add(u"mnuPassword"_s, [](QWidget* main) { (new TfrmSysPassword(main))->exec(); });
    r.menuCommands.add(u"mnuAcount"_s, showModal<TfrmZTManager>);
    r.menuCommands.add(u"mnuSystemSet"_s, showModal<TSystemSetFrm>);
    r.menuCommands.add(u"mnuBackup"_s, accountbackup::BackupCurrentAccount);
    r.menuCommands.add(u"mnuRestore"_s, accountbackup::RestoreAccount);
}
