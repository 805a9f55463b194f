#pragma once
// The till's lock ("锁屏"): a full-screen window over everything that only
// the signed-in cashier's password, or the SYS password, opens. Esc and the
// close box do nothing; the sale underneath stays as it was.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TFrmLockScreen : public QDialog {
    Q_OBJECT
public:
    explicit TFrmLockScreen(QWidget* parent = nullptr);

    QLineEdit* EditUser;  // the cashier's code; "SYS" for the administrator
    QLineEdit* EditPassword;
    QPushButton* btnUnlock;  // "解锁"

    // Shows the lock full screen until it is opened.
    int exec() override;
    void reject() override;
    // Checks the password on the server; opens the lock when it is right.
    void Unlock();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_open = false;
};
