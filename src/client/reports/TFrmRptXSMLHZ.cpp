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

void TFrmRptXSMLHZ::btnFindClick() {
    ReportSql = BuildSql(DateA(), DateB(), RetailSalesFilter(CombStock, CombItem, CombItemType));
    OpenDataSet();
}
