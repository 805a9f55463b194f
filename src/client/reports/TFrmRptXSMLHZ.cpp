/*
 * Sums paid retail sales, their cost and gross profit per day, filtered by warehouse, goods and
 * goods category. A search picks one of two queries: with no goods or category filter it reads the
 * per-day warehouse sums, otherwise it sums the individual lines. Both return the same columns, so
 * the grid is the same either way.
 */
#include "reports/TFrmRptXSMLHZ.h"

#include "data/RetailSales.h"

#include "data/SqlServices.h"
#include "data/TData.h"
#include "reports/FilterCombo.h"
#include "reports/RetailSalesFilter.h"

#include <QApplication>

TFrmRptXSMLHZ::TFrmRptXSMLHZ(QWidget* parent) : TFrmRptModal(parent) {
    setObjectName(QStringLiteral("FrmRptXSMLHZ"));
    setWindowTitle(QStringLiteral("销售毛利汇总表"));
    CombStock = addFilterCombo("CombStock", QStringLiteral("仓  库："));
    CombItem = addFilterCombo("CombItem", QStringLiteral("货  品："));
    CombItemType = addFilterCombo("CombItemType", QStringLiteral("货品类别："));
    addColumns({{"RQ", "日期"}, {"XSJE", "销售金额"}, {"CBJE", "成本金额"}, {"XSMLJE", "销售毛利"}});
}

void TFrmRptXSMLHZ::FormShow() {
    TFrmRptModal::FormShow();
    // Every warehouse, whatever the user's scope.
    QStringList names;
    runGuarded([&] { SqlToStrings(names, QStringLiteral("select MC from CK order by MC"), *TData::instance()->Tmp); });
    CombStock->addItems(names);
    CombStock->setEditText(QStringLiteral("所有"));
}

// The inner select gives one row per line with its amount, cost times quantity and their
// difference (the XSJE and CBJE aliases are reused within the same select list); the outer one
// sums those per date. filter is appended after the date range, so it must begin with " and". a
// and b go between # delimiters as Jet date literals, so they must already be in a form the engine
// reads.
QString TFrmRptXSMLHZ::BuildSql(const QString& a, const QString& b, const QString& filter) {
    // paid sales only, each line as the till rounded it; goods without a
    // category still count
    const QString s = QStringLiteral(" select M.RQ, M.SL, ") + RetailLineAmountSql(QStringLiteral("M")) +
                      QStringLiteral(" as XSJE , ") + RetailLineCostSql(QStringLiteral("M"), QStringLiteral("H")) +
                      QStringLiteral(
                          "*M.SL as CBJE , (XSJE-CBJE) as XSMLJE from "
                          "LSKD M, LSKDZB Z, HP H ,CK CK ,Pub_ItemType L, M inner join Z on Z.ID = M.ZBID, "
                          "M inner join H on H.ID = M.HPID, M inner join CK on M.CKID=CK.ID, H left join L on "
                          "H.HPLBID=L.ItemType  where ") +
                      PaidRetailSale(QStringLiteral("Z")) + QStringLiteral(" and M.RQ between  #") + a +
                      QStringLiteral("# and #") + b + QStringLiteral("#") + filter;
    return QStringLiteral(
               " select RQ,  sum(SL) as SL,  sum(XSJE) as XSJE,  sum(CBJE) as CBJE,  sum(XSMLJE) as XSMLJE  from (") +
           s + QStringLiteral(") M ") + QStringLiteral(" group by RQ ") + QStringLiteral(" order  by RQ ");
}

// A day's sums are kept per warehouse (Pos_SaleDay), so a year is a few
// thousand rows instead of every line. Lines posted before their cost was
// recorded (an index holds just those) are priced by the goods as above;
// a line whose goods have no price either counts no profit, as above.
QString TFrmRptXSMLHZ::BuildDaySql(const QString& a, const QString& b, const QString& warehouse) {
    // Cost of a line that had no cost recorded at posting: purchase price times quantity, which is
    // Null when the goods have no price.
    const QString cost = QStringLiteral("H.JJ*M.SL");
    const QString days =
        QStringLiteral(
            " select D.RQ, D.SL, D.XSJE, D.CBJE, (D.XSJE-D.CBJE) as XSMLJE from Pos_SaleDay D, CK CK, D inner join "
            "CK on D.CKID=CK.ID where D.RQ between #") +
        a + QStringLiteral("# and #") + b + QStringLiteral("#") + warehouse;
    // Each uncosted line adds to its day only a cost and a negative profit. With a price of 4 and
    // a quantity of 5 it adds CBJE 20 and XSMLJE -20. With no price, CBJE stays Null and is
    // ignored by sum, and XSMLJE is minus the line amount, for example -30 for a line of 30.
    const QString unpriced =
        QStringLiteral(" select M.RQ, 0 as SL, 0 as XSJE, ") + cost + QStringLiteral(" as CBJE, iif(isnull(") + cost +
        QStringLiteral("), 0-") + RetailLineAmountSql(QStringLiteral("M")) + QStringLiteral(", 0-") + cost +
        QStringLiteral(
            ") as XSMLJE from LSKD M, LSKDZB Z, HP H ,CK CK, M inner join Z on Z.ID = M.ZBID, M inner join H on "
            "H.ID = M.HPID, M inner join CK on M.CKID=CK.ID where M.CBDJ is null and ") +
        PaidRetailSale(QStringLiteral("Z")) + QStringLiteral(" and M.RQ between #") + a + QStringLiteral("# and #") +
        b + QStringLiteral("#") + warehouse;
    return QStringLiteral(
               " select RQ,  sum(SL) as SL,  sum(XSJE) as XSJE,  sum(CBJE) as CBJE,  sum(XSMLJE) as XSMLJE  from (") +
           days + QStringLiteral(" union all ") + unpriced + QStringLiteral(") M ") + QStringLiteral(" group by RQ ") +
           QStringLiteral(" order  by RQ ");
}

void TFrmRptXSMLHZ::btnFindClick() {
    // Only the goods and category filters force the line query; a warehouse filter on its own is
    // handled by the day sums.
    if (FilterValue(CombItem).isEmpty() && FilterValue(CombItemType).isEmpty())
        ReportSql = BuildDaySql(DateA(), DateB(), FilterFragment(QStringLiteral(" and CK.MC ="), CombStock));
    else
        ReportSql = BuildSql(DateA(), DateB(), RetailSalesFilter(CombStock, CombItem, CombItemType));
    OpenDataSet();
}
