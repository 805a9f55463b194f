#pragma once
// The signed-in user changes their own password. The server checks the old
// password against the stored hash and stores the new one hashed.

#include <QDialog>

class QLineEdit;
class QPushButton;

class TfrmSysPassword : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSysPassword(QWidget* parent = nullptr);

    QLineEdit* edtOldPassword;
    QLineEdit* edtNewPassword;
    QLineEdit* edtConfirm;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    void btnOkClick();
};
