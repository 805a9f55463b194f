#pragma once
// The till's statements: the sale's header and lines as the till window
// shows them, and one goods item looked up by the code the cashier typed or
// scanned. Shared by the window and by whatever drives a till without it.

#include <QString>

// The retail sale `id` with its customer, member and warehouse names (id 0:
// no row, the empty window).
QString TillHeaderSql(qint64 id);
// The lines of sale `id` with their goods' code, name, unit and size.
QString TillLinesSql(qint64 id);
// One goods item by its code, or else by its bar code.
QString TillGoodsSql(const QString& code);
