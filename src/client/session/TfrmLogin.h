#pragma once
// Signing in: user code and password checked against the account set's users.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QLabel;
class QPushButton;
class QStandardItemModel;

class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    // Renewal: the signed-in user signs in again after the server ended the
    // sign-in (idle hours); the code is fixed, the open windows stay.
    enum Mode { StartUp, Renewal };
    explicit TfrmLogin(QWidget* parent = nullptr, Mode mode = StartUp);
    ~TfrmLogin() override;

    // False when the server refused the account set (ConnectAct answered true).
    bool usable() const { return m_usable; }
    int codeFailures() const { return m_codeFailures; }
    int passwordFailures() const { return m_passwordFailures; }

    QComboBox* cbCode;
    QLineEdit* edtPassword;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    // System/Login.ini of the program folder.
    static QString loginIniPath();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void btnOkClick();
    void fillCodes();
    // The hint that the password is empty, shown only while the chosen user has none.
    void showHint(const QString& code);
    QLabel* m_hint1 = nullptr;
    QLabel* m_hint2 = nullptr;
    QStandardItemModel* m_codes;
    Mode m_mode = StartUp;
    bool m_usable = false;
    bool m_shown = false;
    bool m_closed = false;
    int m_codeFailures = 0;
    int m_passwordFailures = 0;
};
