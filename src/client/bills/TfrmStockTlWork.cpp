/*
 * Lists material return headers from Data->sTlzb over the TLZB and LL-style TL tables, joining
 * each header's warehouse name as aCKMC. No kind column is set, and bills open in TfrmStockTl.
 */
#include "TfrmStockTlWork.h"

#include "data/TData.h"
#include "widgets/DataGrid.h"

TfrmStockTlWork::TfrmStockTlWork(QWidget* parent) : TfrmComDczb(parent) {
    setObjectName(QStringLiteral("frmStockTlWork"));
    setWindowTitle(QStringLiteral("退料单总表"));
    if (Data) DBGrid1->setDataSource(Data->sTlzb);
    addListColumns({{"DJBH", "单号"},
                    {"RQ", "日期"},
                    {"aCKMC", "仓库"},
                    {"JSR", "经手人"},
                    {"JE", "金额"},
                    {"BZ", "备注"},
                    {"uFlag", "是否审核"}});
    strTableName = QStringLiteral("TLZB");
    strMxTable = QStringLiteral("TL");
    FBillWindowClass = QStringLiteral("TfrmStockTl");
    strListSql = QStringLiteral("select Z.*, C.MC as aCKMC from TLZB Z, CK C, Z left join C on Z.CKID = C.ID ");
}
