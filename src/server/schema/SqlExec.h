#pragma once
// Small helpers over the server's database connection for the schema code:
// the same calls make and seed an account set on SQLite and on PostgreSQL.

#include <cstdint>
#include <memory>
#include <string>

namespace server {
class DbConnection;
class DbStatement;
}  // namespace server

namespace schema::detail {

// Runs one or more statements; throws std::runtime_error with the engine's
// message and the start of the failing text.
void exec(server::DbConnection& db, const std::string& sql);

// A prepared statement bound by position (1-based) and run row by row.
class Statement {
public:
    Statement(server::DbConnection& db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Statement& bind(int index, double value);
    Statement& bind(int index, const char* text);
    Statement& bind(int index, const std::string& text) { return bind(index, text.c_str()); }
    Statement& bindNull(int index);

    // Steps once; true while a row is available.
    bool step();
    // Runs a statement without rows to its end and resets it for new bindings.
    void run();
    void reset();

    std::int64_t columnInt(int index) const;
    std::string columnText(int index) const;

private:
    [[noreturn]] void fail(const std::exception& e) const;
    std::unique_ptr<server::DbStatement> stmt_;
    std::string sql_;
};

// One savepoint: released by commit(), rolled back when left without it.
class Savepoint {
public:
    Savepoint(server::DbConnection& db, const char* name);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;
    void commit();

private:
    server::DbConnection& db_;
    std::string name_;
    bool done_ = false;
};

// True when the query yields at least one row.
bool hasRow(server::DbConnection& db, const char* sql);

// How the PostgreSQL trigger `name` of `table` (names as PostgreSQL folds
// them) fires, if it is there.
enum class PgTrigger { Missing, PerRow, PerStatement };
PgTrigger pgTrigger(server::DbConnection& db, const char* table, const char* name);

// Today's date as yyyy-mm-dd (local time).
std::string today();

}  // namespace schema::detail
