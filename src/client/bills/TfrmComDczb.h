#pragma once
// Third layer of the bill lists: the list's query from its configuration and
// opening the bill of the current row in its bill window, in a mode ("M"
// open, "I" new, "V" view). A concrete list is configuration only, set in its
// constructor:
//
//   setWindowTitle(...); DBGrid1->setDataSource(Data->sCgshzb); addListColumns({...});
//   strListSql   the query up to its WHERE clause ("select Z.*, ... from CGSHZB Z, ...")
//   strTableName, strMxTable   header and line tables (a delete takes the whole bill)
//   strKindField the header column holding the kind ("Z.CZY"), when the list has kinds
//   FKindCaptions the caption of each kind
//   FBillWindowClass the bill window (BillWindows.h), e.g. "TfrmPurIn"

#include "TfrmComDcrq.h"

#include <QHash>
#include <QPointer>
#include <initializer_list>

class TfrmComDj;

class TfrmComDczb : public TfrmComDcrq {
    Q_OBJECT
public:
    explicit TfrmComDczb(QWidget* parent = nullptr);

    QAction* aView;  // "查看(&V)"

    // Configuration.
    QString strListSql;
    QString strMxTable;
    QString strKindField;
    // A condition every read of the list keeps, its footer's sums included
    // ("Z.CZY = '…'": a cashier's own sales), or empty.
    QString strScopeWhere;
    QHash<QString, QString> FKindCaptions;
    QString FBillWindowClass;
    bool FBillFromList = false;  // the bill window is told it was opened from its list

    // State.
    QString FBillKind;
    QPointer<TfrmComDj> FBillForm;  // the bill window being shown
    bool FViewBarred = false;

    // Set by the opener before the list is shown: the kind and its caption.
    virtual void SetBillKind(const QString& kind);

    void FormCreate() override;
    void OpenDataSet() override;
    void LoadEditForm(const QString& mode) override;
    void SetButton() override;
    void DeleteCurrentRow() override;
    virtual void aViewExecute();

    // The list's statement as it is sent.
    QString ListSql() const;
    // The list's columns: field, title, and whether it is shown.
    struct Column {
        const char* field;
        const char* title;
        bool visible = true;
    };
    void addListColumns(std::initializer_list<Column> columns);

protected:
    void ApplyEnterKey() override;
};
