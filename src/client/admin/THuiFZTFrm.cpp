/*
 * Restore dialog with two unbound edits for the account number (a folder name) and the name.
 * Restore accepts only after checkNumberAndName passes, and it leaves the typed values in the
 * public edits.
 */
#include "THuiFZTFrm.h"

#include "AccountDialogs.h"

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

void THuiFZTFrm::btnRestoreClick() {
    if (accountdialogs::checkNumberAndName(this, edtAccountNo, edtAccountName)) accept();
}
