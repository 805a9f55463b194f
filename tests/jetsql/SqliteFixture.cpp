/*
 * Wraps an in-memory SQLite database for tests. The constructor opens it and registers the
 * translator's functions. exec turns any failure into an exception that quotes the SQL. rows steps
 * one prepared statement and joins each row's columns with '|' and its rows with ';'.
 */
#include "SqliteFixture.h"

#include <cstdio>
#include <stdexcept>

namespace jetsql::test {

Db::Db() {
    // ":memory:" gives each Db its own empty database, which is gone after sqlite3_close.
    if (sqlite3_open(":memory:", &db_) != SQLITE_OK) throw std::runtime_error("cannot open database");
    registerFunctions(db_);
}

Db::~Db() { sqlite3_close(db_); }

void Db::exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "error";
        sqlite3_free(err);
        throw std::runtime_error(msg + " in: " + sql);
    }
}

std::string Db::rows(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    // Only the first statement in sql is compiled; with a null tail pointer, any text after it is
    // ignored.
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in: " + sql);
    std::string out;
    int rc;
    bool firstRow = true;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (!firstRow) out += ';';
        firstRow = false;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            if (i) out += '|';
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_NULL: out += "NULL"; break;
            case SQLITE_INTEGER: out += std::to_string(sqlite3_column_int64(st, i)); break;
            case SQLITE_FLOAT: {
                char buf[40];
                // %.15g drops trailing zeros, so 3.5 prints as "3.5" and 2.0 as "2".
                std::snprintf(buf, sizeof buf, "%.15g", sqlite3_column_double(st, i));
                out += buf;
                break;
            }
            default: out += reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            }
        }
    }
    // The message is copied before finalize; any rc other than SQLITE_DONE means the step failed.
    const std::string err = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db_);
    sqlite3_finalize(st);
    if (!err.empty()) throw std::runtime_error(err + " in: " + sql);
    return out;
}

}  // namespace jetsql::test
