/*
 * User register window built on TSimpleRegister over the AppUser table, showing three columns and
 * editing rows through TfrmSysUserEdit. Modify and delete are refused when the current row belongs
 * to the system user. The mnuUser command opens it as a child window.
 */
#include "TfrmSysUser.h"

#include "TfrmSysUserEdit.h"

#include "commands/ChildWindows.h"
#include "commands/MenuCommands.h"
#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "registers/GridColumns.h"
#include "services/DialogService.h"
#include "session/SessionState.h"
#include "widgets/DataGrid.h"

TfrmSysUser::TfrmSysUser(QWidget* parent) : TSimpleRegister(parent) {
    setObjectName(QStringLiteral("frmSysUser"));
    setWindowTitle(QStringLiteral("用户管理"));
    // No status tabs, no banner; rows are deleted here and may be exported as text.
    FBaseData = true;
    strTableName = QStringLiteral("AppUser");
    if (Data) DBGrid1->setDataSource(Data->sAppUser);
    DBGrid1->setColumns(gridColumns({{"uCode", "用户代码"}, {"uName", "用户名称"}, {"gName", "组别"}}));
    FNameField = QStringLiteral("uName");
    // The editor is created per use, owned by the widget passed in.
    FEditorFactory = [](QWidget* owner) -> TfrmComEdit* { return new TfrmSysUserEdit(owner); };
}

bool TfrmSysUser::refuseSys(const QString& message) {
    // Returns false, and so lets the action go ahead, when there is no dataset, it is closed or
    // empty, or the current row's uCode is not the system user; otherwise it warns and returns
    // true.
    if (!FDataSet || !FDataSet->isActive() || FDataSet->isEmpty()) return false;
    if (!session::IsSysUser(FDataSet->value(QStringLiteral("uCode")).toString())) return false;
    platform::DialogService::inform(message, QStringLiteral("用户管理"), platform::MsgIcon::Warning);
    return true;
}

void TfrmSysUser::aModifyExecute() {
    if (refuseSys(QStringLiteral("不能修改 'SYS - 管理员' 的资料!"))) return;
    TSimpleRegister::aModifyExecute();
}

void TfrmSysUser::aDelExecute() {
    if (refuseSys(QStringLiteral("不能删除 'SYS - 管理员' 的资料!"))) return;
    TSimpleRegister::aDelExecute();
}

SHOPDESK_MENU_COMMAND(mnuUser, [](QWidget* main) { commands::ShowChildForm<TfrmSysUser>(main); })
