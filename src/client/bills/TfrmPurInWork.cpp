/*
 * Sets up the purchase-receipt list on the shared list page. It binds the grid to the receipt
 * headers, declares the columns with their captions, and names the header table, line table and
 * window class used to open a bill. strListSql joins the vendor, warehouse, settlement method and
 * account names onto each header.
 */
#include "TfrmPurInWork.h"

#include "data/TData.h"
#include "widgets/DataGrid.h"

TfrmPurInWork::TfrmPurInWork(QWidget* parent) : TfrmComDclbzb(parent) {
    setObjectName(QStringLiteral("frmPurInWork"));
    setWindowTitle(QStringLiteral("采购入库单总表"));
    if (Data) DBGrid1->setDataSource(Data->sCgshzb);
    // The last two columns pass false as a third value; the other entries leave it out.
    addListColumns({{"DJBH", "单号"},
                    {"RQ", "日期"},
                    {"aGYSMC", "供应商"},
                    {"aCKMC", "仓库"},
                    {"YWY", "业务员"},
                    {"JE", "金额"},
                    {"BZ", "备注"},
                    {"uFlag", "是否审核"},
                    {"aFPLX", "发票类型", false},
                    {"aZHMC", "帐户", false}});
    strTableName = QStringLiteral("CGSHZB");
    strMxTable = QStringLiteral("CGSH");
    // Names the window class the list uses to open a bill, here the purchase receipt page.
    FBillWindowClass = QStringLiteral("TfrmPurIn");
    // Left joins keep receipts whose vendor, warehouse, method or account is missing. The switch
    // turns FPLX 1, 2 and 3 into invoice type labels.
    strListSql = QStringLiteral(
        "select Z.*,   switch(FPLX=1,'收据', FPLX=2,'普通发票', FPLX=3,'增值税发票') as aFPLX, K.BH as aGYSBH, K.MC as "
        "aGYSMC, C.MC as aCKMC, S.MC as aSFKFSMC, H.MC as aZHMC from CGSHZB Z,GYS K,CK C, SFKFS S, ZH H, Z left join K "
        "on Z.GYSID = K.ID, Z left join C on Z.CKID = C.ID, Z left join S on Z.SFKFSID = S.ID, Z left join H on "
        "Z.ZHID = H.ID ");
}
