/*
 * Lists vendor payments. It binds the payment header dataset, shows vendor, type, settlement and
 * account names through joins, and points the list at the CGFKZB and CGFK tables and the TfrmCgfk
 * window.
 */
#include "TfrmCgfkWork.h"

#include "data/TData.h"
#include "widgets/DataGrid.h"

TfrmCgfkWork::TfrmCgfkWork(QWidget* parent) : TfrmComDczb(parent) {
    setObjectName(QStringLiteral("frmCgfkWork"));
    setWindowTitle(QStringLiteral("采购付款单总表"));
    if (Data) DBGrid1->setDataSource(Data->sCgfkzb);
    addListColumns({{"DJBH", "单号"},
                    {"RQ", "日期"},
                    {"aGYSMC", "供应商"},
                    {"aFKLX", "类型"},
                    {"aSFKFSMC", "结算方式"},
                    {"aZHMC", "帐户"},
                    {"YFJE", "结算金额"},
                    {"FKJE", "实付金额"},
                    {"BZ", "备注", false},
                    {"uFlag", "是否审核"}});
    strTableName = QStringLiteral("CGFKZB");
    strMxTable = QStringLiteral("CGFK");
    FBillWindowClass = QStringLiteral("TfrmCgfk");
    // switch turns FKLX 1 and 2 into the type names, and the joined aliases feed the aGYSMC,
    // aSFKFSMC and aZHMC columns.
    strListSql = QStringLiteral(
        "select Z.*, switch(FKLX=1,'应付款', FKLX=2,'预付款') as aFKLX, K.BH as aGYSBH, K.MC as "
        "aGYSMC, S.MC as aSFKFSMC, H.MC as aZHMC from CGFKZB Z, GYS K, SFKFS S, ZH H, Z left "
        "join K on Z.GYSID = K.ID, Z left join S on Z.SFKFSID = S.ID, Z left join H on Z.ZHID = H.ID ");
}
