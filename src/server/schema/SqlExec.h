#pragma once
// Small helpers over the sqlite3 C API used by the schema code.

#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace schema::detail {

// Runs one or more statements; throws std::runtime_error with sqlite's
// message and the start of the failing text.
void exec(sqlite3* db, const std::string& sql);

// A prepared statement bound by position (1-based) and run row by row.
class Statement {
public:
    Statement(sqlite3* db, const char* sql);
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
    [[noreturn]] void fail(const char* what) const;
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// One savepoint: released by commit(), rolled back when left without it.
class Savepoint {
public:
    Savepoint(sqlite3* db, const char* name);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;
    void commit();

private:
    sqlite3* db_;
    std::string name_;
    bool done_ = false;
};

// True when the query's first row exists.
bool hasRow(sqlite3* db, const char* sql);

// Today's date as yyyy-mm-dd (local time).
std::string today();

}  // namespace schema::detail
