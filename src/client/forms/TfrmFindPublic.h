#pragma once
// "万能查找": moves a grid's data set to the next row whose chosen column
// matches a text, on the rows already loaded.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace platform {
class ClientDataSet;
class DataGrid;
}  // namespace platform

class TfrmFindPublic : public QDialog {
    Q_OBJECT
public:
    TfrmFindPublic(platform::DataGrid* grid, platform::ClientDataSet* dataSet, QWidget* parent = nullptr);

    QLineEdit* edtName;
    QComboBox* edtCaption;
    QComboBox* edtField;  // hidden: field names in column order
    QComboBox* edtDirection;
    QCheckBox* checkAll;
    QCheckBox* chkUpCase;
    QPushButton* btOk;
    QPushButton* btReplace;
    QPushButton* btCancel;

    // What the caller gets back.
    QString FindText;
    int FindIndex = 0;

    // One search; `fromNext` starts after the current row. True on a match.
    bool search(bool fromNext);

private:
    void btOkClick();
    void btReplaceClick();
    platform::ClientDataSet* m_dataSet;
};

// Shows the find dialog modally; `text` and `columnIndex` come back as last used.
void UniversalFind(platform::DataGrid* grid, platform::ClientDataSet* dataSet, QString& text, int& columnIndex);
