#pragma once
// Account sets as SQLite files under the data root:
//
//   <root>/registry.db               the account list
//   <root>/data/ZrData.mdb           the template of new account sets
//   <root>/data/<AccountNo>/ZrData.mdb
//
// A new or restored database is built under a temporary name beside its
// final one and moved into place, so a crash never leaves half a database.

#include "AccountStore.h"

namespace server {

class SqliteAccountStore final : public AccountStore {
public:
    // `root`: the data root, made absolute by the registry.
    explicit SqliteAccountStore(std::string root);

    DbLocation registryLocation() override;
    DbLocation location(const std::string& accountNo) const override;
    bool exists(const std::string& accountNo) override;
    bool create(const std::string& accountNo, bool demo) override;
    void drop(const std::string& accountNo) override;
    void backup(const std::string& accountNo, const std::string& targetPath, const CopyProgress& progress) override;
    bool restore(const std::string& accountNo, const std::string& sourcePath, const CopyProgress& progress) override;

    std::string databasePath(const std::string& accountNo) const;
    std::string templatePath() const;

private:
    void ensureTemplate();
    // Copies `source` into the account set's folder under a temporary name,
    // lets prepare() finish it, then moves it into place. False when the
    // account set's database exists already (nothing changed).
    template <typename Prepare>
    bool placeDatabase(const std::string& accountNo, const std::string& source, Prepare prepare);

    std::string root_;
};

}  // namespace server
