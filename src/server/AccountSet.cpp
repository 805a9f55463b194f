#include "AccountSet.h"

#include "SqliteDb.h"
#include "jetsql/Translator.h"

namespace server {

namespace {
constexpr size_t kMaxIdleConnections = 16;
}

ConnectionLease::ConnectionLease(std::shared_ptr<AccountSet> owner, std::unique_ptr<SqliteDb> db)
    : owner_(std::move(owner)), db_(std::move(db)) {}

ConnectionLease::ConnectionLease(ConnectionLease&& o) noexcept
    : owner_(std::move(o.owner_)), db_(std::move(o.db_)), discard_(o.discard_) {}

ConnectionLease::~ConnectionLease() {
    if (owner_ && db_ && !discard_) owner_->release(std::move(db_));
}

AccountSet::AccountSet(std::string name, std::string path)
    : name_(std::move(name)), path_(std::move(path)), schema_(std::make_shared<SchemaCache>()) {
    auto db = std::make_unique<SqliteDb>(path_);
    schema_->load(*db);
    translator_ = std::make_unique<jetsql::Translator>(schema_);
    idle_.push_back(std::move(db));
}

AccountSet::~AccountSet() = default;

ConnectionLease AccountSet::acquire() {
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            auto db = std::move(idle_.back());
            idle_.pop_back();
            return ConnectionLease(shared_from_this(), std::move(db));
        }
    }
    return ConnectionLease(shared_from_this(), std::make_unique<SqliteDb>(path_));
}

void AccountSet::release(std::unique_ptr<SqliteDb> db) {
    db->setClientMode(false);  // whoever takes it next says whom it serves
    std::lock_guard lock(mutex_);
    if (idle_.size() < kMaxIdleConnections) idle_.push_back(std::move(db));
}

void AccountSet::schemaChanged(SqliteDb& db) {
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
