#pragma once
// Turns the rows of a prepared statement into JSON: field definitions taken
// from the table schema where a column is a table column, values by type.

#include <QJsonArray>
#include <string>
#include <vector>

#include "FieldTypes.h"

struct sqlite3_stmt;

namespace server {

struct FieldDef {
    std::string name;
    shopdesk::FieldType type = shopdesk::FieldType::Memo;
    int size = 0;
    std::string table;
    std::string column;
};

// Field definitions of a statement; hasRow says whether the statement stands
// on its first row (its values then settle the types of expression columns).
std::vector<FieldDef> describeColumns(sqlite3_stmt* stmt, bool hasRow);
QJsonArray fieldsToJson(const std::vector<FieldDef>& fields);
QJsonArray rowToJson(sqlite3_stmt* stmt, const std::vector<FieldDef>& fields);
// The value of one column as text, as the command-line tool prints it.
std::string columnAsText(sqlite3_stmt* stmt, int column, const FieldDef& field);

}  // namespace server
