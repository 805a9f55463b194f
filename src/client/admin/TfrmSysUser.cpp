/*
 * User register built on TSimpleRegister, with a grid over Data->sAppUser showing code, name and
 * group, and editing through TfrmSysUserEdit. A toolbar action, aSetPasswordExecute, asks for a
 * new password twice in a modal dialog and passes it to SetPassword. SetPassword calls
 * SetUserPassword with the current row's ID. Modify and delete first pass through refuseSys, which
 * stops them with a warning when the current row is SYS; otherwise the base class handles them.
 */
#include "TfrmSysUser.h"

#include "TfrmSysUserEdit.h"
#include "UserPasswords.h"

#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "forms/GridColumns.h"
#include "services/DialogService.h"
#include "services/ErrorBarrier.h"
#include "session/PasswordPrompt.h"
#include "session/SessionState.h"
#include "widgets/DataGrid.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QToolBar>

TfrmSysUser::TfrmSysUser(QWidget* parent) : TSimpleRegister(parent) {
    setObjectName(QStringLiteral("frmSysUser"));
    setWindowTitle(QStringLiteral("用户管理"));
    // No status tabs, no banner; rows are deleted here and may be exported as text.
    FBaseData = true;
    strTableName = QStringLiteral("AppUser");
    // Without Data the grid gets no data source, but the columns and actions are still set up.
    if (Data) DBGrid1->setDataSource(Data->sAppUser);
    DBGrid1->setColumns(gridColumns({{"uCode", "用户代码"}, {"uName", "用户名称"}, {"gName", "组别"}}));
    FNameField = QStringLiteral("uName");
    // The register calls this factory with an owner whenever it needs an editor, so each edit gets
    // a TfrmSysUserEdit.
    FEditorFactory = [](QWidget* owner) -> TfrmComEdit* { return new TfrmSysUserEdit(owner); };
    aSetPassword = new QAction(QStringLiteral("设置密码(&P)"), this);
    aSetPassword->setObjectName(QStringLiteral("aSetPassword"));
    ToolBar1->addAction(aSetPassword);
    connect(aSetPassword, &QAction::triggered, this, platform::guarded([this](bool) { aSetPasswordExecute(); }));
}

bool TfrmSysUser::SetPassword(const QString& password) {
    // With no open, non-empty dataset it returns false and never calls the server.
    if (!FDataSet || !FDataSet->isActive() || FDataSet->isEmpty()) return false;
    // A failed SetUserPassword returns false without a message here; only success shows the
    // notice.
    if (!SetUserPassword(FDataSet->value(QStringLiteral("ID")).toInt(), password)) return false;
    platform::DialogService::inform(QStringLiteral("密码已设置，该用户下次登录时须更改密码。"),
                                    QStringLiteral("用户管理"));
    return true;
}

void TfrmSysUser::aSetPasswordExecute() {
    if (!FDataSet || !FDataSet->isActive() || FDataSet->isEmpty()) return;
    QDialog ask(this);
    ask.setObjectName(QStringLiteral("frmSetPassword"));
    ask.setWindowTitle(QStringLiteral("设置密码 - ") + FDataSet->value(QStringLiteral("uName")).toString());
    auto* form = new QFormLayout(&ask);
    QLineEdit* first = session::NewPasswordEdit(&ask, QStringLiteral("edtNewPassword"), 50);
    QLineEdit* again = session::NewPasswordEdit(&ask, QStringLiteral("edtConfirm"), 50);
    form->addRow(QStringLiteral("新 密 码:"), first);
    form->addRow(QStringLiteral("核对密码:"), again);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &ask);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::rejected, &ask, &QDialog::reject);
    // The lambda captures the stack dialog and its boxes by reference, which holds because exec
    // below blocks until the dialog closes. A mismatch or a failed SetPassword returns without
    // accept, so the dialog stays open for another try.
    connect(buttons, &QDialogButtonBox::accepted, &ask, [&] {
        if (first->text() != again->text()) {
            platform::DialogService::inform(QStringLiteral("口令核对错误，不能成功修改！"), QStringLiteral("设置密码"),
                                            platform::MsgIcon::Warning);
            return;
        }
        if (SetPassword(first->text())) ask.accept();
    });
    // The form, boxes and buttons are parented to ask and are destroyed with it when this method
    // returns.
    ask.exec();
}

bool TfrmSysUser::refuseSys(const QString& message) {
    if (!FDataSet || !FDataSet->isActive() || FDataSet->isEmpty()) return false;
    // No row, or a non-SYS code, returns false so the base action runs as usual.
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
