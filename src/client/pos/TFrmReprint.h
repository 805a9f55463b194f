#pragma once
// "重打小票": the number of the receipt to print again, the last sale's
// number to begin with; Enter twice reprints it, Esc cancels.

#include "widgets/FrmRoot.h"

class QLineEdit;
class QPushButton;

class TFrmReprint : public platform::TFrmRoot {
    Q_OBJECT
public:
    explicit TFrmReprint(QWidget* parent = nullptr);

    QLineEdit* EditBillNo;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    void SetBillNo(const QString& billNo);
    QString BillNo() const;
};
