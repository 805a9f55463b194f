/*
 * Builds the discount dialog: an edit that starts as "1.0", fully selected so the first key
 * replaces it, a key filter on that edit, and a hint showing till::DiscountRange. accept checks
 * the typed text, and Factor reads the same text again, so callers read Factor only after exec
 * returns Accepted.
 */
#include "TFrmZk.h"
#include "TillEntry.h"

#include "services/DialogService.h"
#include "widgets/CharKeyFilter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using platform::DialogService;

TFrmZk::TFrmZk(QWidget* parent) : TFrmRoot(parent) {
    setObjectName(QStringLiteral("FrmZk"));
    setWindowTitle(QStringLiteral("整单折扣"));
    EditZk = new QLineEdit(QStringLiteral("1.0"), this);
    EditZk->setObjectName(QStringLiteral("EditZk"));
    EditZk->selectAll();
    // A key that is not a digit, '.' or backspace beeps and is blanked (c becomes QChar()), so it
    // never reaches the edit.
    new platform::CharKeyFilter(EditZk, [](QChar& c) {
        if (c.isDigit() || c == QLatin1Char('.') || c == QChar(0x08)) return;
        DialogService::instance().beep();
        c = QChar();
    });
    auto* hint = new QLabel(till::DiscountRange(), this);
    hint->setObjectName(QStringLiteral("LabelHint"));

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("折扣："), this));
    row->addWidget(EditZk);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(hint);
    const platform::DialogButtons buttons = till::AddButtons(this, layout);
    btnOk = buttons.ok;
    btnCancel = buttons.cancel;
    connect(btnOk, &QPushButton::clicked, this, &TFrmZk::accept);
}

double TFrmZk::Factor() const {
    double f = 0;
    // Text that till::ReadNumber cannot read gives 0, never a partly parsed value.
    return till::ReadNumber(EditZk->text(), f) ? f : 0;
}

void TFrmZk::accept() {
    const QString text = EditZk->text().trimmed();
    if (text.isEmpty()) {
        DialogService::inform(QStringLiteral("折扣不能为空!"), windowTitle(), platform::MsgIcon::Warning);
        EditZk->setFocus();
        return;
    }
    double f = 0;
    // Text that reads as a number is still refused when till::IsDiscount rejects it; both cases
    // show the same range hint.
    if (!till::ReadNumber(text, f) || !till::IsDiscount(f)) {
        DialogService::inform(till::DiscountRange(), windowTitle(), platform::MsgIcon::Warning);
        // The refused text stays selected, so the next digit typed replaces it.
        EditZk->selectAll();
        EditZk->setFocus();
        return;
    }
    TFrmRoot::accept();
}
