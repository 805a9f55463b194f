/*
 * Lists transfer headers from Data->sCkdbzb with the names of both warehouses. CK is joined twice,
 * as DC on DCCID and DR on DRCID, giving aDCCMC and aDRCMC. The kind column is Z.DBtype, which
 * TfrmStockdb fills on new headers, and bills open in TfrmStockdb.
 */
#include "TfrmStockdbWork.h"

#include "data/TData.h"
#include "widgets/DataGrid.h"

TfrmStockdbWork::TfrmStockdbWork(QWidget* parent) : TfrmComDczb(parent) {
    setObjectName(QStringLiteral("frmStockdbWork"));
    setWindowTitle(QStringLiteral("仓库调拨单总表"));
    if (Data) DBGrid1->setDataSource(Data->sCkdbzb);
    addListColumns({{"DJBH", "单号"},
                    {"RQ", "日期"},
                    {"aDCCMC", "调出仓"},
                    {"aDRCMC", "调入仓"},
                    {"JE", "金额"},
                    {"BZ", "备注"},
                    {"uFlag", "是否审核"}});
    strTableName = QStringLiteral("CKDBZB");
    strMxTable = QStringLiteral("CKDB");
    strKindField = QStringLiteral("Z.DBtype");
    FKindCaptions = {{QStringLiteral("ckdb"), QStringLiteral("仓库调拨单总表")}};
    FBillKind = QStringLiteral("ckdb");
    FBillWindowClass = QStringLiteral("TfrmStockdb");
    strListSql = QStringLiteral(
        "select Z.*, DC.MC as aDCCMC, DR.MC as aDRCMC from CKDBZB Z,CK DC,CK DR, Z left join DC on Z.DCCID = DC.ID, Z "
        "left join DR on Z.DRCID = DR.ID ");
}
