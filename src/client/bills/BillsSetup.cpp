/*
 * Fills the registry with the bills' area: menu commands that open the work windows or the stock
 * bill lists, factories that make each bill window by class name, and an opener for the transfer
 * viewer. Nothing here runs a window; the registry's users look entries up by name later, so each
 * key must match the class name that lists, reports and bill kinds ask for.
 */
#include "bills/BillsSetup.h"

#include "bills/BillListMenu.h"
#include "bills/BillWindows.h"
#include "bills/TFrmPdWork.h"
#include "bills/TFrmpd.h"
#include "bills/TfrmArapFykzWork.h"
#include "bills/TfrmArapQtsrWork.h"
#include "bills/TfrmCgfk.h"
#include "bills/TfrmCgfkWork.h"
#include "bills/TfrmFykz.h"
#include "bills/TfrmProductIn.h"
#include "bills/TfrmPurIn.h"
#include "bills/TfrmPurInWork.h"
#include "bills/TfrmPurOut.h"
#include "bills/TfrmQtkcbd.h"
#include "bills/TfrmQtsr.h"
#include "bills/TfrmSalIn.h"
#include "bills/TfrmSalOunt.h"
#include "bills/TfrmStockLl.h"
#include "bills/TfrmStockTl.h"
#include "bills/TfrmStockdb.h"
#include "bills/TfrmStockdbWork.h"
#include "bills/TfrmXssk.h"
#include "bills/TfrmXsskWork.h"
#include "bills/TfrmYhckqkCk.h"
#include "commands/MenuWindows.h"
#include "commands/Registry.h"

#include <QApplication>
#include <QScreen>

using namespace Qt::StringLiterals;
using commands::showChild;

namespace {

// A bank transfer is shown in its viewer, which reads it by its ID.
void showTransfer(qint64 id) {
    // The viewer lives only for this call; when Load returns false nothing is shown and the viewer
    // is destroyed unopened.
    TfrmYhckqkCk viewer(QApplication::activeWindow());
    if (!viewer.Load(id)) return;
    // Sized before centring, so rect() is already the final size; without a primary screen the
    // viewer is not moved.
    viewer.adjustSize();
    if (const QScreen* screen = QApplication::primaryScreen())
        viewer.move(screen->availableGeometry().center() - viewer.rect().center());
    viewer.exec();
}

}  // namespace

void setupBills(commands::Registry& r) {
    r.menuCommands.add(u"mnuCgsh"_s, showChild<TfrmPurInWork>);
    r.menuCommands.add(u"mnuCgfk"_s, showChild<TfrmCgfkWork>);
    r.menuCommands.add(u"mnuXssk"_s, showChild<TfrmXsskWork>);
    r.menuCommands.add(u"mnuFykz"_s, showChild<TfrmArapFykzWork>);
    r.menuCommands.add(u"mnuQtsr"_s, showChild<TfrmArapQtsrWork>);
    // These lists take their kind as a string: KCPD and KCTZ share the TFrmPdWork list and differ
    // only in the kind passed.
    r.menuCommands.add(u"mnuCkdb"_s, [](QWidget* main) { ShowBillList<TfrmStockdbWork>(main, u"ckdb"_s); });
    r.menuCommands.add(u"mnuKcpd"_s, [](QWidget* main) { ShowBillList<TFrmPdWork>(main, u"KCPD"_s); });
    r.menuCommands.add(u"mnuKctz"_s, [](QWidget* main) { ShowBillList<TFrmPdWork>(main, u"KCTZ"_s); });

    r.billWindows.add(u"TfrmPurIn"_s, BillWindowOf<TfrmPurIn>);
    r.billWindows.add(u"TfrmPurOut"_s, BillWindowOf<TfrmPurOut>);
    r.billWindows.add(u"TfrmSalOunt"_s, BillWindowOf<TfrmSalOunt>);
    r.billWindows.add(u"TfrmSalIn"_s, BillWindowOf<TfrmSalIn>);
    r.billWindows.add(u"TfrmStockTl"_s, BillWindowOf<TfrmStockTl>);
    r.billWindows.add(u"TfrmQtkcbd"_s, BillWindowOf<TfrmQtkcbd>);
    r.billWindows.add(u"TfrmFykz"_s, BillWindowOf<TfrmFykz>);
    r.billWindows.add(u"TfrmQtsr"_s, BillWindowOf<TfrmQtsr>);
    r.billWindows.add(u"TfrmCgfk"_s, BillWindowOf<TfrmCgfk>);
    r.billWindows.add(u"TfrmXssk"_s, BillWindowOf<TfrmXssk>);
    // the stock bills of several kinds take the list's kind
    r.billWindows.add(u"TfrmStockLl"_s, CreateStockBill<TfrmStockLl>);
    r.billWindows.add(u"TfrmProductIn"_s, CreateStockBill<TfrmProductIn>);
    r.billWindows.add(u"TfrmStockdb"_s, CreateStockBill<TfrmStockdb>);
    r.billWindows.add(u"TFrmpd"_s, CreateStockBill<TFrmpd>);

    // An opener here takes precedence: OpenBillByType's openerOf falls back to ShowSingleBill only
    // when billOpeners has nothing for the class, and it passes this function the report row's ID.
    r.billOpeners.add(u"TfrmYhckqkCk"_s, showTransfer);
}
