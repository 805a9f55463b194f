#pragma once
// Account sets as schemas of one PostgreSQL database: the registry in schema
// "shopdesk", account set N in schema "acct_n" (the number in lower case).
// Each schema carries the translator's setup (functions) and the account
// tables. The database must sort by pinyin (created with
// LOCALE_PROVIDER icu ICU_LOCALE 'zh-u-kr-zzzz-ks-level2' TEMPLATE template0).
//
// A new account set is made inside one transaction (schema, tables, seed
// rows), so a failure leaves nothing behind and two servers making the same
// set at once make it once. Backups are SQLite files, the same as on the
// file store, copied table by table in one snapshot (REPEATABLE READ), so
// tills go on selling meanwhile and a backup restores on either engine.

#include "AccountStore.h"

namespace server {

class PgAccountStore final : public AccountStore {
public:
    // `conninfo`: a libpq connection string or postgresql:// address.
    explicit PgAccountStore(std::string conninfo);

    DbLocation registryLocation() override;
    DbLocation location(const std::string& accountNo) const override;
    bool exists(const std::string& accountNo) override;
    // The oid of the account set's schema.
    bool sharedByServers() const override { return true; }
    long long identity(DbConnection& registry, const std::string& accountNo) override;
    bool create(const std::string& accountNo, bool demo) override;
    void drop(const std::string& accountNo) override;
    void backup(const std::string& accountNo, const std::string& targetPath, const CopyProgress& progress) override;
    bool restore(const std::string& accountNo, const std::string& sourcePath, const CopyProgress& progress) override;

    static std::string schemaOf(const std::string& accountNo);
    static constexpr const char* kRegistrySchema = "shopdesk";

private:
    // Makes the schema with setup and tables inside the transaction of `db`
    // (opened on the schema's location); false when it exists already.
    bool makeSchema(DbConnection& db, const std::string& schema);
    // The client's view of the new set's users, made with the set: a server
    // that still has the set's former schema open (it was deleted and
    // restored by another server) never reads AppUser without it.
    void prepareClientView(const std::string& accountNo);

    std::string conninfo_;
};

}  // namespace server
