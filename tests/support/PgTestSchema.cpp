/*
 * Gives a test a fresh PostgreSQL schema for one account set inside a shared test database, and
 * fills it from an SQLite account set. The constructor makes the shared database once, creates the
 * schema, runs the setup script and then creates the account tables; copyRowsFrom copies the
 * tables both sides have; serveFromPostgres chains these and hands the schema to the server's
 * registry.
 */
#include "PgTestSchema.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>

#include "TestServer.h"
#include "accounts/AccountRegistry.h"
#include "accounts/AccountSet.h"
#include "api/ServerApi.h"
#include "db/PgDb.h"
#include "db/SqliteDb.h"
#include "jetsql/PostgresEmitter.h"
#include "schema/AccountSchema.h"
#include "schema/PostgresSchema.h"

namespace {

constexpr const char* kDatabase = "shopdesk_server";
// Serialises the making of the database and of the extensions between test programs.
constexpr const char* kLock = "SELECT pg_advisory_lock(73502)";
constexpr const char* kUnlock = "SELECT pg_advisory_unlock(73502)";

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

}  // namespace

const char* PgTestSchema::conninfo() {
    const char* c = std::getenv("SHOPDESK_TEST_PG");
    // An empty value counts as unset, like a missing one.
    return c && *c ? c : nullptr;
}

PgTestSchema::PgTestSchema() {
    const char* base = conninfo();
    if (!base) throw std::runtime_error("SHOPDESK_TEST_PG is not set");
    {
        server::PgDb admin(base, "public");
        // Without the lock, two test programs could both find no database and both try to create
        // it; advisory locks belong to the session, so the unlock goes through this same
        // connection.
        admin.exec(kLock);
        auto found = admin.prepare("SELECT 1 FROM pg_database WHERE datname = ?");
        found->bind(1, std::string(kDatabase));
        if (!found->step())
            admin.exec(std::string("CREATE DATABASE ") + kDatabase + " LOCALE_PROVIDER icu ICU_LOCALE '" +
                       jetsql::kPostgresSortLocale + "' TEMPLATE template0");
        admin.exec(kUnlock);
    }
    database_ = std::string(base) + " dbname=" + kDatabase;
    static std::atomic<int> counter{0};
    name_ = "acct_t" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    server::PgDb db(database_, "public");
    // The search_path set here makes the setup script and tables below land in the new schema,
    // with public still reachable.
    db.exec("CREATE SCHEMA " + quoted(name_) + "; SET search_path TO " + quoted(name_) + ", public");
    db.exec(kLock);
    // The setup script runs under the same lock, and the error path releases it before rethrowing.
    try {
        db.exec(jetsql::postgresSetupSql());
    } catch (...) {
        db.exec(kUnlock);
        throw;
    }
    db.exec(kUnlock);
    std::string tables;
    for (const std::string& sql : schema::postgresAccountTables()) tables += sql + ";\n";
    db.exec(tables);
}

PgTestSchema::~PgTestSchema() {
    try {
        server::PgDb db(database_, "public");
        // The drop gives up after ten seconds instead of waiting on a session still using the
        // schema.
        db.exec("SET lock_timeout = '10s'");
        db.exec("DROP SCHEMA IF EXISTS " + quoted(server::PgDb::clientSchema(name_)) +
                " CASCADE; DROP SCHEMA IF EXISTS " + quoted(name_) + " CASCADE");
    } catch (const std::exception&) {}
}

server::DbLocation PgTestSchema::location() const {
    return server::DbLocation::postgres(database_, name_, schema::accountColumnNames());
}

void PgTestSchema::copyRowsFrom(const std::string& sqlitePath) {
    server::SqliteDb from(sqlitePath, server::SqliteDb::Mode::ReadOnly);
    server::PgDb to(database_, name_);
    // Unquoted PostgreSQL names are folded to lower case, so the SQLite name is compared lowered;
    // only ordinary tables (relkind 'r') of the current schema count.
    auto here = to.prepare(
        "SELECT 1 FROM pg_class WHERE relnamespace = current_schema()::regnamespace "
        "AND relkind = 'r' AND relname = lower(?)");
    std::vector<std::string> tables;
    auto list = from.prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'");
    while (list->step()) {
        const std::string name = list->columnText(0);
        here->reset();
        here->bind(1, name);
        if (here->step()) tables.push_back(name);
    }
    to.begin();
    for (const std::string& table : tables) {
        auto rows = from.prepareOnce("SELECT * FROM " + quoted(table));
        // An empty table is skipped; otherwise the first row is already fetched, so the do-while
        // inserts from it on.
        if (!rows->step()) continue;
        std::string columns, marks;
        // Column names come from the SQLite result, lowered and quoted to match the PostgreSQL
        // columns, e.g. JE becomes "je".
        for (int i = 0; i < rows->columnCount(); ++i) {
            std::string c = rows->columnName(i);
            for (char& ch : c) ch = char(std::tolower(static_cast<unsigned char>(ch)));
            columns += (i ? ", " : "") + quoted(c);
            marks += i ? ", ?" : "?";
        }
        std::string lower = table;
        for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        auto insert = to.prepare("INSERT INTO " + quoted(lower) + " (" + columns + ") VALUES (" + marks + ")");
        do {
            insert->reset();
            for (int i = 0; i < rows->columnCount(); ++i) {
                using Value = server::DbStatement::Value;
                // SQLite types each value, not each column, so the bind is chosen per value of
                // this row.
                switch (rows->valueType(i)) {
                case Value::Null: insert->bindNull(i + 1); break;
                case Value::Integer: insert->bind(i + 1, rows->columnInt(i)); break;
                case Value::Float: insert->bindDouble(i + 1, rows->columnDouble(i)); break;
                case Value::Blob: {
                    const std::string_view b = rows->columnView(i);
                    insert->bindBlob(i + 1, b.data(), b.size());
                    break;
                }
                case Value::Text: insert->bind(i + 1, rows->columnView(i)); break;
                }
            }
            insert->step();
        } while (rows->step());
    }
    to.commit();
}

std::unique_ptr<PgTestSchema> serveFromPostgres(TestServer& server, const std::string& account) {
    auto schema = std::make_unique<PgTestSchema>();
    server::AccountRegistry& registry = server.api().registry();
    // The rows are copied before adopt, so the server switches to the schema only once it holds
    // the data.
    schema->copyRowsFrom(registry.databasePath(account));
    registry.adopt(account, std::make_shared<server::AccountSet>(account, schema->location()));
    return schema;
}
