#pragma once
// Copies an account set's rows from one database to another, table by table,
// on either engine (SQLite to PostgreSQL and back, or between two files),
// and checks the copy: every table holds as many rows as the source and the
// same sum in each numeric column.
//
// The tables are the account-set tables (schema::detail::accountTables());
// the target must have them, empty. Work tables and an engine's own tables
// (the goods' search table) are not copied: the target builds its own.

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace server {

class DbConnection;

// One table's row count and the sum of each numeric column (in column order).
struct TableSummary {
    std::string table;
    long long rows = 0;
    std::vector<std::pair<std::string, double>> sums;
};

// A copy whose check failed: the target differs from the source.
class CopyMismatch : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TableCopy {
public:
    // Called after each table: its name, its number (from 1) of `count`, the rows copied.
    using Progress = std::function<void(const std::string& table, int number, int count, long long rows)>;

    // Copies every account table the source holds into the target, inside
    // the caller's transactions (the caller reads the source in one snapshot
    // and writes the target in one transaction). Throws SqlError naming the
    // table when a row is refused.
    static void copy(DbConnection& from, DbConnection& to, const Progress& progress = {});

    // Row counts and sums of every account table the database holds.
    static std::vector<TableSummary> summarise(DbConnection& db);

    // Throws CopyMismatch naming the first table that differs (rows, or a
    // sum beyond rounding).
    static void verify(const std::vector<TableSummary>& source, const std::vector<TableSummary>& target);
};

}  // namespace server
