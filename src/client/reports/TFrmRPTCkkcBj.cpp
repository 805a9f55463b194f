#include "reports/TFrmRPTCkkcBj.h"

#include "reports/FilterCombo.h"
#include "commands/ChildWindows.h"
#include "commands/MenuCommands.h"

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
    ReportSql = QStringLiteral(
                    "  select a.BH ,a.PM  ,a.GG ,a.DW , XX  ,B.Qty ,SX    from hp a , (select hpid,sum(SL*Flag) as Qty "
                    "from Inv_Itemlist group by hpid ) as  b      where a.id=b.hpid    and (B.Qty >XX or B.Qty <SX) ") +
                FilterFragment(QStringLiteral(" and a.PM ="), CombItem);
    OpenDataSet();
}

SHOPDESK_MENU_COMMAND(mnuBbCkbj, [](QWidget* main) { commands::ShowChildForm<TFrmRPTCkkcBj>(main); })
