/*
 * Configures the partner register for customers: table KH shown through the shared customer
 * source, the area name joined in from DQ, the Cust reference check before deletion, and
 * TfrmCustomEdit as the editor.
 */
#include "TfrmCust.h"

#include "TfrmCustomEdit.h"
#include "forms/GridColumns.h"

#include "data/TData.h"
#include "widgets/DataGrid.h"

TfrmCust::TfrmCust(QWidget* parent) : TPartnerRegister(parent) {
    setObjectName(QStringLiteral("frmCust"));
    setWindowTitle(QStringLiteral("客户资料"));
    FBaseData = true;
    strTableName = QStringLiteral("KH");
    if (Data) DBGrid1->setDataSource(Data->sKh);
    DBGrid1->setColumns(gridColumns({{"BH", "编号"},
                                     {"MC", "简称"},
                                     {"QC", "全称"},
                                     {"aDQMC", "所属地区"},
                                     {"LXR", "联系人"},
                                     {"DH", "电话"},
                                     {"CZ", "传真"},
                                     {"DZ", "地址"},
                                     {"YB", "邮编"},
                                     {"WZ", "网址"},
                                     {"DY", "电子邮箱"}}));
    // aSJJE is computed in the query as QMJE minus YXJE, and customers with no matching area still
    // appear because of the outer join.
    FListSql = QStringLiteral(
        "select K.*,D.MC as aDQMC, K.QMJE-K.YXJE as aSJJE from KH K left outer join DQ D on "
        "K.DQID=D.ID %1 order by K.BH");
    // These are the conditions for in use, not in use and all. The first turns the query into
    // ...K.DQID=D.ID where not K.ZT order by K.BH, and the empty third keeps every customer.
    FViewConditions = {QStringLiteral("where not K.ZT"), QStringLiteral("where K.ZT"), QString()};
    FRefKind = QStringLiteral("Cust");
    FEditorFactory = [](QWidget* owner) -> TfrmComEdit* { return new TfrmCustomEdit(owner); };
}
