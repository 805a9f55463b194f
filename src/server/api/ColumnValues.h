#pragma once
// What a column of a given type accepts: the checks shared by apply (values
// sent as JSON) and by statements that store constants (INSERT ... VALUES,
// UPDATE ... SET). A value a column cannot hold is refused with the column's
// name (std::invalid_argument).

#include <QJsonValue>
#include <QString>

namespace jetsql {
struct Translation;
}

namespace server {

class DbStatement;
struct ColumnInfo;
struct TableInfo;

[[noreturn]] void wrongType(const ColumnInfo& col, const char* takes, const QJsonValue& v);
// A whole number within the column's range.
qint64 wholeNumber(const ColumnInfo& col, const QJsonValue& v);
// A valid date as the column stores it: the day only for a date column (a
// time given with it is dropped, so that "RQ <= #d#" finds that day's rows).
QString dateText(const ColumnInfo& col, const QJsonValue& v);

// Binds a JSON value to parameter `index` as the column's type stores it; a
// value the column cannot hold (or a text longer than the column) is refused
// with the column's name.
void bindColumnValue(DbStatement& st, int index, const ColumnInfo& col, const QJsonValue& v);

// Checks the constants a statement stores in the columns of `table`.
void checkStoredLiterals(const TableInfo& table, const jetsql::Translation& t);

}  // namespace server
