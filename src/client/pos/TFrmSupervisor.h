#pragma once
// "主管授权": a supervisor types their user code and password at the till to
// allow one action the cashier lacks the right for. Keyboard only, as the
// till's other dialogs: Enter goes on from the code to the password and to
// "确定"; the dialog takes the keyboard when shown (kiosk screens without a
// window manager).

#include "widgets/FrmRoot.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TFrmSupervisor : public platform::TFrmRoot {
    Q_OBJECT
public:
    // `what` says what is to be allowed ("改价 101001").
    explicit TFrmSupervisor(const QString& what, QWidget* parent = nullptr);

    QLabel* LabelWhat;
    QLineEdit* EditUser;
    QLineEdit* EditPassword;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    void accept() override;
};
