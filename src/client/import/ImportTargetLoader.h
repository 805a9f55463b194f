#pragma once
// What the server knows about the table an import fills: its columns (for
// checking cells), whether other tables refer to its rows (then the import
// keeps them and updates by key), the stored keys and the first free ID.

#include "SheetImport.h"

namespace platform {
class ServerConnection;
}

namespace sheetimport {

class ImportTargetLoader {
public:
    explicit ImportTargetLoader(platform::ServerConnection& connection) : m_connection(connection) {}

    // True when a row of another table (a bill line, the stock ledger ...)
    // refers to a row the table holds now.
    bool rowsReferenced(const QString& table);
    // The target for `map`: column rules, and with keepRows the stored keys
    // and the next free ID. Throws SheetReadError when a mapped column is not
    // a column of the table.
    ImportTarget load(const QString& table, bool withId, bool keepRows, const TAryTransInfo& map);

private:
    platform::ServerConnection& m_connection;
};

}  // namespace sheetimport
