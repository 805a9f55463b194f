/*
 * Shows stored retail sales as a list and opens the chosen one in the TfrmLsOut window. The SQL
 * marks held sales and totals them apart from paid ones. A status tab adds a BillType condition.
 * The scope limits a cashier to their own rows. paidRow decides both whether the delete button is
 * enabled (SetButton, rerun on every scroll) and whether DeleteCurrentRow goes ahead, so a paid
 * sale is never deleted from here.
 */
#include "TfrmLskdWork.h"

#include "TillPermits.h"

#include "data/SqlServices.h"
#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "services/DialogService.h"
#include "session/SessionState.h"
#include "widgets/DataGrid.h"

#include <QAction>

TfrmLskdWork::TfrmLskdWork(QWidget* parent) : TfrmComDclbzb(parent) {
    setObjectName(QStringLiteral("frmLskdWork"));
    setWindowTitle(QStringLiteral("POS单总表"));
    if (Data) DBGrid1->setDataSource(Data->sLskdzb);
    addListColumns({{"DJBH", "单号"},
                    {"RQ", "日期"},
                    {"VIPName", "会员"},
                    {"aCKMC", "仓库"},
                    {"YWY", "收银员"},
                    {"aSKJE", "金额"},
                    {"aGDJE", "挂单金额"},
                    {"aZT", "状态"},
                    {"aKHMC", "客户", false},
                    {"CZY", "操作员", false},
                    {"BZ", "备注", false}});
    strTableName = QStringLiteral("LSKDZB");
    strMxTable = QStringLiteral("LSKD");
    FBillWindowClass = QStringLiteral("TfrmLsOut");
    FBillFromList = true;
    aDel->setVisible(true);
    // BillType '1' or '2' marks a held sale. A held sale with JE 50 lists aZT "挂单", aSKJE 0 and
    // aGDJE 50; a paid one with JE 50 lists aSKJE 50 and aGDJE 0. Summing each column therefore
    // keeps the takings and the held amount apart.
    strListSql = QStringLiteral(
        // a sale counts once paid: one on hold (or taken to a till) is marked and
        // totalled apart
        " select Z.*, iif(Z.BillType in ('1','2'), '挂单', '') as aZT, iif(Z.BillType in ('1','2'), 0, Z.JE) as aSKJE, "
        " "
        "iif(Z.BillType in ('1','2'), Z.JE, 0) as aGDJE, iif(XSLX=1, JE, YSJE) as YSJE1, JE - YSJE1 as MSJE,  "
        "switch(XSLX=1,'现款', XSLX=2,'挂帐') as aXSLX,  "
        "switch(FPLX=1,'收据', FPLX=2,'普通发票',FPLX=3,'增值税发票') as aFPLX,  K.BH as aKHBH, K.MC as aKHMC,  C.MC "
        "as "
        "aCKMC,  V.VIPName,  S.MC as aSFKFSMC, H.MC as aZHMC  from LSKDZB Z,KH K,CK C, SFKFS S, ZH H,VIP V,  Z left "
        "join "
        "K on Z.KHID = K.ID,  Z left join V on Z.VIPID=V.ID,  Z left join C on Z.CKID = C.ID,  Z left join S on "
        "Z.SFKFSID = S.ID,  Z left join H on Z.ZHID = H.ID ");
}

void TfrmLskdWork::FormCreate() {
    // a cashier's list holds the own sales (and sums them) unless the group sees all
    if (!TillPermits::SeesAllSales()) strScopeWhere = QStringLiteral("Z.CZY = ") + QuotedStr(LoginUserName.left(8));
    TfrmComDclbzb::FormCreate();
}

void TfrmLskdWork::TabStatusChange(int index) {
    // the list puts "Z." before the condition: it starts with the column
    if (index == 1)
        strStatusWhere = QStringLiteral(" and BillType in ('1','2')");
    else if (index == 2)
        strStatusWhere = QStringLiteral(" and BillType & '' = ''");  // none: paid
    else
        strStatusWhere.clear();
    // Before the list is first shown, only the condition is kept; no query runs.
    if (wasShown()) aRefreshExecute();
}

bool TfrmLskdWork::paidRow() const {
    return FDataSet && FDataSet->isActive() && !FDataSet->isEmpty() &&
           FDataSet->value(QStringLiteral("BillType")).toString().trimmed().isEmpty();
}

void TfrmLskdWork::SetButton() {
    TfrmComDclbzb::SetButton();
    // Runs after the base enables its buttons, so a paid row always ends with delete off.
    if (paidRow()) aDel->setEnabled(false);
}

void TfrmLskdWork::dsAfterScroll(platform::ClientDataSet& dataSet) {
    TfrmComDclbzb::dsAfterScroll(dataSet);
    // Whether a row can be deleted depends on the row, so the buttons are worked out again on each
    // move.
    SetButton();
}

void TfrmLskdWork::DeleteCurrentRow() {
    // Checked again here, so a paid row is refused even if this is reached while delete is
    // enabled.
    if (paidRow()) {
        platform::DialogService::inform(QStringLiteral("已付款的零售单不能删除，请用退货冲回！"), windowTitle(),
                                        platform::MsgIcon::Warning);
        return;
    }
    TfrmComDclbzb::DeleteCurrentRow();
}
