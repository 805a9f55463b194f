#pragma once
// The account-set manager: the server's list of account sets, with new,
// rename and delete. Every file operation runs on the server; this window
// only edits the list and asks the server to create or delete the database.

#include <QDialog>

class QAction;
class QMenu;
class QPushButton;
class QToolButton;

namespace platform {
class ClientDataSet;
class DataGrid;
class DataSource;
}  // namespace platform

class TfrmZTManager : public QDialog {
    Q_OBJECT
public:
    explicit TfrmZTManager(QWidget* parent = nullptr);
    ~TfrmZTManager() override;

    platform::DataGrid* DBGrid1;
    QToolButton* btnManage;  // "帐套管理": drops the pop-up menu down
    QPushButton* btnClose;
    QMenu* PopupMenu1;
    QAction *mnuNewZT, *mnuDeleteZT, *mnuEditZT;
    platform::ClientDataSet* Accounts;
    platform::DataSource* sAccounts;

    void mnuNewZTClick();
    void mnuDeleteZTClick();
    void mnuEditZTClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool hasRow() const;
    static bool isListed(const QString& accountNo);
};
