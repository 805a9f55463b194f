/*
 * New-account dialog with number, name and company-name edits bound to the given data source, plus
 * two unbound password edits for SYS. Create commits the bound edits and checks the number and
 * name. It then requires a non-empty password typed the same way twice before accepting;
 * sysPassword returns the first entry.
 */
#include "TNewZTFrm.h"

#include "AccountDialogs.h"

#include "widgets/DataControls.h"

#include "services/DialogService.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

TNewZTFrm::TNewZTFrm(platform::DataSource* source, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("NewZTFrm"));
    setWindowTitle(QStringLiteral("新建帐套"));
    QFormLayout* form = accountdialogs::layOut(this);
    edtAccountNo = accountdialogs::boundEdit(form, source, "edtAccountNo", "AccountNo", "帐套代码", "（字母或数字）");
    edtAccountName = accountdialogs::boundEdit(form, source, "edtAccountName", "AccountName", "帐套名称");
    edtCompanyName = accountdialogs::boundEdit(form, source, "edtCompanyName", "CompanyName", "单位名称");
    edtSysPassword = accountdialogs::plainEdit(form, "edtSysPassword", "SYS密码", "（系统管理员的密码）");
    edtSysPassword2 = accountdialogs::plainEdit(form, "edtSysPassword2", "确认密码");
    for (QLineEdit* e : {edtSysPassword, edtSysPassword2}) e->setEchoMode(QLineEdit::Password);
    btnCreate = accountdialogs::buttons(this, "btnCreate", "创建", &btnCancel);
    connect(btnCreate, &QPushButton::clicked, this, [this] { btnCreateClick(); });
}

void TNewZTFrm::btnCreateClick() {
    // All three bound edits are committed before any check runs, so even a refused Create has
    // already committed what was typed.
    edtAccountNo->commit();
    edtAccountName->commit();
    edtCompanyName->commit();
    if (!accountdialogs::checkNumberAndName(this, edtAccountNo, edtAccountName)) return;
    // A set reached over the network is never open to anyone who types SYS.
    const auto refuse = [this](const QString& message) {
        platform::DialogService::inform(message, windowTitle(), platform::MsgIcon::Warning);
        edtSysPassword->setFocus();
    };
    // The password is not trimmed: spaces count, and only a fully empty entry is refused. Both
    // refusals put the focus back on the first password edit.
    if (edtSysPassword->text().isEmpty()) return refuse(QStringLiteral("请输入系统管理员(SYS)的密码"));
    if (edtSysPassword->text() != edtSysPassword2->text()) return refuse(QStringLiteral("两次输入的密码不一致"));
    accept();
}

QString TNewZTFrm::sysPassword() const { return edtSysPassword->text(); }
