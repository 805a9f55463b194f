/*
 * Sets up the vendor register on the shared partner register. It supplies table GYS, the vendor
 * source and its columns, a list query with three views on ZT, and the factory for the vendor
 * editor. Picker changes go through the mnuGys right.
 */
#include "TfrmVendCust.h"

#include "TfrmVendCustEdit.h"
#include "forms/GridColumns.h"

#include "data/TData.h"
#include "widgets/DataGrid.h"

TfrmVendCust::TfrmVendCust(QWidget* parent) : TPartnerRegister(parent) {
    setObjectName(QStringLiteral("frmVendCust"));
    setWindowTitle(QStringLiteral("供应商资料"));
    FBaseData = true;
    strTableName = QStringLiteral("GYS");
    FRightsObject = QStringLiteral("mnuGys");  // its pickers add, change and delete with this right only
    if (Data) DBGrid1->setDataSource(Data->sGys);
    DBGrid1->setColumns(gridColumns({{"BH", "编号"},
                                     {"MC", "简称"},
                                     {"QC", "全称"},
                                     {"LXR", "联系人"},
                                     {"DH", "电话"},
                                     {"CZ", "传真"},
                                     {"DZ", "地址"},
                                     {"YB", "邮编"},
                                     {"DY", "电子邮箱"}}));
    // %1 takes the chosen view's condition. aSJJE is QMJE minus YXJE for each vendor.
    FListSql = QStringLiteral("select *,QMJE-YXJE as aSJJE from GYS %1 order by BH");
    // In order, the views show rows where ZT is false, rows where ZT is true, and every row (no
    // condition).
    FViewConditions = {QStringLiteral("where not ZT"), QStringLiteral("where ZT"), QString()};
    FRefKind = QStringLiteral("PUR");
    FEditorFactory = [](QWidget* owner) -> TfrmComEdit* { return new TfrmVendCustEdit(owner); };
}
