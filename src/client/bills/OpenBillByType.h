#pragma once
// Opening one stored bill from the row of a report or ledger that stands for
// it: the movement's type name ("采购收货", "挂帐销售" ...) selects the bill
// kind; the bill is loaded into the kind's header data set of the shared data
// module and its window shows it read-only: a bill window class
// (BillWindows.h) on its own (ShowSingleBill), or a window that shows it in
// its own way, added to the registry's section `billOpeners`
// (commands/Registry.h) by its area's setup function:
//   r.billOpeners.add(u"TfrmYhckqkCk"_s, [](qint64 id) { ... });
// The opener of a window is shown the bill just loaded into the header data
// set, read-only and modal; `id` is the bill's header ID (the bank window,
// which has no header data set of its own, loads it from there).

#include "commands/Registry.h"

#include <QString>
#include <QStringList>
#include <QVariant>

using commands::BillWindowOpener;

// Opens the bill. An empty type name, an ID that is not above 0, an unknown
// type name, a bill that no longer exists or a kind whose window is missing
// show "不能打开此单据。" (caption "操作失败") and open nothing; returns
// whether a bill was opened (or, for a kind without window, loaded).
bool OpenBillByType(const QVariant& typeName, const QVariant& id);

// The window classes OpenBillByType may ask for (the kinds' windows and the
// windows of other movements), each a bill window class or an opener.
QStringList BillOpenerWindows();
