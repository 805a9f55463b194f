/*
 * Lists the shifts opened within the chosen period, one row per payment method of each shift,
 * ordered by opening time, shift and line.
 */
#include "reports/TFrmRptLsbc.h"

#include <QDate>

TFrmRptLsbc::TFrmRptLsbc(QWidget* parent) : TFrmRptModal(parent) {
    setObjectName(QStringLiteral("FrmRptLsbc"));
    setWindowTitle(QStringLiteral("收银交班表"));
    addColumns({{"SYJ", "收银机"},
                {"CZY", "收银员"},
                {"KSSJ", "开班时间"},
                {"JSSJ", "交班时间"},
                {"BYJ", "备用金"},
                {"FKFS", "付款方式"},
                {"YSJE", "应收金额"},
                {"SSJE", "实点金额"},
                {"CYJE", "差额"}});
}

// The upper bound is the day after DateB, compared with "<", so a shift opened late on the last
// day is still inside the range.
void TFrmRptLsbc::btnFindClick() {
    // shifts opened from the first day to the end of the last
    const QString until =
        QDate::fromString(DateB(), QStringLiteral("yyyy-MM-dd")).addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    // Both joins are left joins: a shift with no detail rows still appears once, with empty
    // payment fields.
    ReportSql = QStringLiteral(
                    " select S.ID, S.SYJ, S.CZY, S.KSSJ, S.JSSJ, S.BYJ, F.MC as FKFS, M.HH, M.YSJE, M.SSJE, M.CYJE "
                    " from LSBC S, LSBCMX M, SFKFS F, S left join M on M.ZBID = S.ID, "
                    " M left join F on F.ID = M.SFKFSID where S.KSSJ >= #") +
                DateA() + QStringLiteral("# and S.KSSJ < #") + until + QStringLiteral("# order by S.KSSJ, S.ID, M.HH");
    OpenDataSet();
}
