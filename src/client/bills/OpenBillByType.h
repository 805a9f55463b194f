#pragma once
// Opening one stored bill from the row of a report or ledger that stands for
// it: the movement's type name ("采购收货", "挂帐销售" ...) selects the bill
// kind; the bill is loaded into the kind's header data set of the shared data
// module and its window, registered here by the window itself, shows it
// read-only.

#include <QString>
#include <QVariant>
#include <functional>

// Shows the bill just loaded into the header data set, read-only and modal.
// `id` is the bill's header ID (the bank window, which has no header data set
// of its own, loads it from there).
using BillWindowOpener = std::function<void(qint64 id)>;

// Registers how the window class of a kind ("TfrmPurIn") shows a bill;
// returns the opener it replaces. A class registered in BillWindows.h needs
// none: it is shown read-only on its own (ShowSingleBill).
BillWindowOpener RegisterBillWindow(const QString& windowClass, BillWindowOpener open);

// Opens the bill. An empty type name, an ID that is not above 0, an unknown
// type name, a bill that no longer exists or a kind whose window is missing
// show "不能打开此单据。" (caption "操作失败") and open nothing; returns
// whether a bill was opened (or, for a kind without window, loaded).
bool OpenBillByType(const QVariant& typeName, const QVariant& id);

// Registers a bill window at program start from the file that defines it:
//   SHOPDESK_BILL_WINDOW(TfrmPurIn, [](qint64) { ... })
#define SHOPDESK_BILL_WINDOW(name, fn)                                         \
    namespace {                                                                \
    const bool billWindow_##name = (::RegisterBillWindow(QStringLiteral(#name), fn), true); \
    }
