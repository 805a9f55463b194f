#pragma once
// The tables and columns of an SQLite database, for the translator.

#include <memory>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "Translator.h"

namespace jetsql {

// Reads sqlite_master and PRAGMA table_info once and answers from memory.
// Thread-safe. Call refresh() after statements that create or drop tables.
class SqliteCatalog : public Catalog {
public:
    // The connection must stay open while refresh() may be called.
    explicit SqliteCatalog(sqlite3* db);

    bool tableColumns(std::string_view table, std::vector<std::string>& columns) const override;
    bool integerColumns(std::string_view table, std::vector<std::string>& columns) const override;
    // Re-reads the schema; throws std::runtime_error when it cannot.
    void refresh();

private:
    sqlite3* db_;
    mutable std::shared_mutex mutex_;
    std::unordered_map<std::string, std::vector<std::string>> tables_;    // lower-case name -> columns
    std::unordered_map<std::string, std::vector<std::string>> integers_;  // lower-case name -> integer columns
};

}  // namespace jetsql
