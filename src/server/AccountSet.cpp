#include "AccountSet.h"

#include "ConnectionBudget.h"
#include "RequestLog.h"
#include "PgDb.h"
#include "SqliteDb.h"
#include "schema/AccountSchema.h"
#include "jetsql/Translator.h"

namespace server {

namespace {
constexpr size_t kMaxIdleConnections = 16;
}

ConnectionLease::ConnectionLease(std::shared_ptr<AccountSet> owner, std::unique_ptr<DbConnection> db)
    : owner_(std::move(owner)), db_(std::move(db)) {}

ConnectionLease::ConnectionLease(ConnectionLease&& o) noexcept
    : owner_(std::move(o.owner_)), db_(std::move(o.db_)), discard_(o.discard_) {}

ConnectionLease::~ConnectionLease() {
    if (owner_) owner_->release(std::move(db_), discard_);
}

AccountSet::AccountSet(std::string name, DbLocation location)
    : name_(std::move(name)), location_(std::move(location)), schema_(std::make_shared<SchemaCache>()) {
    std::unique_ptr<DbConnection> db = openDb(location_);
    RequestLog::prepare(*db);
    if (auto* lite = dynamic_cast<SqliteDb*>(db.get()); lite && !name_.empty())
        schema::ensureAccountIndexes(*lite);  // a set made by an older version
    if (auto* pg = dynamic_cast<PgDb*>(db.get())) pg->prepareClientView();
    schema_->load(*db);
    translator_ = std::make_unique<jetsql::Translator>(schema_, location_.engine);
    idle_.push_back(std::move(db));
}

AccountSet::~AccountSet() {
    if (budget_)
        for (std::size_t i = 0; i < idle_.size(); ++i) budget_->give();
}

void AccountSet::limitConnections(const std::shared_ptr<ConnectionBudget>& budget) {
    if (engine() != jetsql::Engine::Postgres || !budget) return;
    std::lock_guard lock(mutex_);
    if (budget_) return;
    budget_ = budget;
    budget_->enlist(shared_from_this(), idle_.size() + std::size_t(active_));
}

bool AccountSet::closeIdle() {
    std::unique_ptr<DbConnection> db;
    {
        std::lock_guard lock(mutex_);
        if (idle_.empty()) return false;
        db = std::move(idle_.front());  // the one idle longest
        idle_.erase(idle_.begin());
    }
    db.reset();
    budget_->give();
    return true;
}

ConnectionLease AccountSet::acquire() {
    std::unique_ptr<DbConnection> db;
    std::shared_ptr<ConnectionBudget> budget;
    const auto since = std::chrono::steady_clock::now();
    for (;;) {
        std::uint64_t seen = 0;
        {
            std::lock_guard lock(mutex_);
            if (closed_) throw AccountSetClosed("account set " + name_ + " has been closed for deletion");
            budget = budget_;
            if (budget) seen = budget->generation();
            if (!idle_.empty()) {
                db = std::move(idle_.back());
                idle_.pop_back();
                ++active_;
                return ConnectionLease(shared_from_this(), std::move(db));
            }
        }
        // On PostgreSQL a new connection needs room in the server's budget
        // (may wait, or refuse); a connection given back meanwhile is taken instead.
        if (!budget || budget->open(this, seen, since)) break;
    }
    {
        std::lock_guard lock(mutex_);
        if (closed_) {
            if (budget) budget->give();
            throw AccountSetClosed("account set " + name_ + " has been closed for deletion");
        }
        ++active_;
    }
    try {
        db = openDb(location_);
    } catch (...) {
        release(nullptr, true);
        if (budget) budget->give();
        throw;
    }
    return ConnectionLease(shared_from_this(), std::move(db));
}

void AccountSet::release(std::unique_ptr<DbConnection> db, bool discard) {
    if (db) db->setClientMode(false);  // whoever takes it next says whom it serves
    bool kept = false;
    std::shared_ptr<ConnectionBudget> budget;
    {
        std::lock_guard lock(mutex_);
        budget = budget_;
        // Within a budget a set keeps what it opened: the budget bounds them all.
        const std::size_t keep = budget ? budget->max() : kMaxIdleConnections;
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
        const bool counted = db != nullptr;
        db.reset();
        {
            std::lock_guard lock(mutex_);
            --active_;
        }
        if (budget && counted) budget->give();
    } else if (budget) {
        budget->idle();
    }
    idleChanged_.notify_all();
}

void AccountSet::close() {
    std::vector<std::unique_ptr<DbConnection>> closing;
    std::shared_ptr<ConnectionBudget> budget;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        closing.swap(idle_);
        budget = budget_;
    }
    const std::size_t n = closing.size();
    closing.clear();
    if (budget)
        for (std::size_t i = 0; i < n; ++i) budget->give();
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
