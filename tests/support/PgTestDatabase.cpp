/*
 * Creates a uniquely named PostgreSQL database on the test cluster when made and drops it, forcing
 * off open connections, when destroyed.
 */
#include "PgTestDatabase.h"

#include <unistd.h>

#include <atomic>
#include <stdexcept>

#include "PgTestSchema.h"
#include "db/PgDb.h"
#include "jetsql/PostgresEmitter.h"

PgTestDatabase::PgTestDatabase() {
    const char* base = PgTestSchema::conninfo();
    if (!base) throw std::runtime_error("SHOPDESK_TEST_PG is not set");
    static std::atomic<int> counter{0};
    // The process id plus a per-process counter keeps names apart between test programs running at
    // once and within one program.
    name_ = "shopdesk_t" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    server::PgDb admin(base, "public");
    admin.exec("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    admin.exec("CREATE DATABASE " + name_ + " LOCALE_PROVIDER icu ICU_LOCALE '" + jetsql::kPostgresSortLocale +
               "' TEMPLATE template0");
    conninfo_ = std::string(base) + " dbname=" + name_;
}

PgTestDatabase::~PgTestDatabase() {
    // Failures are swallowed so the destructor never throws.
    try {
        server::PgDb admin(PgTestSchema::conninfo(), "public");
        admin.exec("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    } catch (const std::exception&) {}
}
