#pragma once
// Choosing the account set: connects to the server on creation and lists the
// account sets it keeps.

#include "AccountSetDialog.h"

class QPushButton;

class TfrmZTLogin : public AccountSetDialog {
    Q_OBJECT
public:
    explicit TfrmZTLogin(QWidget* parent = nullptr);
    ~TfrmZTLogin() override;

    // False when the server could not be reached (OK is then disabled).
    bool usable() const { return m_usable; }

    QPushButton* btnOk;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void btnOkClick();
    void deleteAccountSet();
    bool m_usable = false;
};
