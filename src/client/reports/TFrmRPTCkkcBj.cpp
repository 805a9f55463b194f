#include "reports/TFrmRPTCkkcBj.h"

#include "reports/FilterCombo.h"

TFrmRPTCkkcBj::TFrmRPTCkkcBj(QWidget* parent) : TFrmRptModal(parent) {
    setObjectName(QStringLiteral("FrmRPTCkkcBj"));
    setWindowTitle(QStringLiteral("库存报警明细表"));
    hideDateRange();  // current stock over all dates
    CombItem = addFilterCombo("CombItem", QStringLiteral("货  品："));
    addColumns({{"BH", "货品编号"},
                {"PM", "品名"},
                {"GG", "规格"},
                {"DW", "单位"},
                {"XX", "最高库存"},
                {"Qty", "现在库存"},
                {"SX", "最低库存"}});
}

void TFrmRPTCkkcBj::btnFindClick() {
    // Every goods item, moved or not, against the limits that are set (an
    // empty or 0 limit is none): below its minimum (SX) or above its maximum (XX).
    ReportSql = QStringLiteral(
                    "  select a.BH ,a.PM  ,a.GG ,a.DW , a.XX  ,nz(b.Qty, 0) as Qty ,a.SX    from hp a , (select hpid,"
                    "sum(SL*Flag) as Qty from Inv_Itemlist group by hpid ) as  b, a left join b on a.id=b.hpid  "
                    "where ((a.XX > 0 and nz(b.Qty, 0) > a.XX) or (a.SX > 0 and nz(b.Qty, 0) < a.SX)) ") +
                FilterFragment(QStringLiteral(" and a.PM ="), CombItem);
    OpenDataSet();
}
