#pragma once
// Turns the rows of a prepared statement into JSON: field definitions taken
// from the table schema where a column is a table column, values by type.

#include <QJsonArray>
#include <string>
#include <vector>

#include "FieldTypes.h"
#include "ProtocolOpen.h"

namespace jetsql {
struct ResultColumn;
}

namespace server {

class DbStatement;
class SchemaCache;

struct FieldDef {
    std::string name;
    shopdesk::FieldType type = shopdesk::FieldType::Memo;
    int size = 0;
    std::string table;
    std::string column;
};

// Field definitions of a statement; hasRow says whether the statement stands
// on its first row (its values then settle the types of expression columns).
// The schema gives the declared type (and the names' case) of table columns
// whose engine does not report it. named: the result's columns as the
// statement names them; they give the names' case (PostgreSQL folds the
// names it is not told in quotes) and the table columns the engine did not
// report (PostgreSQL across a UNION; a column SQLite's client mode reads as
// Null).
std::vector<FieldDef> describeColumns(const DbStatement& stmt, bool hasRow, const SchemaCache* schema = nullptr,
                                      const std::vector<jetsql::ResultColumn>* named = nullptr);
// The fields as an answer describes them.
QList<shopdesk::protocol::ColumnDescription> columnDescriptions(const std::vector<FieldDef>& fields);
QJsonArray rowToJson(const DbStatement& stmt, const std::vector<FieldDef>& fields);
// The value of one column as text, as the command-line tool prints it.
std::string columnAsText(const DbStatement& stmt, int column, const FieldDef& field);

}  // namespace server
