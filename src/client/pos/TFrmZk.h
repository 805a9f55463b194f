#pragma once
// The whole-sale discount ("整单折扣"): one factor above 0 and at most 1.

#include "widgets/FrmRoot.h"

class QLineEdit;
class QPushButton;

class TFrmZk : public platform::TFrmRoot {
    Q_OBJECT
public:
    explicit TFrmZk(QWidget* parent = nullptr);

    QLineEdit* EditZk;  // "折扣：", digits and '.' only
    QPushButton* btnOk;
    QPushButton* btnCancel;

    double Factor() const;
    void accept() override;
};
