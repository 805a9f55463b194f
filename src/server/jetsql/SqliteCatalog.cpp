/*
 * Loads the column names of each SQLite table and view, and those whose declared type contains
 * "int", into maps keyed by lower-cased name, then answers lookups from memory under a shared
 * lock. refresh() builds new maps without holding the lock and swaps them in under an exclusive
 * lock, so readers see the old or the new schema whole. The constructor calls refresh(), so an
 * unreadable schema throws from construction.
 */
#include "SqliteCatalog.h"
#include "AsciiCase.h"

#include <sqlite3.h>

#include <mutex>

namespace jetsql {

namespace {

// Finalizes on scope exit, including when refresh() throws after a prepare succeeded.
struct Stmt {
    sqlite3_stmt* s = nullptr;
    ~Stmt() { sqlite3_finalize(s); }
};

}  // namespace

SqliteCatalog::SqliteCatalog(sqlite3* db) : db_(db) { refresh(); }

bool SqliteCatalog::tableColumns(std::string_view table, std::vector<std::string>& columns) const {
    std::shared_lock lock(mutex_);
    auto it = tables_.find(lowerAscii(table));
    if (it == tables_.end()) return false;
    // The caller's vector is replaced, not appended to.
    columns = it->second;
    return true;
}

bool SqliteCatalog::integerColumns(std::string_view table, std::vector<std::string>& columns) const {
    std::shared_lock lock(mutex_);
    auto it = integers_.find(lowerAscii(table));
    if (it == integers_.end()) return false;
    columns = it->second;
    return true;
}

void SqliteCatalog::refresh() {
    std::unordered_map<std::string, std::vector<std::string>> tables, integers;
    Stmt list;
    if (sqlite3_prepare_v2(db_, "SELECT name FROM sqlite_master WHERE type IN ('table','view')", -1, &list.s,
                           nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("reading the schema failed: ") + sqlite3_errmsg(db_));
    std::vector<std::string> names;
    while (sqlite3_step(list.s) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list.s, 0)));
    Stmt info;
    if (sqlite3_prepare_v2(db_, "SELECT name, type FROM pragma_table_info(?1)", -1, &info.s, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("reading the schema failed: ") + sqlite3_errmsg(db_));
    for (const std::string& name : names) {
        // Reset before each rebind so the one prepared statement serves every table name.
        sqlite3_reset(info.s);
        sqlite3_bind_text(info.s, 1, name.c_str(), int(name.size()), SQLITE_TRANSIENT);
        std::vector<std::string> cols, ints;
        while (sqlite3_step(info.s) == SQLITE_ROW) {
            cols.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(info.s, 0)));
            const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(info.s, 1));
            // A substring match, as in SQLite's integer affinity rule: "BIGINT" lowers to "bigint"
            // and counts; a column with no declared type yields null and is skipped.
            if (type && lowerAscii(type).find("int") != std::string::npos) ints.push_back(cols.back());
        }
        tables[lowerAscii(name)] = std::move(cols);
        integers[lowerAscii(name)] = std::move(ints);
    }
    // Only the swap is locked, so slow schema reads never block lookups.
    std::unique_lock lock(mutex_);
    tables_ = std::move(tables);
    integers_ = std::move(integers);
}

}  // namespace jetsql
