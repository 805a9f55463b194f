/*
 * Puts a SQLite and a PostgreSQL test database behind EngineDb, and lets callers pick and name the
 * engine. Each wrapper owns its fixture database and a catalog built on that database's handle.
 * exec and rows pass straight through to the database, and refreshCatalog rereads the shared
 * catalog after tables change. Any engine value other than Postgres opens SQLite.
 */
#include "EngineDb.h"

#include "PgFixture.h"
#include "SqliteFixture.h"
#include "jetsql/SqliteCatalog.h"

namespace jetsql::test {

namespace {

class SqliteEngineDb final : public EngineDb {
public:
    // catalog_ is built from db_'s handle in the initializer list. This only works because db_ is
    // declared before catalog_ and so is constructed first; swapping the two fields would use db_
    // before it exists.
    SqliteEngineDb() : catalog_(std::make_shared<SqliteCatalog>(db_.handle())) {}
    Engine engine() const override { return Engine::Sqlite; }
    void exec(const std::string& sql) override { db_.exec(sql); }
    std::string rows(const std::string& sql) override { return db_.rows(sql); }
    // The same catalog object is handed out and refreshed in place, so a translator holding it
    // sees later refreshes.
    std::shared_ptr<const Catalog> catalog() const override { return catalog_; }
    void refreshCatalog() override { catalog_->refresh(); }

private:
    Db db_;
    std::shared_ptr<SqliteCatalog> catalog_;
};

class PostgresEngineDb final : public EngineDb {
public:
    PostgresEngineDb() : catalog_(std::make_shared<PgCatalog>(db_.handle())) {}
    Engine engine() const override { return Engine::Postgres; }
    void exec(const std::string& sql) override { db_.exec(sql); }
    std::string rows(const std::string& sql) override { return db_.rows(sql); }
    std::shared_ptr<const Catalog> catalog() const override { return catalog_; }
    void refreshCatalog() override { catalog_->refresh(); }

private:
    PgDb db_;
    std::shared_ptr<PgCatalog> catalog_;
};

}  // namespace

std::unique_ptr<EngineDb> openEngineDb(Engine engine) {
    if (engine == Engine::Postgres) return std::make_unique<PostgresEngineDb>();
    return std::make_unique<SqliteEngineDb>();
}

std::string engineName(Engine engine) { return engine == Engine::Postgres ? "Postgres" : "Sqlite"; }

bool engineUnavailable(Engine engine, std::string& reason) {
    // SQLite is never reported unavailable; PostgreSQL is unavailable only when conninfo() finds
    // no connection string.
    if (engine != Engine::Postgres || PgDb::conninfo()) return false;
    reason = "PostgreSQL cases skipped: SHOPDESK_TEST_PG is not set (scripts/test.sh starts a cluster and sets it)";
    return true;
}

}  // namespace jetsql::test
