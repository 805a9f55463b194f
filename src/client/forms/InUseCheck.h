#pragma once
// Before a warehouse, money account, payment method or income/expense
// category is deleted: whatever still uses it (stock, bills, other base
// data) refuses the deletion with a message naming the user. Deleting them
// anyway would leave bills and reports pointing at nothing. The uses are
// the shared reference table's (References.h); this names the first one found.

#include <QString>

// kind: "CK", "ZH", "SFKFS" or "SRZCLB". True (after the message) when the
// row is in use; other kinds answer false.
bool RefuseDeleteInUse(const QString& kind, qint64 id);
