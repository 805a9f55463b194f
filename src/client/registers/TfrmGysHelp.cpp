/*
 * A vendor lookup dialog over Data->sGysHelp, listing GYS rows not marked ZT, with filter boxes
 * for code, short name, contact and mnemonic. OpenData rebuilds the query around strFilter each
 * time. In simple mode OK only hands back the current row's ID and MC; otherwise the base handles
 * it. LoadEditForm creates the editor by its registered class name.
 */
#include "TfrmGysHelp.h"

#include "forms/GridColumns.h"
#include "forms/TfrmComEdit.h"

#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "dataset/Field.h"
#include "widgets/DataGrid.h"
#include "widgets/WaitCursor.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmGysHelp::TfrmGysHelp(QWidget* parent) : TfrmComHelp(parent) {
    setObjectName(QStringLiteral("frmGysHelp"));
    setWindowTitle(QStringLiteral("选择供应商"));
    setHint(Edit1, QStringLiteral("%BH"));
    setHint(Edit2, QStringLiteral("%MC"));
    Label2->setText(QStringLiteral("简称"));
    Edit7 = addFilterBox("Edit7", QStringLiteral("联系人"), QStringLiteral("%LXR"));
    Edit3 = addFilterBox("Edit3", QStringLiteral("助记码"), QStringLiteral("%S1"));
    DBGrid1->setColumns(
        gridColumns({{"BH", "编号"}, {"S1", "助记码"}, {"MC", "简称"}, {"LXR", "联系人"}, {"DH", "电话"}}));
}

void TfrmGysHelp::FormShow() {
    if (Data) DBGrid1->setDataSource(Data->sGysHelp);
    TfrmComHelp::FormShow();
}

void TfrmGysHelp::OpenData() {
    platform::ClientDataSet* ds = DBGrid1->dataSet();
    if (!ds) return;
    platform::WaitCursor wait;
    ds->close();
    // aSJJE is computed for each row as QMJE − YXJE. Because strFilter is appended right after
    // "not ZT", it must be empty or start with its own " and …".
    ds->setCommandText(QStringLiteral(" select *,QMJE-YXJE as aSJJE  from GYS  where not ZT ") + strFilter +
                       QStringLiteral(" order by BH"));
    ds->open();
}

void TfrmGysHelp::btnOkClick() {
    if (!FSimpleMode) {
        TfrmComHelp::btnOkClick();
        return;
    }
    platform::ClientDataSet* ds = DBGrid1->dataSet();
    // Returns without closing when OK is disabled, no data set is bound, or the list is empty.
    if (!btnOk->isEnabled() || !ds || ds->isEmpty()) return;
    FSimpleID = ds->fieldByName(QStringLiteral("ID"))->asString();
    FSimpleName = ds->fieldByName(QStringLiteral("MC"))->asString();
    FSimpleSelected = true;
    accept();
}

void TfrmGysHelp::LoadEditForm(const QString& mode) {
    // The editor is created by class name and parented to the active window.
    FEditForm = createEditForm(QLatin1String(kEditFormClass), qApp->activeWindow());
    TfrmComHelp::LoadEditForm(mode);
}
