#include "TFrmCash.h"
#include "TillEntry.h"

#include "dataset/NumberFormat.h"
#include "services/DialogService.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

using platform::DialogService;

namespace {

QLineEdit* amountEdit(QWidget* parent, const char* name, bool readOnly) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(readOnly);
    e->setAlignment(Qt::AlignRight);
    e->setStyleSheet(QStringLiteral("font-size: 18pt; font-weight: bold;"));
    if (readOnly) e->setFocusPolicy(Qt::NoFocus);
    return e;
}

}  // namespace

TFrmCash::TFrmCash(QWidget* parent) : TFrmRoot(parent) {
    setObjectName(QStringLiteral("FrmCash"));
    setWindowTitle(QStringLiteral("收银"));
    EditYs = amountEdit(this, "EditYs", true);
    EditSs = amountEdit(this, "EditSs", false);
    EditZl = amountEdit(this, "EditZl", true);
    EditZl->setText(QStringLiteral("0"));
    chkPrint = new QCheckBox(QStringLiteral("打印小票"), this);
    chkPrint->setObjectName(QStringLiteral("chkPrint"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("应收"), EditYs);
    form->addRow(QStringLiteral("实收"), EditSs);
    form->addRow(QStringLiteral("找零"), EditZl);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    const platform::DialogButtons buttons = till::AddButtons(this, layout);
    buttons.row->insertWidget(0, chkPrint);
    btnOk = buttons.ok;
    btnCancel = buttons.cancel;
    // Enter after the amount goes straight to OK, so that a second Enter pays
    setTabOrder(EditSs, btnOk);
    setTabOrder(btnOk, btnCancel);
    setTabOrder(btnCancel, chkPrint);

    connect(EditSs, &QLineEdit::editingFinished, this, [this] { UpdateChange(); });
    connect(btnOk, &QPushButton::clicked, this, &TFrmCash::accept);
}

void TFrmCash::SetAmountDue(const QString& text) {
    EditYs->setText(text);
    EditSs->setText(text);
    EditZl->setText(QStringLiteral("0"));
    EditSs->selectAll();
    EditSs->setFocus();
}

void TFrmCash::UpdateChange() {
    double due = 0, received = 0;
    if (EditYs->text().trimmed().isEmpty() || EditSs->text().trimmed().isEmpty()) return;
    if (!till::ReadNumber(EditYs->text(), due) || !till::ReadNumber(EditSs->text(), received)) return;
    // amounts in cents, so that 100 - 17.9 shows 82.1
    EditZl->setText(platform::floatText(std::round((received - due) * 100) / 100));
}

double TFrmCash::Received() const {
    double v = 0;
    return till::ReadNumber(EditSs->text(), v) ? v : 0;
}

double TFrmCash::Change() const {
    double v = 0;
    return till::ReadNumber(EditZl->text(), v) ? v : 0;
}

void TFrmCash::accept() {
    double due = 0, received = 0;
    till::ReadNumber(EditYs->text(), due);
    if (!till::ReadNumber(EditSs->text(), received)) {
        DialogService::inform(QStringLiteral("请输入实收金额！"), windowTitle(), platform::MsgIcon::Warning);
        EditSs->setFocus();
        return;
    }
    if (std::round(received * 100) < std::round(due * 100)) {
        DialogService::inform(QStringLiteral("实收金额不足！"), windowTitle(), platform::MsgIcon::Warning);
        EditSs->selectAll();
        EditSs->setFocus();
        return;
    }
    UpdateChange();
    TFrmRoot::accept();
}
