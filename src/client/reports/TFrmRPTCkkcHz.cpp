#include "reports/TFrmRPTCkkcHz.h"

#include "reports/FilterCombo.h"
#include "reports/StockFilter.h"
#include "commands/ChildWindows.h"
#include "commands/MenuCommands.h"

#include <QLabel>

TFrmRPTCkkcHz::TFrmRPTCkkcHz(QWidget* parent) : TFrmRptModal(parent) {
    setObjectName(QStringLiteral("FrmRPTCkkcHz"));
    setWindowTitle(QStringLiteral("库存总帐"));
    Label1->setText(QStringLiteral("日  期："));
    CombStock = addFilterCombo("CombStock", QStringLiteral("仓  库："));
    CombItemType = addFilterCombo("CombItemType", QStringLiteral("货品类别："));
    CombItem = addFilterCombo("CombItem", QStringLiteral("货   品："));
    addColumns({{"BH", "货品编号"},
                {"PM", "品名"},
                {"GG", "规格"},
                {"DW", "单位"},
                {"SLA", "期初|数量"},
                {"JEA", "期初|金额"},
                {"SLB", "收入|数量"},
                {"JEB", "收入|金额"},
                {"SLC", "发出|数量"},
                {"JEC", "发出|金额"},
                {"SLD", "期末|数量"},
                {"JED", "期末|金额"}});
}

// Goods without ledger rows in the period would show only zeros, which the
// outer condition drops: the goods are joined to the sums (not the sums to
// every goods item), so the engine reads the goods that moved and nothing else.
QString TFrmRPTCkkcHz::BuildSql(const QString& a, const QString& b, const QString& warehouses, const QString& filter) {
    const auto t1 = [&](const char* e) { return QStringLiteral("iif(RQ < #%1#, %2, 0)").arg(a, QLatin1String(e)); };
    const auto t2 = [&](int flag, const char* e) {
        return QStringLiteral("iif(M.Flag = %1 and RQ >= #%2#, %3, 0)").arg(flag).arg(a, QLatin1String(e));
    };
    const QString s = QStringLiteral(" select HPID,  sum(") + t1("SL * Flag  ") + QStringLiteral(") as QCJCSL, ") +
                      QStringLiteral(" sum(") + t1("SL * DJ * Flag  ") + QStringLiteral(") as QCJCJE, ") +
                      QStringLiteral(" sum(") + t2(1, "SL  ") + QStringLiteral(") as BQSRSL, ") + QStringLiteral(" sum(") +
                      t2(1, "SL * DJ  ") + QStringLiteral(") as BQSRJE, ") + QStringLiteral(" sum(") + t2(-1, "SL  ") +
                      QStringLiteral(") as BQFCSL, ") + QStringLiteral(" sum(") + t2(-1, "SL * DJ") +
                      QStringLiteral(") as BQFCJE, ") + QStringLiteral(" sum( SL * Flag ) as SLD , ") +
                      QStringLiteral(" sum( SL * DJ * Flag ) as JED  ") +
                      QStringLiteral(" from Inv_ItemList  M , HP A,") + warehouses +
                      QStringLiteral(" where M.HPID=A.ID and M.CKID=C.ID") +
                      QStringLiteral(" and  RQ <= #") + b + QStringLiteral("# ") + QStringLiteral("  ") + filter +
                      QStringLiteral("  ") + QStringLiteral(" group by HPID ");
    const QString g = QStringLiteral(
                          "select H.ID, H.BH, H.PM, H.GG,H.DW, iif(isnull(J.QCJCSL), 0, J.QCJCSL) as SLA, "
                          "iif(isnull(J.QCJCJE), 0, J.QCJCJE) as JEA, iif(isnull(J.BQSRSL), 0, J.BQSRSL) as SLB, "
                          "iif(isnull(J.BQSRJE), 0, J.BQSRJE) as JEB, iif(isnull(J.BQFCSL), 0, J.BQFCSL) as SLC, "
                          "iif(isnull(J.BQFCJE), 0, J.BQFCJE) as JEC, iif(isnull(J.SLD), 0, J.SLD) as SLD, "
                          "iif(isnull(J.JED), 0, J.JED) as JED from  HP  as H, (") +
                      s + QStringLiteral(") J, H inner join J on H.ID = J.HPID");
    return QStringLiteral("select * from (") + g + QStringLiteral(") H ") +
           QStringLiteral("where SLA <> 0 or SLB <> 0 or SLC <> 0 or SLD <> 0 ") + QStringLiteral("order by H.PM");
}

void TFrmRPTCkkcHz::btnFindClick() {
    ReportSql = BuildSql(DateA(), DateB(), WarehouseSubquery(), StockFilterFragment(CombStock, CombItem, CombItemType));
    OpenDataSet();
}

SHOPDESK_MENU_COMMAND(mnuBbCkkcHz, [](QWidget* main) { commands::ShowChildForm<TFrmRPTCkkcHz>(main); })
