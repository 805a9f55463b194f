#pragma once
// An in-memory SQLite database with the translator's functions, and a helper
// that runs a Jet statement through the translator and returns the rows.

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "jetsql/Translator.h"

namespace jetsql::test {

class Db {
public:
    Db();
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    sqlite3* handle() const { return db_; }
    // Runs raw SQLite text; throws std::runtime_error on failure.
    void exec(const std::string& sql);
    // Runs SQLite text and returns the rows as "a|b" joined by ";".
    // NULL shows as NULL, numbers as the dialect writes them.
    std::string rows(const std::string& sql);

private:
    sqlite3* db_ = nullptr;
};

}  // namespace jetsql::test
