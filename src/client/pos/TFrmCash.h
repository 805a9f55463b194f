#pragma once
// The till's payment ("收银"): amount due, amount received and the change.
// OK takes the payment only when the amount received covers the amount due.

#include "widgets/FrmRoot.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

class TFrmCash : public platform::TFrmRoot {
    Q_OBJECT
public:
    explicit TFrmCash(QWidget* parent = nullptr);

    QLineEdit* EditYs;    // "应收", read-only
    QLineEdit* EditSs;    // "实收"
    QLineEdit* EditZl;    // "找零", read-only
    QCheckBox* chkPrint;  // "打印小票": a receipt after the payment
    QPushButton* btnOk;
    QPushButton* btnCancel;

    // Both amounts start as the amount due (the total label's text).
    void SetAmountDue(const QString& text);
    // "找零" := "实收" - "应收" when both are given.
    void UpdateChange();
    double Received() const;
    double Change() const;

    void accept() override;
};
