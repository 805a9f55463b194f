/*
 * Dialog with one edit bound to the AccountName field of the given data source. OK commits the
 * edit and closes only when the name is not blank.
 */
#include "TEditZTFrm.h"

#include "AccountDialogs.h"

#include "services/DialogService.h"
#include "widgets/DataControls.h"

#include <QFormLayout>
#include <QPushButton>

TEditZTFrm::TEditZTFrm(platform::DataSource* source, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("EditZTFrm"));
    setWindowTitle(QStringLiteral("修改帐套"));
    QFormLayout* form = accountdialogs::layOut(this);
    edtAccountName = accountdialogs::boundEdit(form, source, "edtAccountName", "AccountName", "帐套名称");
    btnOk = accountdialogs::buttons(this, "btnOk", "确定", &btnCancel);
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
}

void TEditZTFrm::btnOkClick() {
    // The commit happens before the blank check; on a blank name the warning shows and the dialog
    // stays open.
    edtAccountName->commit();
    if (edtAccountName->text().trimmed().isEmpty()) {
        platform::DialogService::inform(QStringLiteral("帐套名称不能为空"), windowTitle(), platform::MsgIcon::Warning);
        return;
    }
    accept();
}
