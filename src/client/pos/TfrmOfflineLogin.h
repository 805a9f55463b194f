#pragma once
// Signing in while the server cannot be reached: only users who signed in
// online at this workstation are offered, the password is checked against
// the verifier kept in the till's store, and only the till opens. Five wrong
// passwords in a row close the dialog, as the online sign-in does.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

class TfrmOfflineLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmOfflineLogin(QWidget* parent = nullptr);
    ~TfrmOfflineLogin() override;

    // False when no till store of this workstation knows a user.
    bool usable() const;
    int passwordFailures() const { return m_passwordFailures; }
    // The password that signed in, for the sign-in on the server once it answers.
    QString password() const { return m_password; }

    static constexpr int kMaxFailures = 5;

    QComboBox* cbAccount;
    QComboBox* cbCode;
    QLineEdit* edtPassword;
    QPushButton* btnOk;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillUsers();
    void btnOkClick();
    QString m_password;
    int m_passwordFailures = 0;
};
