#pragma once
// Asks for the SYS password of an account set before it is deleted from the
// start-up list (nobody is signed in yet; the server checks the password).

#include <QDialog>

class QLineEdit;
class QPushButton;

class TfrmAskSysPassword : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAskSysPassword(const QString& accountName, QWidget* parent = nullptr);
    QString password() const;

    QLineEdit* edtPassword;
    QPushButton* btnOk;
    QPushButton* btnCancel;
};
