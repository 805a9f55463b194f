/*
 * Configures the simple register for money accounts on table ZH, with its own list query ordered
 * by name, the ZH in-use check and TfrmZhEdit as the editor.
 */
#include "TfrmArapZh.h"

#include "TfrmZhEdit.h"
#include "forms/GridColumns.h"

#include "data/TData.h"
#include "widgets/DataGrid.h"

TfrmArapZh::TfrmArapZh(QWidget* parent) : TSimpleRegister(parent) {
    setObjectName(QStringLiteral("frmArapZh"));
    setWindowTitle(QStringLiteral("帐户资料"));
    FBaseData = true;
    strTableName = QStringLiteral("ZH");
    if (Data) DBGrid1->setDataSource(Data->sZh);
    DBGrid1->setColumns(gridColumns(
        {{"MC", "帐户名称"}, {"YHL", "类别"}, {"KHYH", "开户银行"}, {"YHZH", "银行帐号"}, {"QCJE", "期初余额"}}));
    // Every row gets aYHL as the same fixed text.
    FListSql = QStringLiteral("select  *, '现金类'  as aYHL  from ZH order by MC");
    FInUseKind = QStringLiteral("ZH");
    FEditorFactory = [](QWidget* owner) -> TfrmComEdit* { return new TfrmZhEdit(owner); };
}
