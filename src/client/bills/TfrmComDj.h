#pragma once
// The bill window: a header record (master) and its lines (detail) in two
// shared data sets of the data module, edited in one window with numbering,
// saving, audit levels, stock posting, copy, print and export. A concrete bill
// picks its kind's row (BillKinds.h: tables, required fields, goods, posting,
// rights object), lays out its header and grid on its data sources, sets the
// lines' query in IniRecord and fills header defaults in ZbOnNewRecord.

#include "forms/TFrmBase.h"

#include <QJsonObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>
#include <functional>

class QAction;
class QGridLayout;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
struct BillTables;
class BillStore;
class TCalendarExFrm;

namespace shopdesk {
struct BillKind;
}

// How the window was opened: on the list's bill to change it, on a new bill,
// or to look at a bill without changing it.
enum class BillOpenMode { Modify, New, View };

namespace platform {
class ClientDataSet;
class DataGrid;
class DataSource;
class DBDateEdit;
class DBEdit;
class DBNavigator;
class Field;
}  // namespace platform

class TfrmComDj : public TFrmBase {
    Q_OBJECT
public:
    explicit TfrmComDj(const shopdesk::BillKind& kind, QWidget* parent = nullptr);
    ~TfrmComDj() override;

    // Components.
    QWidget* Panel1;  // the whole bill area
    QWidget* pTitle;
    QLabel* Label1;
    platform::DBDateEdit* BillDate;
    platform::DBEdit* DBEditBillNo;
    QWidget* Panel3;            // header controls of the concrete bill
    QGridLayout* Panel3Layout;  // where a concrete bill places them
    QLabel* pStatus;
    platform::DataGrid* DBGrid1;
    platform::DBNavigator* DBNavigator1;
    QWidget* PanelBottom;
    QToolBar* ToolBar1;
    QToolButton *btnPrior, *btnNext, *btnNew, *btnSave, *btnCancel, *btnDel, *btnInsert, *btnDelete, *btnAudit,
        *btnUnAudit, *btnOpt, *btnPrint, *btnExit;
    QMenu* PopupOpt;
    QAction *Menu_CopyBill, *Menu_ExportExcel, *Menu_1, *Menu_Ref;
    QMenu* pmnGrid;
    QAction *pmnInsert, *pmnDelete;
    QAction *aPrior, *aNext, *aFirst, *aLast, *aNew, *aSave, *aCancel, *aDel, *aInsert, *aDelete, *aModify, *aAudit,
        *aUnAudit, *aRefer, *aPrint, *aExit, *aPreview, *aCalendar, *aCalculator, *aHelp;

    // The bill's kind.
    const shopdesk::BillKind& Kind() const { return m_kind; }
    // The goods-code list of the grid's code cell (a window whose lines are
    // added otherwise, like the till, goes without it).
    bool FProductLookup = true;

    // State.
    BillOpenMode FOpenMode = BillOpenMode::Modify;
    bool FCanSave = false;
    bool FMxEditing = false;
    QVector<QVariant> FOldMxValues;
    bool FCancelledEdit = false;
    bool FSaving = false;
    int FVisibleColumns = 0;
    QString FNewBillNo;
    bool FSingleBill = false;
    bool FNewHeader = false;  // while ZbOnNewRecord fills a new header (the lines are still the last bill's)
    QString FSaveRequestId;
    QJsonObject FSaveExtra;  // what the next save or delete carries beside its items (BillTables::batchExtra)
    QString strHpFilter;
    platform::ClientDataSet* FZbDataSet = nullptr;
    platform::ClientDataSet* FMxDataSet = nullptr;

    QVariant GetOldMxValue(const QString& fieldName) const;

