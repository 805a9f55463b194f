/*
 * Dialog in which the signed-in user changes their own password. Three password boxes feed
 * btnOkClick, which checks that the new and confirm boxes match and then asks the server
 * connection to make the change. A server refusal of the old password becomes a warning, and any
 * other server error passes on to the caller. On success the session value LoginUserPassword is
 * updated, the dialog confirms and accepts, and because of WA_DeleteOnClose it is freed once
 * closed.
 */
#include "TfrmSysPassword.h"

#include "data/TData.h"
#include "net/ServerConnection.h"
#include "net/ServerError.h"
#include "services/DialogService.h"
#include "services/ErrorBarrier.h"
#include "session/PasswordHash.h"
#include "session/PasswordPrompt.h"
#include "session/SessionState.h"
#include "widgets/DialogButtons.h"
#include "widgets/EnterAsTab.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using platform::DialogService;

namespace {

const QString kCaption = QStringLiteral("更改密码");

}  // namespace

TfrmSysPassword::TfrmSysPassword(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSysPassword"));
    setWindowTitle(kCaption);
    // The dialog deletes itself when closed, so a caller must not touch its pointer after it
    // closes.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edtOldPassword = session::NewPasswordEdit(this, QStringLiteral("edtOldPassword"), 50);
    edtNewPassword = session::NewPasswordEdit(this, QStringLiteral("edtNewPassword"), 50);
    edtConfirm = session::NewPasswordEdit(this, QStringLiteral("edtConfirm"), 50);
    form->addRow(QStringLiteral("原 密 码:"), edtOldPassword);
    form->addRow(QStringLiteral("新 密 码:"), edtNewPassword);
    form->addRow(QStringLiteral("核对密码:"), edtConfirm);
    layout->addLayout(form);
    const platform::DialogButtons buttons = platform::addDialogButtons(this, layout);
    btnOk = buttons.ok;
    btnCancel = buttons.cancel;
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, platform::guarded([this](bool) { btnOkClick(); }));
    new platform::EnterAsTab(this);
}

void TfrmSysPassword::btnOkClick() {
    // The match is checked locally before any server call, so a mismatch never reaches the server;
    // only the server judges the old password.
    if (edtConfirm->text() != edtNewPassword->text()) {
        DialogService::inform(QStringLiteral("口令核对错误，不能成功修改！"), kCaption, platform::MsgIcon::Warning);
        return;
    }
    // The server compares the old password with the stored hash (and slows
    // repeated guesses); the text of neither password is ever stored.
    try {
        Data->cn->changePassword(edtOldPassword->text(), edtNewPassword->text());
    } catch (const platform::ServerError& e) {
        if (session::IsPasswordRefusal(e)) {
            DialogService::inform(QStringLiteral("原口令输入错误，不能成功修改！"), kCaption,
                                  platform::MsgIcon::Warning);
            return;
        }
        // Any other server error is rethrown unchanged, and the dialog stays open.
        throw;
    }
    // Reached only after the server accepted the change; the session keeps the result of
    // session::HashPassword, not the typed text.
    LoginUserPassword = session::HashPassword(edtNewPassword->text());
    DialogService::inform(QStringLiteral("口令已成功修改，请紧记！"), kCaption, platform::MsgIcon::Information);
    accept();
}
