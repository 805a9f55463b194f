/*
 * Asks for a whole-bill discount factor. Key filtering keeps the edit box to digits and a decimal
 * point, and accept() only lets the dialog close on a value above 0 and at most 1. Callers read
 * the value with Factor() after exec().
 */
#include "TFrmZk.h"

#include "services/DialogService.h"
#include "widgets/CharKeyFilter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using platform::DialogService;

namespace {
const char* const kRange = "请输入折扣：0-1之间";
}

TFrmZk::TFrmZk(QWidget* parent) : TFrmRoot(parent) {
    setObjectName(QStringLiteral("FrmZk"));
    setWindowTitle(QStringLiteral("整单折扣"));
    // It starts at "1.0" (no discount), fully selected, so the first key typed replaces the whole
    // text.
    EditZk = new QLineEdit(QStringLiteral("1.0"), this);
    EditZk->setObjectName(QStringLiteral("EditZk"));
    EditZk->selectAll();
    // Digits, '.' and backspace pass. Any other key beeps and is turned into a null character,
    // which drops it. Several dots can still be typed; accept() refuses those.
    new platform::CharKeyFilter(EditZk, [](QChar& c) {
        if (c.isDigit() || c == QLatin1Char('.') || c == QChar(0x08)) return;
        DialogService::instance().beep();
        c = QChar();
    });
    auto* hint = new QLabel(QString::fromUtf8(kRange), this);
    hint->setObjectName(QStringLiteral("LabelHint"));
    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Cancel does not take over the Enter key when it has focus, so Enter does not close the
    // dialog by mistake.
    btnCancel->setAutoDefault(false);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("折扣："), this));
    row->addWidget(EditZk);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(hint);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &TFrmZk::accept);
    connect(btnCancel, &QPushButton::clicked, this, &TFrmZk::reject);
}

// Gives 0 for text that does not parse. It is only meaningful after accept() has let the dialog
// close.
double TFrmZk::Factor() const { return EditZk->text().trimmed().toDouble(); }

void TFrmZk::accept() {
    const QString text = EditZk->text().trimmed();
    if (text.isEmpty()) {
        DialogService::inform(QStringLiteral("折扣不能为空!"), windowTitle(), platform::MsgIcon::Warning);
        EditZk->setFocus();
        return;
    }
    bool ok = false;
    const double f = text.toDouble(&ok);
    // !(f > 0) also refuses NaN. Examples: "0.85" passes, "0" and "1.2" are refused, and "1" is
    // kept as no discount.
    if (!ok || !(f > 0) || f > 1) {  // no discount above the price, no sale for nothing
        DialogService::inform(QString::fromUtf8(kRange), windowTitle(), platform::MsgIcon::Warning);
        EditZk->selectAll();
        EditZk->setFocus();
        return;
    }
    TFrmRoot::accept();
}
