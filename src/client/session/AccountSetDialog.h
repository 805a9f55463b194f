#pragma once
// A window built around the server's list of account sets (the start-up
// chooser and the account-set manager): the data set (company code, number,
// name, company name), a read-only grid of number and name, and the grid's
// pop-up menu of new, delete and rename. The window lays the grid out and
// decides what the menu does.

#include <QDialog>

class QAction;
class QMenu;

namespace platform {
class ClientDataSet;
class DataGrid;
class DataSource;
}  // namespace platform

class AccountSetDialog : public QDialog {
    Q_OBJECT
public:
    platform::ClientDataSet* Accounts;  // cdsAccounts, opened by the window
    platform::DataSource* sAccounts;
    platform::DataGrid* DBGrid1;
    QMenu* PopupMenu1;  // on the grid's right click
    QAction* mnuNewZT;
    QAction* mnuDeleteZT;
    QAction* mnuEditZT;

protected:
    // `numberLabel` is the number field's label.
    AccountSetDialog(const QString& numberLabel, QWidget* parent);
    ~AccountSetDialog() override;

    bool hasRow() const;
    // The current row's number or name (blanks around it dropped).
    QString currentText(const char* field) const;
    // The first set is current and the grid has the focus (when there is one).
    void focusFirstRow();
    // "真的要删除<name>帐套吗？": true when the user agrees.
    static bool confirmDeletion(const QString& name);
};
