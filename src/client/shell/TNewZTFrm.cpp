/*
 * Dialog for a new account set whose three edits are bound to fields of the given data source.
 * Clicking create writes each edit into that source, then lets checkNumberAndName decide whether
 * the dialog closes with accept.
 */
#include "TNewZTFrm.h"

#include "AccountDialogs.h"

#include "widgets/DataControls.h"

#include <QFormLayout>
#include <QPushButton>

TNewZTFrm::TNewZTFrm(platform::DataSource* source, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("NewZTFrm"));
    setWindowTitle(QStringLiteral("新建帐套"));
    QFormLayout* form = accountdialogs::layOut(this);
    edtAccountNo = accountdialogs::boundEdit(form, source, "edtAccountNo", "AccountNo", "帐套代码", "（字母或数字）");
    edtAccountName = accountdialogs::boundEdit(form, source, "edtAccountName", "AccountName", "帐套名称");
    edtCompanyName = accountdialogs::boundEdit(form, source, "edtCompanyName", "CompanyName", "单位名称");
    btnCreate = accountdialogs::buttons(this, "btnCreate", "创建", &btnCancel);
    connect(btnCreate, &QPushButton::clicked, this, [this] { btnCreateClick(); });
}

void TNewZTFrm::btnCreateClick() {
    // All three edits are committed before the check, so the row holds what was typed even when
    // the check keeps the dialog open.
    edtAccountNo->commit();
    edtAccountName->commit();
    edtCompanyName->commit();
    if (accountdialogs::checkNumberAndName(this, edtAccountNo, edtAccountName)) accept();
}
