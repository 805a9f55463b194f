/*
 * Dialog that changes the logged-in user's password. OK checks that the confirmation matches, asks
 * the server through Data->cn to change the password, stores a hash of the new one in
 * LoginUserPassword and closes with accept. The mnuPassword command opens it modally, and
 * WA_DeleteOnClose frees it once it closes.
 */
#include "TfrmSysPassword.h"

#include "commands/MenuCommands.h"
#include "data/TData.h"
#include "net/ServerConnection.h"
#include "net/ServerError.h"
#include "services/DialogService.h"
#include "services/ErrorBarrier.h"
#include "session/PasswordHash.h"
#include "session/SessionState.h"
#include "widgets/EnterAsTab.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using platform::DialogService;

namespace {

const QString kCaption = QStringLiteral("更改密码");

QLineEdit* passwordEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setEchoMode(QLineEdit::Password);
    // Each password is limited to 50 characters.
    e->setMaxLength(50);
    return e;
}

}  // namespace

TfrmSysPassword::TfrmSysPassword(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSysPassword"));
    setWindowTitle(kCaption);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edtOldPassword = passwordEdit(this, "edtOldPassword");
    edtNewPassword = passwordEdit(this, "edtNewPassword");
    edtConfirm = passwordEdit(this, "edtConfirm");
    form->addRow(QStringLiteral("原 密 码:"), edtOldPassword);
    form->addRow(QStringLiteral("新 密 码:"), edtNewPassword);
    form->addRow(QStringLiteral("核对密码:"), edtConfirm);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // Server errors that btnOkClick does not handle are rethrown into platform::guarded.
    connect(btnOk, &QPushButton::clicked, this, platform::guarded([this](bool) { btnOkClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    new platform::EnterAsTab(this);
}

void TfrmSysPassword::btnOkClick() {
    // On a mismatch the dialog stays open and the server is not contacted. A new password and a
    // confirmation that are both empty pass this check.
    if (edtConfirm->text() != edtNewPassword->text()) {
        DialogService::inform(QStringLiteral("口令核对错误，不能成功修改！"), kCaption, platform::MsgIcon::Warning);
        return;
    }
    // The server compares the old password with the stored hash (and slows
    // repeated guesses); the text of neither password is ever stored.
    try {
        Data->cn->changePassword(edtOldPassword->text(), edtNewPassword->text());
    } catch (const platform::ServerError& e) {
        // A wrong old password and a throttled attempt get the same message; any other server
        // error is rethrown.
        if (e.code() == shopdesk::protocol::ErrorCode::WrongPassword ||
            e.code() == shopdesk::protocol::ErrorCode::Throttled) {
            DialogService::inform(QStringLiteral("原口令输入错误，不能成功修改！"), kCaption, platform::MsgIcon::Warning);
            return;
        }
        throw;
    }
    // Reached only after the server has accepted the change, and only the hash is kept in the
    // session.
    LoginUserPassword = session::HashPassword(edtNewPassword->text());
    DialogService::inform(QStringLiteral("口令已成功修改，请紧记！"), kCaption, platform::MsgIcon::Information);
    accept();
}

// The pointer is not kept; the dialog deletes itself on close.
SHOPDESK_MENU_COMMAND(mnuPassword, [](QWidget* main) { (new TfrmSysPassword(main))->exec(); })
