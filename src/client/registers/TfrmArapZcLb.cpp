/*
 * Configures the simple register for income and expense categories: table SRZCLB, a grid over the
 * shared category source with code, name, kind and note, the SRZCLB in-use check, and
 * TfrmSrzclbEdit as the editor.
 */
#include "TfrmArapZcLb.h"

#include "TfrmSrzclbEdit.h"
#include "forms/GridColumns.h"

#include "data/TData.h"
#include "widgets/DataGrid.h"

TfrmArapZcLb::TfrmArapZcLb(QWidget* parent) : TSimpleRegister(parent) {
    setObjectName(QStringLiteral("frmArapZcLb"));
    setWindowTitle(QStringLiteral("收入支出类别资料"));
    FBaseData = true;
    strTableName = QStringLiteral("SRZCLB");
    if (Data) DBGrid1->setDataSource(Data->sSrzclb);
    DBGrid1->setColumns(gridColumns({{"BH", "编号"}, {"MC", "名称"}, {"SRL", "类别"}, {"BZ", "说明"}}));
    FInUseKind = QStringLiteral("SRZCLB");
    FEditorFactory = [](QWidget* owner) -> TfrmComEdit* { return new TfrmSrzclbEdit(owner); };
}
