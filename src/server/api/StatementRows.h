#pragma once
// One write statement run for many rows of values (a batch item with
// "rows"): translated and prepared once, each row's values bound to the
// statement's parameters in turn, in the caller's transaction.

#include <QJsonArray>

namespace jetsql {
struct Translation;
}

namespace server {

class DbConnection;
struct TableInfo;

// Runs `t` once per row of `rows`, each an array of as many values as the
// statement has parameters. A value stored into a column of `table` is bound
// as that column takes it and checked as apply checks its values; the others
// (compared with, computed with) as their JSON type says. expectRows >= 0:
// every row must change exactly that many rows (else RowChanged, 409).
// `row` follows the row being run, so that a failure can name it.
// Returns the rows changed in all.
long long runForRows(DbConnection& db, const jetsql::Translation& t, const TableInfo* table, const QJsonArray& rows,
                     int expectRows, int& row);

}  // namespace server
