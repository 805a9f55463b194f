#pragma once
// Values that the server keeps up to date (balances the bills maintain) are
// shown as stored, never written back from a window.

#include <QStringList>

class QString;

namespace platform {
class ClientDataSet;
}

// Reads the first row of `sql` and puts its columns `fields` (same names in
// the row) into the current row of `dataSet` as loaded values: the screen
// shows them and nothing of them is sent to the server. False without a row.
bool ShowStoredValues(platform::ClientDataSet& dataSet, const QString& sql, const QStringList& fields);
