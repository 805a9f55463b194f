/*
 * Editor for one AppUser row, covering code, name and group through bound fields, plus two unbound
 * password boxes. FormShow refills the group list from GroupsToHandOut, sets the field labels and
 * disables the group and password boxes for SYS. passwordsAgree guards OK, insert and the
 * before-post step. Only after the row is stored does MyAfterApplyUpdates send a typed password
 * through SetUserPassword. Scrolling and new records clear the boxes, a new record takes its ID
 * from the server's nextId, and dsBeforeEdit refuses SYS.
 */
#include "TfrmSysUserEdit.h"

#include "UserGroupFilter.h"
#include "UserPasswords.h"

#include "data/SqlServices.h"
#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSetErrors.h"
#include "dataset/Field.h"
#include "forms/EditorFields.h"
#include "net/ServerConnection.h"
#include "services/DialogService.h"
#include "session/PasswordPrompt.h"
#include "session/SessionState.h"

#include <QFormLayout>
#include <QLineEdit>

TfrmSysUserEdit::TfrmSysUserEdit(QWidget* parent) : TfrmComEdit(parent) {
    setObjectName(QStringLiteral("frmSysUserEdit"));
    setWindowTitle(QStringLiteral("用户管理"));
    platform::DataSource* src = Data ? Data->sAppUser : nullptr;
    RzDBEdit_ID->setDataSource(src);
    RzDBEdit_ID->setDataField(QStringLiteral("uCode"));
    // The user code is capped at 8 characters, and the name at 20 just below.
    RzDBEdit_ID->setMaxLength(8);
    JBXXLayout->addRow(QStringLiteral("用户代码"), RzDBEdit_ID);
    edUName = addBoundField<platform::DBEdit>(JBXXLayout, src, "edUName", "uName", "用户名称");
    edUName->setMaxLength(20);
    cbGName = addBoundField<platform::DBComboBox>(JBXXLayout, src, "cbGName", "gName", "组别");
    cbGName->setEditable(false);
    edPassword = session::NewPasswordEdit(this, QStringLiteral("edPassword"), 50);
    edConfirm = session::NewPasswordEdit(this, QStringLiteral("edConfirm"), 50);
    JBXXLayout->addRow(QStringLiteral("设置密码"), edPassword);
    JBXXLayout->addRow(QStringLiteral("核对密码"), edConfirm);
}

void TfrmSysUserEdit::FormShow() {
    // The must-field list is a semicolon-separated set of field names, set before the base
    // FormShow runs.
    strMustFields = QStringLiteral("uCode;uName;gName");
    cbGName->clear();
    // The combo is rebuilt on every show, so it lists only what GroupsToHandOut returns at that
    // moment.
    cbGName->addItems(GroupsToHandOut());
    TfrmComEdit::FormShow();
    if (FEditDataSet) {
        for (const auto& [field, label] : {std::pair{"uCode", "用户代码"}, {"uName", "用户名称"}, {"gName", "组别"}})
            if (platform::Field* f = FEditDataSet->findField(QLatin1String(field)))
                f->setDisplayLabel(QString::fromUtf8(label));
        // When the row's group is not among those offered, findText gives -1 and the combo shows
        // no selection.
        cbGName->setCurrentIndex(cbGName->findText(FEditDataSet->value(QStringLiteral("gName")).toString()));
        const bool sys = session::IsSysUser(FEditDataSet->value(QStringLiteral("uCode")).toString());
        cbGName->setEnabled(!sys);
        for (QLineEdit* box : {edPassword, edConfirm}) {
            box->setEnabled(!sys);
            // The placeholder tells what an empty box means: for a new row no password, otherwise
            // the stored password is kept.
            box->setPlaceholderText(isNewMode(FEditMode) ? QStringLiteral("空：暂无密码")
                                                         : QStringLiteral("空：不更改"));
        }
    }
}

bool TfrmSysUserEdit::passwordsAgree() {
    if (edPassword->text() == edConfirm->text()) return true;
    platform::DialogService::inform(QStringLiteral("口令核对错误，请重新输入！"), windowTitle(),
                                    platform::MsgIcon::Warning);
    // Focus and selection go to the confirm box so the user can retype it at once.
    edConfirm->setFocus();
    edConfirm->selectAll();
    return false;
}

