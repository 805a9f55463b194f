#pragma once
// The lookup window: filter boxes over a grid of another table; "choose"
// writes the chosen row into the caller's data set. Add, modify and delete
// open the table's record editor so a missing row can be made on the spot.
// A filter box is any plain edit or combo box whose "hint" property names a
// field; a hint starting with "%" makes it a contains-match.

#include "TFrmBase.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TfrmComEdit;

namespace platform {
class ClientDataSet;
class DataGrid;
}  // namespace platform

class TfrmComHelp : public TFrmBase {
    Q_OBJECT
public:
    explicit TfrmComHelp(QWidget* parent = nullptr);
    ~TfrmComHelp() override;

    QLabel* Label1;
    QLineEdit* Edit1;
    QLabel* Label2;
    QLineEdit* Edit2;
    QCheckBox* CbItem;
    QWidget* FilterPanel;  // the row of filter boxes; lookups add theirs here
    platform::DataGrid* DBGrid1;
    QPushButton *btnOk, *btnCancel, *btnNew, *btnModify, *btnDel, *btnFind, *btnSetColumn;

    platform::ClientDataSet* FLookupDataSet = nullptr;
    platform::ClientDataSet* FTargetDataSet = nullptr;
    QString strTargetFields, strSourceFields;
    QString strFilter;
    QString FSelectID, FSelectBH, FSelectName;
    QPointer<TfrmComEdit> FEditForm;
    QString strRefTables, strRefWhere;

    // Adds a labelled filter box to the filter row.
    QLineEdit* addFilterBox(const char* name, const QString& label, const QString& hint);
    static void setHint(QWidget* box, const QString& hint);

    virtual void OpenDataSet();
    virtual void OpenData();
    virtual void SetParam();
    virtual void btnDelClick();
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;
    virtual void SetFilter();
    virtual bool SetFilter_KeyDown(QWidget* box, QKeyEvent* event);
    virtual QString GetFilter();
    virtual void btnOkClick();
    virtual void dsAfterOpen(platform::ClientDataSet& dataSet);
    virtual void dsAfterScroll(platform::ClientDataSet& dataSet);
    virtual void btnNewClick();
    virtual void btnModifyClick();
    virtual void LoadEditForm(const QString& mode);
    virtual void DBGrid1DblClick();

    void FormClose() override;
    void btnSetColumnClick();
    void btnFindClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    QList<QWidget*> filterBoxes() const;
    void updateOk();
};
