/*
 * Lists the paid retail lines of sales to members that carry a card number, filtered by card
 * number and member name. A search builds one query from the shared line-amount and paid-sale
 * fragments and opens it.
 */
#include "reports/TFrmRptXSVIPMX.h"

#include "data/RetailSales.h"
#include "reports/FilterCombo.h"
#include "widgets/DataGrid.h"

TFrmRptXSVIPMX::TFrmRptXSVIPMX(QWidget* parent) : TFrmRptModal(parent) {
    setObjectName(QStringLiteral("FrmRptXSVIPMX"));
    setWindowTitle(QStringLiteral("会员消费明细表"));
    CombVIPCardID = addFilterCombo("CombVIPCardID", QStringLiteral("会员卡号："));
    CombVIPName = addFilterCombo("CombVIPName", QStringLiteral("会员名称："));
    addColumns({{"rq", "日期"},
                {"VIPCardID", "会员卡号"},
                {"VIPName", "会员名称"},
                {"BH", "货品编号"},
                {"PM", "货品名称"},
                {"GG", "型号规格"},
                {"SL", "数量"},
                {"DJ", "单价"},
                {"NSL", "折扣"},
                {"XSJE", "销售金额"},
                {"CBJE", ""},
                {"XSMLJE", ""},
                {"CK", ""},
                {"CBDJ", ""}});
    // The four columns from index 10 on (cost, profit, warehouse, unit cost) are hidden; the
    // quantity column is found by its field name and given a sum footer.
    for (int i = 0; i < DBGrid1->gridColumnCount(); ++i) {
        platform::GridColumn c = DBGrid1->column(i);
        if (i >= 10) c.visible = false;
        if (c.fieldName == QLatin1String("SL")) c.footer = platform::FooterKind::Sum;
        DBGrid1->updateColumn(i, c);
    }
}

void TFrmRptXSVIPMX::btnFindClick() {
    // paid sales, each line as the customer paid it (discount, cents)
    const QString amount = RetailLineAmountSql(QStringLiteral("M"));
    // Cost here is the goods' purchase price H.JJ times the quantity. The test P.VIPCardID <> ''
    // drops sales with no member row, because the left join leaves the card Null and the
    // comparison fails; it also drops members with an empty card number.
    ReportSql = QStringLiteral(
                    " select  M.DJBH as DH,M.HH,M.ZBID,Z.RQ,CK.MC as CK,H.BH,H.PM,H.GG,M.SL,M.DJ,M.NSL, "
                    "P.VIPCardID,P.VIPName, ") +
                amount + QStringLiteral(" as cJE, H.JJ as CBDJ, ") + amount +
                QStringLiteral(
                    " as XSJE,  H.JJ*M.SL  as CBJE,  "
                    "(XSJE-CBJE) as XSMLJE from LSKDZB Z, LSKD M, HP H ,CK CK,Pub_ItemType L,VIP P , Z left join M on "
                    "Z.ID = M.ZBID, Z left join P on Z.VIPID = P.ID, M left join H on H.ID = M.HPID, Z left join CK on "
                    "Z.CKID=CK.ID, H left join L on  H.HPLBID=L.ItemType where ") +
                PaidRetailSale(QStringLiteral("Z")) + QStringLiteral(" and M.RQ between  #") + DateA() +
                QStringLiteral("# and #") + DateB() + QStringLiteral("#") + QStringLiteral(" and P.VIPCardID <>''  ") +
                FilterFragment(QStringLiteral(" and P.VIPCardID ="), CombVIPCardID) +
                FilterFragment(QStringLiteral(" and P.VIPName ="), CombVIPName) +
                QStringLiteral(" order by Z.RQ,Z.DJBH,M.HH");
    OpenDataSet();
}
