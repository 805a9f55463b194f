/*
 * The list window of customer receipts: one grid over the receipt header source, with its columns
 * and the query that fills it.
 */
#include "TfrmXsskWork.h"

#include "data/TData.h"
#include "widgets/DataGrid.h"

TfrmXsskWork::TfrmXsskWork(QWidget* parent) : TfrmComDczb(parent) {
    setObjectName(QStringLiteral("frmXsskWork"));
    setWindowTitle(QStringLiteral("销售收款单总表"));
    // Without the data module the grid is left without a source.
    if (Data) DBGrid1->setDataSource(Data->sXsskzb);
    addListColumns({{"DJBH", "单号"},
                    {"RQ", "日期"},
                    {"aKHMC", "客户"},
                    {"aFKLX", "类型"},
                    {"aSFKFSMC", "结算方式"},
                    {"aZHMC", "帐户"},
                    {"YFJE", "结算金额"},
                    {"FKJE", "实收金额"},
                    {"BZ", "备注", false},
                    {"uFlag", "是否审核"}});
    // These tell the list base which header and line tables it works on and which bill window
    // class opens a row.
    strTableName = QStringLiteral("XSSKZB");
    strMxTable = QStringLiteral("XSSK");
    FBillWindowClass = QStringLiteral("TfrmXssk");
    // switch turns FKLX 1 and 2 into the type captions shown in aFKLX; the aliased names feed the
    // list columns above.
    strListSql = QStringLiteral(
        "select Z.*, switch(FKLX=1,'应收款', FKLX=2,'预收款') as aFKLX, K.BH as aKHBH, K.MC as "
        "aKHMC, S.MC as aSFKFSMC, H.MC as aZHMC from XSSKZB Z, KH K, SFKFS S, ZH H, Z left "
        "join K on Z.KHID = K.ID, Z left join S on Z.SFKFSID = S.ID, Z left join H on Z.ZHID = H.ID ");
}
