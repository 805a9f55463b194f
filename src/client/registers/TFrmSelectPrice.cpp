/*
 * Dialog that offers a goods item's six stored prices in an editable combo box and passes the
 * chosen or typed price to FOnSelect on OK. The caller sets FItemBH, FPrice and FOnSelect before
 * showing; the first show loads the item from HP and fills the list. A list line's text is its
 * caption plus value, and it is turned back into the bare value when the box loses focus or OK is
 * pressed. An event filter on the box's line edit drops keys that would type anything but a price.
 */
#include "TFrmSelectPrice.h"

#include "data/SqlServices.h"
#include "data/TData.h"
#include "data/TempDataSet.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"
#include "services/DialogService.h"
#include "services/ErrorBarrier.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmSelectPrice::TFrmSelectPrice(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmSelectPrice"));
    setWindowTitle(QStringLiteral("价格录入"));
    lblPM = new QLabel(this);
    lblPM->setObjectName(QStringLiteral("lblPM"));
    lblDW = new QLabel(this);
    lblDW->setObjectName(QStringLiteral("lblDW"));
    cbPrice = new QComboBox(this);
    cbPrice->setObjectName(QStringLiteral("cbPrice"));
    cbPrice->setEditable(true);
    cbPrice->setInsertPolicy(QComboBox::NoInsert);
    // The filter watches the combo's edit line itself, where keys and focus loss actually arrive.
    cbPrice->lineEdit()->installEventFilter(this);
    btnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("货品名称："), lblPM);
    form->addRow(QStringLiteral("单        位："), lblDW);
    form->addRow(QStringLiteral("价        格："), cbPrice);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(320, 150);

    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// FormShow runs after the base call and only on the first show; later shows keep whatever the user
// did.
void TFrmSelectPrice::setVisible(bool visible) {
    const bool first = visible && !m_shown;
    QDialog::setVisible(visible);
    if (first) {
        m_shown = true;
        FormShow();
    }
}

void TFrmSelectPrice::FormShow() {
    cbPrice->clear();
    // Set before the query so the caller's price shows even if the item lookup fails or finds no
    // row.
    cbPrice->setEditText(FPrice);
    lblPM->clear();
    lblDW->clear();
    // Empty captions never match in cbPriceExit, so stale lines cannot turn text into an old
    // value.
    for (PriceInfor& p : FPriceList) p = {};
    platform::guardedCall([&] {
        TempDataSet ds;
        ds->setCommandText(QStringLiteral("select * from HP where BH = ") + QuotedStr(FItemBH));
        ds->open();
        if (!ds->isEmpty()) {
            lblPM->setText(ds->value(QStringLiteral("PM")).toString());
            lblDW->setText(ds->value(QStringLiteral("DW")).toString());
            static const std::array<std::pair<const char*, const char*>, 6> prices = {{
                {"采购价：", "JJ"},
                {"销售价：", "JJJ"},
                {"领用价：", "JQJ"},
                {"参考价格一：", "F1"},
                {"参考价格二：", "F2"},
                {"参考价格三：", "F3"},
            }};
            for (size_t i = 0; i < prices.size(); ++i) {
                const QString value = ds->fieldByName(QLatin1String(prices[i].second))->asString();
                // The caption is label plus value: for example, a JJ of 12.5 gives the line
                // '采购价：12.5' with the value '12.5'.
                FPriceList[i] = {QString::fromUtf8(prices[i].first) + value, value};
                cbPrice->addItem(FPriceList[i].Caption);
            }
            // Adding the first item to an empty combo selects it and changes the edit text, so the
            // caller's price is put back.
            cbPrice->setEditText(FPrice);
        }
    });
    cbPrice->setFocus();
    cbPrice->lineEdit()->selectAll();
}

void TFrmSelectPrice::cbPriceExit() {
    const QString text = cbPrice->currentText();
    for (const PriceInfor& p : FPriceList) {
        if (!p.Caption.isEmpty() && p.Caption == text) {
            cbPrice->setEditText(p.Value);
            return;
        }
    }
}

void TFrmSelectPrice::btnOkClick() {
    // Pressing Enter on the default button does not move focus, so the caption is stripped here as
    // well.
    cbPriceExit();
    if (FOnSelect) FOnSelect(lblPM->text(), cbPrice->currentText());
    accept();
}

bool TFrmSelectPrice::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cbPrice->lineEdit()) {
        if (event->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(event);
            const bool shortcut = ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
            const QString text = ke->text();
            const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
            // A price: digits and one decimal point; Backspace and keys that
            // type nothing (Delete, arrows) and Enter work as usual. Other
            // typed characters are dropped.
            const QChar c = text.size() == 1 ? text.at(0) : QChar();
            const bool digit = c.isDigit() && c.unicode() < 128;
            QLineEdit* edit = cbPrice->lineEdit();
            // A point passes only if the text has none yet or the selection being replaced holds
            // it; for example, '12.5' rejects a second '.', but with '.5' selected the point is
            // accepted.
            const bool point = c == QLatin1Char('.') && (!edit->text().contains(QLatin1Char('.')) ||
                                                         edit->selectedText().contains(QLatin1Char('.')));
            const bool backspace = ke->key() == Qt::Key_Backspace;
            // Returning true swallows the key; Ctrl or Alt chords, Enter, Backspace and keys that
            // type nothing reach the edit.
            if (!shortcut && !enter && !backspace && !text.isEmpty() && !digit && !point) return true;
        } else if (event->type() == QEvent::FocusOut) {
            cbPriceExit();
        }
    }
    return QDialog::eventFilter(watched, event);
}
