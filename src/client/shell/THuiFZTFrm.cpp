/*
 * Restore dialog that asks for an account-set number and name and closes with accept only when
 * both pass its checks. Clicking the restore button runs btnRestoreClick, and the caller reads the
 * two edits after exec returns.
 */
#include "THuiFZTFrm.h"

#include "AccountDialogs.h"

#include "services/DialogService.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

THuiFZTFrm::THuiFZTFrm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("HuiFZTFrm"));
    setWindowTitle(QStringLiteral("帐套恢复"));
    QFormLayout* form = accountdialogs::layOut(this);
    edtAccountNo = accountdialogs::plainEdit(form, "edtAccountNo", "帐套代码", "（目录名称）");
    edtAccountName = accountdialogs::plainEdit(form, "edtAccountName", "帐套名称");
    btnRestore = accountdialogs::buttons(this, "btnRestore", "恢复", &btnCancel);
    connect(btnRestore, &QPushButton::clicked, this, [this] { btnRestoreClick(); });
}

// Checks run in order: number not blank, number accepted by isAccountNumber, name not blank. The
// first failure shows a warning, moves focus to the field at fault and leaves the dialog open.
// Only the trimmed text is checked; the edits keep whatever was typed.
void THuiFZTFrm::btnRestoreClick() {
    if (edtAccountNo->text().trimmed().isEmpty()) {
        platform::DialogService::inform(QStringLiteral("帐套代码不能为空"), windowTitle(), platform::MsgIcon::Warning);
        edtAccountNo->setFocus();
        return;
    }
    if (!accountdialogs::isAccountNumber(edtAccountNo->text().trimmed())) {
        platform::DialogService::inform(QStringLiteral("帐套代码只能由字母或数字组成"), windowTitle(), platform::MsgIcon::Warning);
        edtAccountNo->setFocus();
        return;
    }
    if (edtAccountName->text().trimmed().isEmpty()) {
        platform::DialogService::inform(QStringLiteral("帐套名称不能为空"), windowTitle(), platform::MsgIcon::Warning);
        edtAccountName->setFocus();
        return;
    }
    accept();
}
