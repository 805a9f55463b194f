#include "AccountSet.h"

#include <algorithm>

#include "ConnectionBudget.h"
#include "PasswordResets.h"
#include "RequestLog.h"
#include "TillApprovals.h"
#include "db/PgDb.h"
#include "db/SqliteDb.h"
#include "jetsql/Translator.h"
#include "log/ServerNotes.h"
#include "schema/AccountSchema.h"
#include "schema/PostgresSchema.h"

namespace server {

namespace {
constexpr size_t kMaxIdleConnections = 16;
}

ConnectionLease::ConnectionLease(std::shared_ptr<AccountSet> owner, std::unique_ptr<DbConnection> db,
                                 std::shared_ptr<ConnectionBudget> budget)
    : owner_(std::move(owner)), db_(std::move(db)), budget_(std::move(budget)) {}

ConnectionLease::ConnectionLease(ConnectionLease&& o) noexcept
    : owner_(std::move(o.owner_)), db_(std::move(o.db_)), budget_(std::move(o.budget_)), discard_(o.discard_) {}

ConnectionLease::~ConnectionLease() {
    if (owner_) owner_->release(std::move(db_), discard_);
    // after the connection is pooled, so that whoever waited finds it idle
    if (budget_) budget_->give();
}

AccountSet::AccountSet(std::string name, DbLocation location)
    : name_(std::move(name)), location_(std::move(location)), schema_(std::make_shared<SchemaCache>()) {
    std::unique_ptr<DbConnection> db = openDb(location_);
    RequestLog::prepare(*db);
    if (!name_.empty()) PasswordResets::prepare(*db);
    if (!name_.empty()) TillApprovals::prepare(*db);
    const auto note = [&](const std::string& text) { serverNote("account set " + name_ + ": " + text); };
    // a set made by an older version
    if (!name_.empty())
        runOnEngine(
            *db, [&](SqliteDb& lite) { schema::ensureAccountIndexes(lite, note); }, [](PgDb&) {});
    if (!name_.empty()) {
        WriteTransaction tx(*db);
        // Several servers may open one set at once: its upgrade runs under
        // one lock (two servers replacing the same trigger function deadlock
        // otherwise), the others then find it done.
        db->lockSetForTransaction("upgrade");
        runOnEngine(
            *db, [](SqliteDb&) {},
            [&](PgDb& pg) {
                pg.exec(schema::postgresMissingColumns());
                schema::ensureAccountIndexes(pg, note);
            });
        schema::ensureStockPeriods(*db, note);
        schema::ensureSaleDays(*db, note);
        schema::ensureSyncCounters(*db);
        schema::ensureTillRights(*db);
        tx.commit();
    }
    db->prepareClientMode();
    schema_->load(*db);
    translator_ = std::make_unique<jetsql::Translator>(schema_, location_.engine);
    idle_.push_back(std::move(db));
}

AccountSet::~AccountSet() = default;

void AccountSet::limitConnections(std::shared_ptr<ConnectionBudget> budget) {
    if (!location_.remote()) return;
    std::lock_guard lock(mutex_);
    budget_ = std::move(budget);
}

ConnectionLease AccountSet::acquire() {
    std::unique_ptr<DbConnection> db;
    std::shared_ptr<ConnectionBudget> budget;
    {
        std::lock_guard lock(mutex_);
        if (closed_) throw AccountSetClosed("account set " + name_ + " has been closed for deletion");
        budget = budget_;
    }
    if (budget) budget->take();  // may wait, or refuse
    {
        std::lock_guard lock(mutex_);
        if (closed_) {
            if (budget) budget->give();
            throw AccountSetClosed("account set " + name_ + " has been closed for deletion");
        }
        ++active_;
        if (!idle_.empty()) {
            db = std::move(idle_.back());
            idle_.pop_back();
        }
    }
    if (!db) {
        try {
            db = openDb(location_);
        } catch (...) {
            release(nullptr, true);
            if (budget) budget->give();
            throw;
        }
    }
    return ConnectionLease(shared_from_this(), std::move(db), std::move(budget));
}

void AccountSet::release(std::unique_ptr<DbConnection> db, bool discard) {
    if (db) db->setClientMode(false);  // whoever takes it next says whom it serves
    bool kept = false;
    {
        std::lock_guard lock(mutex_);
        // On PostgreSQL the set keeps idle what the server's bound lets it
        // have in use: closing and opening connections under load costs more
        // than the statements.
        const std::size_t keep = budget_ ? std::max(kMaxIdleConnections, budget_->max()) : kMaxIdleConnections;
        if (db && !discard && !closed_ && !db->broken() && idle_.size() < keep) {
            idle_.push_back(std::move(db));
            kept = true;
            --active_;
        }
    }
    if (!kept) {
        // Closed (outside the lock) before the set counts one user less: a
        // deletion waiting for the set to fall idle must not remove the folder
        // while this connection still writes back and removes its WAL files.
        db.reset();
        std::lock_guard lock(mutex_);
        --active_;
    }
    idleChanged_.notify_all();
}

void AccountSet::close() {
    std::vector<std::unique_ptr<DbConnection>> closing;
    std::lock_guard lock(mutex_);
    closed_ = true;
    closing.swap(idle_);
}

void AccountSet::reopen() {
    std::lock_guard lock(mutex_);
    closed_ = false;
}

bool AccountSet::waitIdle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return idleChanged_.wait_for(lock, timeout, [this] { return active_ == 0; });
}

void AccountSet::schemaChanged(DbConnection& db) {
    const bool client = db.clientMode();
    db.setClientMode(false);  // the server's own reading of the schema
    try {
        schema_->load(db);
    } catch (...) {
        db.setClientMode(client);
        throw;
    }
    db.setClientMode(client);
    translator_->clearCache();
}

}  // namespace server
