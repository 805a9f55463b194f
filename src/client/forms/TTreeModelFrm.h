#pragma once
// The tree register: a hierarchical table shown as a tree on the left and as
// a grid on the "列表" page, with the current row's fields on the "详细资料"
// page. Rows are added, edited, saved and deleted in place; every post is
// sent at once and the tree follows each change.

#include "TFrmBase.h"

#include <QStringList>

class QAction;
class QFormLayout;
class QMenu;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeWidgetItem;
class TstDBTree;

namespace platform {
class ClientDataSet;
class DataGrid;
class DataSource;
class DBButtonEdit;
class DBCheckBox;
class DBEdit;
class Field;
struct UpdateError;
}  // namespace platform

class TTreeModelFrm : public TFrmBase {
    Q_OBJECT
public:
    explicit TTreeModelFrm(QWidget* parent = nullptr);
    ~TTreeModelFrm() override;

    // Components.
    TstDBTree* stDBTree1;
    QTabWidget* RzPageTree;
    QWidget* TabSheetLB;
    QWidget* TabSheetZL;
    QFormLayout* ZLLayout;
    platform::DataGrid* DBGrid1;
    platform::DBEdit* edNo;
    platform::DBEdit* edName;
    platform::DBButtonEdit* edParent;
    platform::DBCheckBox* cbZT;
    QToolBar* ToolBar1;
    QToolButton* btnExport;
    QMenu* PopOut;
    QAction *pmnExcel, *pmnText;
    platform::DataSource* dsMast;
    QAction *acModify, *acInsert, *acSave, *asCancelDS, *acDelete, *acSearch, *acAll, *acPrint, *acReturn, *acPrior,
        *acNext, *acRefresh;

    // Fields.
    bool FTreeLinked = false;
    QString FOldKey;

    // Virtual operations.
    virtual void LocateTreeRow();
    virtual void TreeRowChanged();

    // Configuration a concrete register sets in its constructor.
    platform::ClientDataSet* FMastDataSet = nullptr;  // bound to dsMast when shown
    QString strKeyField;                              // ItemType or ID
    QString strNameField;                             // TypeName or MC
    QString strTreeKind;                              // kind of the parent picker
    QStringList strMustFields;
    bool FOldKeyIsName = false;  // the option register remembers the name
    bool FAutoCode = false;      // the code is drawn, not typed

    // The register's own checks and rules.
    virtual bool CheckUnique();  // false: refused (message shown)
    virtual bool CanDelete();    // reference check before a delete
    virtual bool CanInsert();    // where a new row may be added
    virtual void NewRowDefaults(platform::ClientDataSet& dataSet);

    // Data set events while the window is shown.
    virtual void dsBeforeInsert(platform::ClientDataSet& dataSet);
    virtual void dsBeforeEdit(platform::ClientDataSet& dataSet);
    virtual void dsAfterInsert(platform::ClientDataSet& dataSet);
    virtual void dsBeforePost(platform::ClientDataSet& dataSet);
    virtual void dsAfterPost(platform::ClientDataSet& dataSet);
    virtual void dsBeforeDelete(platform::ClientDataSet& dataSet);

    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;
    bool FormCloseQuery() override;

    // Commands.
    void acInsertExecute();
    bool acSaveExecute();
    void asCancelDSExecute();
    void acDeleteExecute();
    void acReturnExecute();
    void acPriorExecute();
    void acNextExecute();
    // Reads the table afresh; the tree is rebuilt and keeps the current row.
    void acRefreshExecute();
    void chooseParent();
    bool isEditing() const;
    // Sends the change log in one batch; the number of refusals (0 or 1).
    int sendChanges();
    // The node of the current row (null when none).
    QTreeWidgetItem* currentRowNode() const;

protected:
    using TFrmBase::makeAction;
    QAction* makeAction(const char* name, const QString& caption, const QKeySequence& key, QToolBar* bar);

private:
    void updateCommands();
    void onCurrentNodeChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void restoreDataSet();
    bool hasPendingChanges() const;
    bool m_revertingNode = false;
    bool m_openedHere = false;
};