    // Virtual operations.
    void FormCreate() override;
    void FormShow() override;
    bool FormCloseQuery() override;
    void FormClose() override;
    void sZbStateChange();
    void SetCanSave(bool value);
    virtual void sZbDataChange(platform::Field* field);
    virtual void sMxDataChange(platform::Field* field);
    virtual void ZbOnNewRecord(platform::ClientDataSet& dataSet);
    virtual void ZbBeforePost(platform::ClientDataSet& dataSet);
    void ZbBeforeScroll(platform::ClientDataSet& dataSet);
    void ZbAfterScroll(platform::ClientDataSet& dataSet);
    virtual void MxBeforeApplyUpdates();
    void MxBeforeInsert(platform::ClientDataSet& dataSet);
    virtual void MxOnNewRecord(platform::ClientDataSet& dataSet);
    void MxAfterInsert(platform::ClientDataSet& dataSet);
    void MxBeforeEdit(platform::ClientDataSet& dataSet);
    virtual void MxBeforePost(platform::ClientDataSet& dataSet);
    void MxAfterPost(platform::ClientDataSet& dataSet);
    void MxBeforeDelete(platform::ClientDataSet& dataSet);
    void MxAfterDelete(platform::ClientDataSet& dataSet);
    void MxBeforeCancel(platform::ClientDataSet& dataSet);
    void MxAfterCancel(platform::ClientDataSet& dataSet);
    virtual void aSaveExecute();
    virtual void aCancelExecute();
    void aPreviewExecute();
    void aPrintExecute();
    void aExitExecute();
    void aNewExecute();
    virtual void aDelExecute();
    void aInsertExecute();
    void aDeleteExecute();
    void aFirstExecute();
    void aPriorExecute();
    void aNextExecute();
    void aLastExecute();
    void aCalendarExecute();
    void aCalculatorExecute();
    virtual void IniRecord();
    // Yes saves, No abandons; false when the user cancelled (or the save failed).
    virtual bool SaveQuery();
    virtual void SetButton();
    void SetAuditButton();
    virtual void SetModify(QWidget* container, bool editable);
    virtual void TotalField(char kind, platform::Field* field);
    bool FormKeyDown(QKeyEvent* event) override;
    virtual void DBGrid1EditButtonClick(int column);

    // Further operations of the framework.
    virtual void aModifyExecute();
    virtual void aAuditExecute();
    // The line being entered is posted, or dropped while it lacks a required
    // value (an untouched new line is no line).
    void FinishOpenLine();
    void aUnAuditExecute();
    virtual void aReferExecute();
    void MxBeforeApplyUpdates_RefeSequence();
    void SetLineButtons();
    void SetReferMenu();
    void BeginEditState();
    void EndEditState();
    void Menu_CopyBillClick();
    void Menu_ExportExcelClick();
    // Writes the bill's workbook; false when it could not be written.
    bool ExportBill(const QString& path);
    // Texts of the header cells of the export, row by row (sheet rows 3, 4 ...).
    QList<QStringList> ExportHeaderRows() const;
    // The bill's header as a clerk files it: number, date and audit state,
    // the header panel's fields ("供应商：…", "仓库：…"), the operator.
    QStringList PrintHeading() const override;
    // Who entered the bill, for its printout (the header's CZY).
    virtual QString BillOperator() const;
    // "草稿", "已审核", or for a bill part way through several levels "已一审".
    QString AuditStateText() const;
    void aHelpExecute();

    // An action of a concrete bill in the "操作" menu, its shortcut working in
    // the whole window, run inside the window's error barrier.
    QAction* AddOperation(const char* name, const QString& caption, const QKeySequence& key,
                          const std::function<void()>& run);
    // Statements a concrete bill adds to the batch of its save.
    virtual QStringList SaveStatements();
    // Sends the bill's save once it is numbered and checked: the store's
    // batch, or a call of the window's own whose writes the server composes
    // (the till's sale).
    virtual void SendBill(BillStore& store);
    // A goods code typed into a line (`field` is its aBH while the line is
    // entered or edited): the goods register's row of that code. An unknown
    // code opens the goods picker with the code as search text, which writes
    // the chosen goods' code back (and so completes the line in its turn);
    // then, and for any other field, the map is empty.
    QVariantMap GoodsOfTypedCode(platform::Field* field);

protected:
    // A bill's refusal is a warning in the bill's own words, not an error box.
    void reportFailure(const std::exception_ptr& error) override;

private:
    QToolButton* makeButton(const char* name, QAction* action);
    void attachDataSets();
    void detachDataSets();
    void rememberOldMxValues();
    bool checkMustFields(platform::ClientDataSet& dataSet, const QString& list, bool header);
    void openProductList();
    void bindProductLookup();
    void orderTabs();
    BillTables billTables() const;
    bool masterEditing() const;
    bool masterEmpty() const;
    bool headerStored() const;
    void offWhileUnsaved();
    int auditCounter() const;
    int auditLevels() const;

    const shopdesk::BillKind& m_kind;
    QString m_zbMustFields, m_mxMustFields, m_emptyHelpFields;  // "A;B;" in upper case
    bool m_viewBarred = false;
    bool m_cancelling = false;
    bool m_storing = false;
    QPointer<TCalendarExFrm> m_calendar;
};
