#pragma once
// Opens the spreadsheet import for one table of the column map.

#include <QString>

class QWidget;

namespace platform {
class ServerConnection;
}

// Asks first (the table is emptied, or, when other tables refer to its rows,
// updated by key and added to), refuses an empty system or table name, then
// shows the import window modally. withId non-zero: the id column is filled.
void ShowSpreadsheetImport(platform::ServerConnection& connection, const QString& systemName, const QString& tableName,
                           int withId, QWidget* parent = nullptr);

// The question before an import that keeps the table's rows.
QString keepRowsQuestion();
