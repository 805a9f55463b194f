/*
 * Configures the simple register for bank deposit and drawing slips over the data module's shared
 * source. It shows date, handler, accounts, ticket number, amount and remark columns, with
 * TfrmYhckqkEdit as the editor. Unlike the other simple registers here, it sets no table name,
 * base-data flag or in-use kind.
 */
#include "TfrmArapYhck.h"

#include "TfrmYhckqkEdit.h"
#include "forms/GridColumns.h"

#include "data/TData.h"
#include "widgets/DataGrid.h"

#include <QAction>
#include <QTabBar>

TfrmArapYhck::TfrmArapYhck(QWidget* parent) : TSimpleRegister(parent) {
    setObjectName(QStringLiteral("frmArapYhck"));
    setWindowTitle(QStringLiteral("银行存款/取款单总表"));
    if (Data) DBGrid1->setDataSource(Data->sYhckqk);
    DBGrid1->setColumns(gridColumns({{"RQ", "日期"},
                                     {"JSR", "经办人"},
                                     {"aZCZHMC", "转出帐户"},
                                     {"aZRZHMC", "转入帐户"},
                                     {"PH", "票号"},
                                     {"JE", "金额"},
                                     {"BZ", "备注"}}));
    FEditorFactory = [](QWidget* owner) -> TfrmComEdit* { return new TfrmYhckqkEdit(owner); };
}

void TfrmArapYhck::FormCreate() {
    TSimpleRegister::FormCreate();
    // Runs after the base set-up, so the status tabs end up hidden and deletion stays offered
    // whatever the base decided.
    TabStatus->hide();
    aDel->setVisible(true);
}
