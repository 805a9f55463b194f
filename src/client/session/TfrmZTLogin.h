#pragma once
// Choosing the account set: connects to the server on creation and lists the
// account sets it keeps.

#include <QDialog>

class QAction;
class QMenu;
class QPushButton;

namespace platform {
class ClientDataSet;
class DataGrid;
class DataSource;
}  // namespace platform

class TfrmZTLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmZTLogin(QWidget* parent = nullptr);
    ~TfrmZTLogin() override;

    // False when the server could not be reached (OK is then disabled).
    bool usable() const { return m_usable; }

    platform::DataGrid* DBGrid1;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QMenu* PopupMenu1;
    QAction* mnuNewZT;
    QAction* mnuDeleteZT;
    QAction* mnuEditZT;
    platform::ClientDataSet* Accounts;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void btnOkClick();
    void deleteAccountSet();
    platform::DataSource* m_source;
    bool m_usable = false;
};
