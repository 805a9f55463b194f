#pragma once
// One test database on either engine, behind one interface, so that a table
// of cases runs on SQLite and on PostgreSQL alike.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "jetsql/Translator.h"

namespace jetsql::test {

class EngineDb {
public:
    virtual ~EngineDb() = default;
    virtual Engine engine() const = 0;
    // Runs the engine's own SQL text; throws std::runtime_error on failure.
    virtual void exec(const std::string& sql) = 0;
    // Rows as "a|b" joined by ";" (NULL, numbers with 15 significant digits).
    virtual std::string rows(const std::string& sql) = 0;
    virtual std::shared_ptr<const Catalog> catalog() const = 0;
    // After CREATE/DROP TABLE (the translator's cache is cleared by the caller).
    virtual void refreshCatalog() = 0;
};

// A fresh in-memory SQLite database with the translator's functions, or a
// fresh PostgreSQL schema (PgFixture.h). Throws std::runtime_error.
std::unique_ptr<EngineDb> openEngineDb(Engine engine);

// For test names: "Sqlite", "Postgres".
std::string engineName(Engine engine);
inline std::string engineParamName(const ::testing::TestParamInfo<Engine>& info) { return engineName(info.param); }

// True when the engine's cases cannot run here (PostgreSQL without
// SHOPDESK_TEST_PG); the caller skips with the returned reason.
bool engineUnavailable(Engine engine, std::string& reason);

// Skips the current test, visibly, when its engine is not available.
#define SKIP_UNLESS_ENGINE(engine)                                                               \
    do {                                                                                         \
        std::string skipReason_;                                                                 \
        if (::jetsql::test::engineUnavailable(engine, skipReason_)) GTEST_SKIP() << skipReason_; \
    } while (0)

}  // namespace jetsql::test

namespace jetsql {
// Parameters shown by name in test output.
inline void PrintTo(Engine engine, std::ostream* os) { *os << test::engineName(engine); }
}  // namespace jetsql
