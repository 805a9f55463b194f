#include "reports/TFrmRPTCkkcHz.h"

#include "reports/FilterCombo.h"
#include "reports/StockFilter.h"

#include <QDate>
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
//
// The opening balance is the ledger before the first day (or before the day
// after the last, when the dates are the wrong way round): the sums of the
// whole months before it kept in Inv_ItemMonth, plus the ledger rows of its
// own month up to that day. Only the months' sums and the rows from the first
// day's month on are read, never the whole ledger.
QString TFrmRPTCkkcHz::BuildSql(const QString& a, const QString& b, const QString& warehouses, const QString& filter) {
    const QDate first = QDate::fromString(a, QStringLiteral("yyyy-MM-dd"));
    const QDate after = QDate::fromString(b, QStringLiteral("yyyy-MM-dd")).addDays(1);
    const QDate opening = first.isValid() && after.isValid() && after < first ? after : first;
    const QString o = opening.toString(QStringLiteral("yyyy-MM-dd"));
    const QString monthStart = QDate(opening.year(), opening.month(), 1).toString(QStringLiteral("yyyy-MM-dd"));
    const QString month = QString::number(opening.year() * 100 + opening.month());
    const auto before = [&](const char* e) {
        return QStringLiteral("iif(M.RQ < #%1#, %2, 0)").arg(o, QLatin1String(e));
    };
    const auto moved = [&](int flag, const char* e) {
        return QStringLiteral("iif(M.Flag = %1 and M.RQ >= #%2#, %3, 0)").arg(flag).arg(a, QLatin1String(e));
    };
    // one row per ledger row of the read months, one per goods item,
    // warehouse and whole month before them
    const QString rows =
        QStringLiteral(" select M.HPID, M.CKID, ") + before("M.SL * M.Flag") + QStringLiteral(" as QS, ") +
        before("M.JE * M.Flag") + QStringLiteral(" as QJ, ") + moved(1, "M.SL") + QStringLiteral(" as RS, ") +
        moved(1, "M.JE") + QStringLiteral(" as RJ, ") + moved(-1, "M.SL") + QStringLiteral(" as FS, ") +
        moved(-1, "M.JE") + QStringLiteral(" as FJ, M.SL * M.Flag as TS, M.JE * M.Flag as TJ ") +
        QStringLiteral(" from Inv_ItemList M where M.RQ >= #") + monthStart + QStringLiteral("# and M.RQ <= #") + b +
        QStringLiteral("# ") + QStringLiteral(" union all select P.HPID, P.CKID, P.SL, P.JE, 0, 0, 0, 0, P.SL, P.JE ") +
        QStringLiteral(" from Inv_ItemMonth P where P.YM < ") + month;
    const QString s = QStringLiteral(" select HPID, sum(QS) as QCJCSL, sum(QJ) as QCJCJE, sum(RS) as BQSRSL, ") +
                      QStringLiteral(" sum(RJ) as BQSRJE, sum(FS) as BQFCSL, sum(FJ) as BQFCJE, sum(TS) as SLD, ") +
                      QStringLiteral(" sum(TJ) as JED from (") + rows + QStringLiteral(") M, HP A,") + warehouses +
                      QStringLiteral(" where M.HPID=A.ID and M.CKID=C.ID ") + filter +
                      QStringLiteral(" group by HPID ");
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
