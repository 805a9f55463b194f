/*
 * Lists every paid retail line of a date range with its sale amount, cost price and gross profit,
 * filtered by warehouse, goods and category. The warehouse list is loaded on each show; a search
 * builds one query from the shared amount, cost and paid-sale fragments and opens it.
 */
#include "reports/TFrmRptXSMLMX.h"

#include "data/RetailSales.h"
#include "data/SqlServices.h"
#include "data/TData.h"
#include "reports/FilterCombo.h"
#include "reports/RetailSalesFilter.h"
#include "widgets/DataGrid.h"

TFrmRptXSMLMX::TFrmRptXSMLMX(QWidget* parent) : TFrmRptModal(parent) {
    setObjectName(QStringLiteral("FrmRptXSMLMX"));
    setWindowTitle(QStringLiteral("销售毛利明细表"));
    CombStock = addFilterCombo("CombStock", QStringLiteral("仓  库："));
    CombItem = addFilterCombo("CombItem", QStringLiteral("货  品："));
    CombItemType = addFilterCombo("CombItemType", QStringLiteral("货品类别："));
    addColumns({{"rq", "日期"},
                {"DH", "单号"},
                {"HH", "序号"},
                {"CK", "仓库"},
                {"BH", "货品编号"},
                {"PM", "货品名称"},
                {"GG", "型号规格"},
                {"SL", "数量"},
                {"DJ", "单价"},
                {"CBDJ", "成本单价"},
                {"NSL", "折扣"},
                {"XSJE", "销售金额"},
                {"CBJE", "销售成本"},
                {"XSMLJE", "销售毛利"}});
    // Index 7 is the SL quantity column; its footer shows the column's sum.
    platform::GridColumn sl = DBGrid1->column(7);
    sl.footer = platform::FooterKind::Sum;
    DBGrid1->updateColumn(7, sl);
}

void TFrmRptXSMLMX::FormShow() {
    TFrmRptModal::FormShow();
    QStringList names;
    runGuarded([&] { SqlToStrings(names, QStringLiteral("select MC from CK order by MC"), *TData::instance()->Tmp); });
    CombStock->addItems(names);
    CombStock->setEditText(QStringLiteral("所有"));
}

void TFrmRptXSMLMX::btnFindClick() {
    // paid sales, each line as the customer paid it (discount, cents); goods
    // without a category still show
    const QString amount = RetailLineAmountSql(QStringLiteral("M"));
    // Unit cost and line cost come from the same expression, the line cost multiplied by M.SL, so
    // CBDJ times SL matches CBJE.
    const QString cost = RetailLineCostSql(QStringLiteral("M"), QStringLiteral("H"));
    // The warehouse joined here is the bill header's (Z.CKID), not the line's. Lines are picked by
    // their own date (M.RQ) but ordered by bill date, bill number and line number. The left join
    // to categories keeps goods that have none.
    ReportSql = QStringLiteral(" select  M.DJBH as DH,M.HH,M.ZBID,Z.RQ,CK.MC as CK,H.BH,H.PM,H.GG,M.SL,M.DJ,M.NSL,  ") +
                amount + QStringLiteral(" as cJE, ") + cost + QStringLiteral(" as CBDJ, ") + amount +
                QStringLiteral(" as XSJE,  ") + cost +
                QStringLiteral(
                    "*M.SL  as CBJE,  (XSJE-CBJE) as XSMLJE from LSKDZB Z, "
                    "LSKD M, HP H ,CK CK,Pub_ItemType L, Z inner join M on Z.ID = M.ZBID, M inner join H on "
                    "H.ID = M.HPID, Z inner join CK on Z.CKID=CK.ID, H left join L on H.HPLBID=L.ItemType  "
                    "where ") +
                PaidRetailSale(QStringLiteral("Z")) + QStringLiteral(" and M.RQ between  #") + DateA() +
                QStringLiteral("# and #") + DateB() + QStringLiteral("#") +
                RetailSalesFilter(CombStock, CombItem, CombItemType) + QStringLiteral(" order by Z.RQ,Z.DJBH,M.HH");
    OpenDataSet();
}
