/*
 * Stock detail ledger window. The constructor adds three filter combos and the grid columns.
 * btnFindClick builds the ledger query for the date range into ReportSql and opens it. A
 * double-click opens the bill behind the current row.
 */
#include "reports/TFrmRPTCkMx.h"

#include "bills/OpenBillByType.h"
#include "dataset/ClientDataSet.h"
#include "reports/FilterCombo.h"
#include "reports/StockFilter.h"
#include "widgets/DataGrid.h"

#include <QLabel>

TFrmRPTCkMx::TFrmRPTCkMx(QWidget* parent) : TFrmRptModal(parent) {
    setObjectName(QStringLiteral("FrmRPTCkMx"));
    setWindowTitle(QStringLiteral("库存明细表"));
    Label1->setText(QStringLiteral("日  期："));
    CombStock = addFilterCombo("CombStock", QStringLiteral("仓  库："));
    CombItemType = addFilterCombo("CombItemType", QStringLiteral("货品类别："));
    CombItem = addFilterCombo("CombItem", QStringLiteral("货   品："));
    // The field names match the aliases BuildSql produces; the rows' ZBID is the bill number DJBH,
    // so 单号 shows the number, not an ID.
    addColumns({{"RQ", "开单日期"},
                {"PM", "品名"},
                {"ZBID", "单号"},
                {"LX", "类型"},
                {"GG", "规格"},
                {"DW", "单位"},
                {"DJ", "价格"},
                {"SLA", "收入|数量"},
                {"JEA", "收入|金额"},
                {"SLB", "发出|数量"},
                {"JEB", "发出|金额"}});
}

QString TFrmRPTCkMx::BuildSql(const QString& a, const QString& b, const QString& warehouses, const QString& filter) {
    // switch maps each BillType code to its label; a code not listed gives a null LX. Flag 1 fills
    // the received columns and Flag -1 the issued ones, the other side 0. Both RQ bounds are
    // inclusive, and `filter` goes before the order by, so it must begin with and.
    return QStringLiteral(
               " select M.DJBH as ZBID, M.RQ, M.DJBH, M.DJ, A.PM,A.GG, A.DW, "
               "switch(BillType='CS','采购收货',BillType='CT','采购退货',          "
               "BillType='XS','销售出库',BillType='XT','销售退货',BillType='CKDB',        "
               "'仓库调拨',BillType='KCPD','盘亏盘盈',BillType='KCTZ','库存调整',BillType='LL','领料',        "
               "BillType='TL','退料',BillType='CJ','产品进仓',BillType='QB','库存变动',BillType='PS','零售') as LX,  "
               "switch(flag=1,SL,Flag=-1,0) as SLA,switch(flag=1,JE,Flag=-1,0) as JEA,  "
               "switch(flag=1,0,Flag=-1,SL) as SLB,switch(flag=1,0,Flag=-1,JE) as JEB "
               "from Inv_ItemList  M , HP A,") +
           warehouses + QStringLiteral(" where M.HPID=A.ID and M.CKID=C.ID") + QStringLiteral(" and RQ >= #") + a +
           QStringLiteral("# ") + QStringLiteral(" and  RQ <= #") + b + QStringLiteral("# ") + filter +
           QStringLiteral(" order by M.RQ,A.PM ");
}

void TFrmRPTCkMx::btnFindClick() {
    // StockFilterFragment uses aliases C and A, which match the warehouse subquery and HP A in
    // BuildSql.
    ReportSql = BuildSql(DateA(), DateB(), WarehouseSubquery(), StockFilterFragment(CombStock, CombItem, CombItemType));
    OpenDataSet();
}

void TFrmRPTCkMx::DBGrid1DblClick() {
    // With no open or no current row there is nothing to open.
    if (!cdsQry->isActive() || cdsQry->isEmpty()) return;
    // The bill's ID is its number without the two-letter prefix.
    const QString number = cdsQry->value(QStringLiteral("DJBH")).toString();
    // LX is the label from BuildSql's switch, e.g. 采购收货; a number such as AB1001 gives 1001.
    OpenBillByType(cdsQry->value(QStringLiteral("LX")), number.mid(2));
}
