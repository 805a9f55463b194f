/*
 * Looks up income and expense categories, filtered by code, name and note. SetKind picks the kind,
 * and SetParam turns it into strFilter through GetFilter when the caller has set no filter.
 * OpenData reruns the grid's query with that condition, adds aSRL as a readable kind from SRL and
 * orders by code. LoadEditForm creates the registered category editor for adding or changing a
 * row.
 */
#include "TfrmSrzclbHelp.h"

#include "forms/GridColumns.h"
#include "forms/TfrmComEdit.h"

#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "widgets/DataGrid.h"
#include "widgets/WaitCursor.h"

#include <QApplication>
#include <QLineEdit>

TfrmSrzclbHelp::TfrmSrzclbHelp(QWidget* parent) : TfrmComHelp(parent) {
    setObjectName(QStringLiteral("frmSrzclbHelp"));
    setWindowTitle(QStringLiteral("选择收支类别"));
    setHint(Edit1, QStringLiteral("BH"));
    setHint(Edit2, QStringLiteral("%MC"));
    Edit3 = addFilterBox("Edit3", QStringLiteral("备注"), QStringLiteral("%BZ"));
    DBGrid1->setColumns(gridColumns({{"BH", "编号"}, {"MC", "名称"}, {"aSRL", "类别"}, {"BZ", "备注"}}));
}

void TfrmSrzclbHelp::SetKind(Kind kind) {
    FKind = kind;
    setWindowTitle(kind == Kind::Income    ? QStringLiteral("选择收支类别 - 收入类")
                   : kind == Kind::Expense ? QStringLiteral("选择收支类别 - 支出类")
                                           : QStringLiteral("选择收支类别"));
}

// The kind's condition; without one every category (a true condition keeps
// the statement whole).
QString TfrmSrzclbHelp::GetFilter() {
    // For example, Income gives "SRL = True", so OpenData's statement ends "where 1=1 and SRL =
    // True order by BH".
    if (FKind == Kind::Income) return QStringLiteral("SRL = True");
    if (FKind == Kind::Expense) return QStringLiteral("SRL = False");
    return QStringLiteral("1=1");
}

void TfrmSrzclbHelp::SetParam() {
    // A filter the caller has already set is kept; GetFilter only fills an empty one.
    if (strFilter.isEmpty()) strFilter = GetFilter();
}

void TfrmSrzclbHelp::FormShow() {
    // OpenData takes its data set from the grid and does nothing without one, so the source is
    // attached before the base FormShow.
    if (Data) DBGrid1->setDataSource(Data->sSrzclbHelp);
    TfrmComHelp::FormShow();
}

void TfrmSrzclbHelp::OpenData() {
    platform::ClientDataSet* ds = DBGrid1->dataSet();
    if (!ds) return;
    platform::WaitCursor wait;
    // The data set is closed before the command text changes, so the reopen runs the new
    // statement.
    ds->close();
    ds->setCommandText(QStringLiteral("select *,iif(SRL,'收入类','支出类') as aSRL from SRZCLB  where 1=1 and ") +
                       strFilter + QStringLiteral(" order by BH"));
    ds->open();
}

void TfrmSrzclbHelp::LoadEditForm(const QString& mode) {
    // The editor is parented to whichever window is active.
    FEditForm = createEditForm(QLatin1String(kEditFormClass), qApp->activeWindow());
    TfrmComHelp::LoadEditForm(mode);
}