void TfrmSysUserEdit::btnOk_NewClick() {
    if (passwordsAgree()) TfrmComEdit::btnOk_NewClick();
}

void TfrmSysUserEdit::btnInsert_NewClick() {
    if (passwordsAgree()) TfrmComEdit::btnInsert_NewClick();
}

void TfrmSysUserEdit::dsBeforePost(platform::ClientDataSet& ds) {
    // On a mismatch it throws platform::AbortOperation instead of calling the base dsBeforePost.
    if (!passwordsAgree()) throw platform::AbortOperation();
    TfrmComEdit::dsBeforePost(ds);
}

void TfrmSysUserEdit::MyAfterApplyUpdates() {
    TfrmComEdit::MyAfterApplyUpdates();
    const QString password = edPassword->text();
    // Nothing is sent when the box is empty, the two boxes differ or the row is SYS. For example,
    // editing a user's name with both boxes empty leaves their password as it was.
    if (password.isEmpty() || password != edConfirm->text() ||
        session::IsSysUser(FEditDataSet->value(QStringLiteral("uCode")).toString()))
        return;
    // The row is stored: the server now knows the user whose password it sets.
    if (!SetUserPassword(FEditDataSet->value(QStringLiteral("ID")).toInt(), password)) {
        // The row is already stored at this point; the failed password text stays in the boxes
        // because they are cleared only on success.
        platform::DialogService::inform(QStringLiteral("用户资料已保存，但密码未能设置，请用“设置密码”再设一次。"),
                                        windowTitle(), platform::MsgIcon::Warning);
        return;
    }
    edPassword->clear();
    edConfirm->clear();
}

void TfrmSysUserEdit::dsAfterScroll(platform::ClientDataSet& ds) {
    TfrmComEdit::dsAfterScroll(ds);
    const bool sys = session::IsSysUser(ds.value(QStringLiteral("uCode")).toString());
    for (QLineEdit* box : {edPassword, edConfirm}) {
        // Clearing on every scroll keeps a password typed for one row from being applied to
        // another.
        box->clear();
        box->setEnabled(!sys);  // SYS changes its own password, with the old one
    }
}

void TfrmSysUserEdit::dsOnNewRecord(platform::ClientDataSet& ds) {
    TfrmComEdit::dsOnNewRecord(ds);
    edPassword->clear();
    edConfirm->clear();
    // No group until one is chosen: a group left alone hands out no rights.
    platform::ServerConnection* cn = ds.connection();
    // Without a connection no ID can be drawn, so the new record fails with an error naming the
    // dataset.
    if (!cn) throw platform::DataSetError(QStringLiteral("%1: 没有连接服务器").arg(ds.objectName()));
    // The ID is drawn from the server's sequence for AppUser before the row is stored, which is
    // what MyAfterApplyUpdates later passes to SetUserPassword.
    ds.setValue(QStringLiteral("ID"), cn->nextId(QStringLiteral("AppUser")));
}

void TfrmSysUserEdit::dsBeforeEdit(platform::ClientDataSet& ds) {
    // Whichever way the editor reached it (the list, or its previous and next buttons).
    if (session::IsSysUser(ds.value(QStringLiteral("uCode")).toString())) {
        platform::DialogService::inform(QStringLiteral("不能修改 'SYS - 管理员' 的资料!"), QStringLiteral("用户管理"),
                                        platform::MsgIcon::Warning);
        throw platform::AbortOperation();
    }
    TfrmComEdit::dsBeforeEdit(ds);
}

void TfrmSysUserEdit::SetDuplicateValue() {
    // The value has the form label, a bar, then a query. For example, code ab gives the label
    // 【用户代码】 followed by the select on AppUser with QuotedStr applied to ab.
    strDuplicateValue = QStringLiteral("【用户代码】|select uCode from AppUser where uCode = ") +
                        QuotedStr(FEditDataSet->value(QStringLiteral("uCode")).toString());
}
