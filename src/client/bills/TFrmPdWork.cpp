/*
 * Sets up the stock bills list on top of TfrmComDczb: its columns, the KCPDZB/KCPD header and line
 * tables, the two kinds told apart by Z.BillType with a caption for each, and TFrmpd as the window
 * that opens a listed bill.
 */
#include "TFrmPdWork.h"

#include "data/TData.h"
#include "widgets/DataGrid.h"

TFrmPdWork::TFrmPdWork(QWidget* parent) : TfrmComDczb(parent) {
    setObjectName(QStringLiteral("FrmPdWork"));
    setWindowTitle(QStringLiteral("库存调整单总表"));
    if (Data) DBGrid1->setDataSource(Data->sKcpdzb);
    addListColumns(
        {{"DJBH", "单号"}, {"RQ", "日期"}, {"aCKMC", "仓库"}, {"JE", "金额"}, {"BZ", "备注"}, {"uFlag", "是否审核"}});
    strTableName = QStringLiteral("KCPDZB");
    strMxTable = QStringLiteral("KCPD");
    // The kind codes are matched in this header column, and FKindCaptions maps each code to the
    // list's title.
    strKindField = QStringLiteral("Z.BillType");
    FKindCaptions = {{QStringLiteral("KCTZ"), QStringLiteral("库存调整单总表")},
                     {QStringLiteral("KCPD"), QStringLiteral("盘点单总表")}};
    FBillWindowClass = QStringLiteral("TFrmpd");
    strListSql = QStringLiteral("select Z.*, C.MC as aCKMC from KCPDZB Z, CK C, Z left join C on Z.CKID = C.ID ");
}
