#pragma once
// New account set: number, name and company name, bound to the row the
// account-set manager appended to its list, and the password its SYS signs
// in with from the start (typed twice).

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace platform {
class DBEdit;
class DataSource;
}  // namespace platform

class TNewZTFrm : public QDialog {
    Q_OBJECT
public:
    TNewZTFrm(platform::DataSource* source, QWidget* parent = nullptr);

    platform::DBEdit *edtAccountNo, *edtAccountName, *edtCompanyName;
    QLineEdit *edtSysPassword, *edtSysPassword2;
    QPushButton *btnCreate, *btnCancel;

    void btnCreateClick();
    QString sysPassword() const;
};
