/*
 * Registers each report window under its menu command name in the registry's menuCommands. Most
 * entries open a window type through showChild. The monthly purchase analysis instead goes through
 * a local function that hands ShowMonthAnalysis a subquery of purchase receipt lines.
 */
#include "reports/ReportsSetup.h"

#include "commands/MenuWindows.h"
#include "commands/Registry.h"
#include "reports/TFrmRPTCkMx.h"
#include "reports/TFrmRPTCkkcBj.h"
#include "reports/TFrmRPTCkkcHz.h"
#include "reports/TFrmRptCGHZ.h"
#include "reports/TFrmRptCGMX.h"
#include "reports/TFrmRptLsbc.h"
#include "reports/TFrmRptModal.h"
#include "reports/TFrmRptSzHZ.h"
#include "reports/TFrmRptSzLsz.h"
#include "reports/TFrmRptSzMx.h"
#include "reports/TFrmRptXSMLHZ.h"
#include "reports/TFrmRptXSMLMX.h"
#include "reports/TFrmRptXSVIPMX.h"
#include "reports/TFrmRptXjyhHZ.h"
#include "reports/TFrm_Static_Month.h"

using namespace Qt::StringLiterals;
using commands::showChild;

namespace {

// Selects the receipt lines (cgsh b) of bills (cgshzb a) that sit in one of the user's warehouses
// (alias C from WarehouseSubquery) and whose uflag equals AuditNum, so only fully audited bills
// count.
void showPurchasesByMonth(QWidget* main) {
    // The later arguments are names of columns of those lines and of hp. The amount is given as
    // the expression sl*dj, quantity times price.
    ShowMonthAnalysis(u"月采购分析"_s,
                      u"( select b.* from cgshzb  a , cgsh b, "_s + TFrmRptModal::WarehouseSubquery() +
                          u" where a.CKID = C.ID and a.id=b.zbid and a.uflag ="_s +
                          QString::number(TFrmRptModal::AuditNum()) + u")"_s,
                      u"hpid"_s, u"物品名称"_s, u"rq"_s, u"sl"_s, u"sl*dj"_s, u"hp"_s, u"id"_s, u"pm"_s, main);
}

}  // namespace

// Fourteen entries, one per report menu item. A window type is passed as showChild<T>; the monthly
// analysis, which needs its extra arguments, is passed as the function above.
void setupReports(commands::Registry& r) {
    r.menuCommands.add(u"mnuBbCkkcHz"_s, showChild<TFrmRPTCkkcHz>);
    r.menuCommands.add(u"mnuBbCkkcMx"_s, showChild<TFrmRPTCkMx>);
    r.menuCommands.add(u"mnuBbCkbj"_s, showChild<TFrmRPTCkkcBj>);
    r.menuCommands.add(u"mnuBbHpCgMx"_s, showChild<TFrmRptCGMX>);
    r.menuCommands.add(u"mnuBbHpCgHz"_s, showChild<TFrmRptCGHZ>);
    r.menuCommands.add(u"mnu_CG_Static_Month"_s, showPurchasesByMonth);
    r.menuCommands.add(u"mnuBbHpXsMlHz"_s, showChild<TFrmRptXSMLHZ>);
    r.menuCommands.add(u"mnuBbHpXsMlMx"_s, showChild<TFrmRptXSMLMX>);
    r.menuCommands.add(u"mnuBbVIPMX"_s, showChild<TFrmRptXSVIPMX>);
    r.menuCommands.add(u"mnuBbLsbc"_s, showChild<TFrmRptLsbc>);
    r.menuCommands.add(u"mnuXjyhBb"_s, showChild<TFrmRptXjyhHZ>);
    r.menuCommands.add(u"mnuBbSzLsz"_s, showChild<TFrmRptSzLsz>);
    r.menuCommands.add(u"mnuBbSzHz"_s, showChild<TFrmRptSzHZ>);
    r.menuCommands.add(u"mnuBbSzMx"_s, showChild<TFrmRptSzMx>);
}
