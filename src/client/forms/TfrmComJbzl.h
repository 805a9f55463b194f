#pragma once
// The register window: tool bar, banner, optional category tree on the left,
// a grid over one shared data set of the data module and status tabs. A
// concrete register configures it and overrides a few operations.

#include "TFrmBase.h"

#include "dataset/DataSetEvents.h"

#include <QPointer>
#include <QStringList>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QTabBar;
class QToolBar;
class QToolButton;
class QTreeWidgetItem;
class TfrmComEdit;
class TstDBTree;

namespace platform {
class ClientDataSet;
class DataGrid;
class DataSource;
class Field;
}  // namespace platform

class TfrmComJbzl : public TFrmBase {
    Q_OBJECT
public:
    explicit TfrmComJbzl(QWidget* parent = nullptr);
    ~TfrmComJbzl() override;

    // Components.
    QWidget* Panel1;
    QLabel* Label1;
    QToolBar* ToolBar1;
    QToolButton *btnModify, *btnNew, *btnDel, *btnSearch, *btnAll, *btnPrint, *btnTotal, *btnExcel, *btnSelectExit,
        *btnExit;
    platform::DataGrid* DBGrid1;
    TstDBTree* stDBTree1;
    platform::ClientDataSet* cdsTree;
    platform::DataSource* sTree;
    QTabBar* TabStatus;
    QMenu* PopupMenu1;
    QMenu* PopOut;
    QAction *pmnExcel, *pmnText;
    QAction *aModify, *aNew, *aDel, *aSearch, *aAll, *aPrint, *aRefresh, *aExit, *aTotal, *aSetColumn, *aSetSort;
    // Enter in select mode: chooses the row and closes (Enter opens the
    // editor otherwise).
    QAction* aSelectExit;

    // Fields.
    bool FSelectMode = false;
    // The menu item whose right lets a picker (select mode) add, change and
    // delete rows; empty: the register has none and its pickers may.
    QString FRightsObject;
    bool FSelected = false;
    QString FSelectID, FSelectName;
    platform::DataSetEvents FSavedEvents;
    platform::ClientDataSet* FDataSet = nullptr;
    QPointer<TfrmComEdit> FEditForm;
    QString strTableName;
    // The reference kind (References.h) whose references stop a delete,
    // checked again inside the delete's batch; empty: none.
    QString FGuardKind;
    QString strStatusWhere;
    QString strRefTables, strRefWhere;

    // Settings a concrete register makes in its constructor.
    // A base-data register: no status tabs, no banner, no sum footers; its
    // rows can be deleted and exported as an insert script.
    bool FBaseData = false;
    // Made smaller again by a fourteenth after sizing (the warehouse register).
    bool FCompactSize = false;

    // Virtual operations.
    virtual void SetTreeParam();
    void FormClose() override;
    virtual void SetButton();
    virtual void LoadEditForm(const QString& mode);
    void FormCreate() override;
    virtual void dsOnNewRecord(platform::ClientDataSet& dataSet);
    virtual void dsAfterScroll(platform::ClientDataSet& dataSet);
    virtual void sDataChange(platform::Field* field);
    virtual void OpenDataSet();
    void FormShow() override;
    virtual void aPreviewExecute();
    virtual void aPrintExecute();
    virtual void aPrinterSetupExecute();
    virtual void aExitExecute();
    virtual void aNewExecute();
    virtual void aModifyExecute();
    virtual void aDelExecute();
    virtual void aTotalExecute();
    virtual void aRefreshExecute();
    virtual void aSearchExecute();
    virtual void aAllExecute();
    void FormActivate() override;
    virtual void aSetColumnExecute();
    virtual void aSetSortExecute();
    void FormResize() override;
    bool FormKeyDown(QKeyEvent* event) override;
    virtual void GetSearchModalValue();
    virtual void TreeNodeChosen(bool all);
    // Select mode: whether the current row may be chosen (a refusal shows its
    // own message); the window stays open when it may not.
    virtual bool CanSelectRow();

    void SetSelectMode(bool on);
    // Rows may be added, changed and deleted here: always in the register
    // itself, in a picker only with the register's menu right (or as SYS).
    bool MayEditRows() const;
    void DBGrid1DblClick();
    void pmnExcelClick();
    void pmnTextClick();
    // The status tab (all, not audited, audited) chose `index`: the list's
    // status condition, then the list again.
    virtual void TabStatusChange(int index);
    void stDBTree1Click();
    void DBGrid1TitleClick(int column);
    void btnSelectExitClick();
    // One "insert into" entry per row of the whole table.
    static void BuildInsertScript(const QString& tableName, QStringList& lines);
    // The same read through a data set of the caller's (the export reads on a
    // worker thread with a connection of its own); false when `cancelled`
    // stopped it early.
    static bool BuildInsertScript(platform::ClientDataSet& reader, const QString& tableName, QStringList& lines,
                                  const std::function<bool(int rows)>& goOn);

private:
    QToolButton* makeButton(const char* name, QAction* action);
    void restoreDataSet();
    bool m_savedFiltered = false;
    bool m_ownList = false;  // a picker's rows on a data set of its own
};
