#pragma once
// The account-set manager: the server's list of account sets, with new,
// rename and delete. Every file operation runs on the server; this window
// only edits the list and asks the server to create or delete the database.

#include "session/AccountSetDialog.h"

class QPushButton;
class QToolButton;

class TfrmZTManager : public AccountSetDialog {
    Q_OBJECT
public:
    explicit TfrmZTManager(QWidget* parent = nullptr);
    ~TfrmZTManager() override;

    QToolButton* btnManage;  // "帐套管理": drops the pop-up menu down
    QPushButton* btnClose;

    void mnuNewZTClick();
    void mnuDeleteZTClick();
    void mnuEditZTClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    static bool isListed(const QString& accountNo);
};
