#pragma once
// The register window: tool bar, banner, optional category tree on the left,
// a grid over one shared data set of the data module and status tabs. A
// concrete register configures it and overrides a few operations.

#include "dataset/DataSetEvents.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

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

class TfrmComJbzl : public QDialog {
    Q_OBJECT
public:
    explicit TfrmComJbzl(QWidget* parent = nullptr);
    ~TfrmComJbzl() override;

    // Components.
    QWidget* Panel1;
    QLabel* Label1;
    QToolBar* ToolBar1;
    QToolButton *btnModify, *btnNew, *btnDel, *btnSearch, *btnAll, *btnPrint, *btnTotal, *btnExcel,
        *btnSelectExit, *btnExit;
    platform::DataGrid* DBGrid1;
    TstDBTree* stDBTree1;
    platform::ClientDataSet* cdsTree;
    platform::DataSource* sTree;
    QTabBar* TabStatus;
    QMenu* PopupMenu1;
    QMenu* PopOut;
    QAction *pmnExcel, *pmnText;
    QAction *aModify, *aNew, *aDel, *aSearch, *aAll, *aPrint, *aRefresh, *aExit, *aTotal, *aSetColumn, *aSetSort;

    // Fields.
    bool FSelectMode = false;
    bool FSelected = false;
    QString FSelectID, FSelectName;
    platform::DataSetEvents FSavedEvents;
    platform::ClientDataSet* FDataSet = nullptr;
    QPointer<TfrmComEdit> FEditForm;
    QString strTableName;
    QString strStatusWhere;
    QString strRefTables, strRefWhere;

    // Virtual operations.
    virtual void SetTreeParam();
    virtual void FormClose();
    virtual void SetButton();
    virtual void LoadEditForm(const QString& mode);
    virtual void FormCreate();
    virtual void dsOnNewRecord(platform::ClientDataSet& dataSet);
    virtual void dsAfterScroll(platform::ClientDataSet& dataSet);
    virtual void sDataChange(platform::Field* field);
    virtual void OpenDataSet();
    virtual void FormShow();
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
    virtual void FormActivate();
    virtual void aSetColumnExecute();
    virtual void aSetSortExecute();
    virtual void FormResize();
    virtual bool FormKeyDown(QKeyEvent* event);
    virtual void GetSearchModalValue();
    virtual void TreeNodeChosen(bool all);
    // Select mode: whether the current row may be chosen (a refusal shows its
    // own message); the window stays open when it may not.
    virtual bool CanSelectRow();

    void SetSelectMode(bool on);
    void DBGrid1DblClick();
    void pmnExcelClick();
    void pmnTextClick();
    void TabStatusChange(int index);
    void stDBTree1Click();
    void DBGrid1TitleClick(int column);
    void btnSelectExitClick();
    // One "insert into" entry per row of the whole table.
    static void BuildInsertScript(const QString& tableName, QStringList& lines);

    // Closes the window (its sub-window when it lives in the main window).
    void closeWindow();
    void setVisible(bool visible) override;
    void done(int result) override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QAction* makeAction(const char* name, const QString& caption, const QKeySequence& key, bool visible);
    QToolButton* makeButton(const char* name, QAction* action);
    void restoreDataSet();
    bool m_created = false;
    bool m_shown = false;
    bool m_closed = false;
    bool m_savedFiltered = false;
    QList<QMetaObject::Connection> m_sourceHooks;
};
