#pragma once
// "开班": the cash put into the drawer as the shift's float; Enter twice
// opens the shift, Esc leaves the till unopened.

#include "widgets/FrmRoot.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TFrmShiftOpen : public platform::TFrmRoot {
    Q_OBJECT
public:
    TFrmShiftOpen(const QString& tillName, QWidget* parent = nullptr);

    QLineEdit* EditFloat;  // "备用金"
    QPushButton* btnOk;
    QPushButton* btnCancel;

    double Float() const;
    void accept() override;
};
