#include "PgAccountStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFileInfo>
#include <cctype>
#include <vector>

#include "PgSignInStore.h"
#include "TableCopy.h"
#include "db/DbConnection.h"
#include "db/PgDb.h"
#include "db/SqliteDb.h"
#include "jetsql/PostgresEmitter.h"
#include "schema/AccountSchema.h"
#include "schema/PostgresSchema.h"

namespace server {

namespace {

// Serialises the making of schemas (and of the citext extension they share)
// between servers on one database.
constexpr const char* kSchemaLock = "SELECT pg_advisory_xact_lock(73502)";

void lockSchemas(DbConnection& db) {
    auto st = db.prepareOnce(kSchemaLock);
    st->step();
}

bool schemaExists(DbConnection& db, const std::string& schema) {
    auto st = db.prepareOnce("SELECT 1 FROM information_schema.schemata WHERE schema_name = ?");
    st->bind(1, schema);
    return st->step();
}

// A new, empty SQLite file for the server's user alone (an existing empty
// staging file is taken as it is).
void createFile(const std::string& path) {
    if (QFileInfo::exists(QString::fromStdString(path))) return;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw SqlError("cannot create " + path, SqlError::Kind::Resource);
    ::close(fd);
}

// Statistics of every table of the schema, in the transaction that filled
// them: the set is served with plans for its real sizes from its first
// statement, not for empty tables until autovacuum gets round to it (a
// ledger insert of a sale then read every bill line).
void analyzeTables(DbConnection& db) {
    std::vector<std::string> tables;
    {
        auto st = db.prepareOnce(
            "SELECT relname FROM pg_class WHERE relnamespace = current_schema()::regnamespace "
            "AND relkind = 'r'");
        while (st->step()) tables.push_back(st->columnText(0));
    }
    for (const std::string& t : tables) db.exec("ANALYZE \"" + t + "\"");  // our own lower-case names
}

}  // namespace

PgAccountStore::PgAccountStore(std::string conninfo) : conninfo_(std::move(conninfo)) {}

std::string PgAccountStore::schemaOf(const std::string& accountNo) {
    std::string out = "acct_";
    for (char c : accountNo) out += char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

DbLocation PgAccountStore::location(const std::string& accountNo) const {
    return DbLocation::postgres(conninfo_, schemaOf(accountNo), schema::accountColumnNames());
}

bool PgAccountStore::makeSchema(DbConnection& db, const std::string& schema) {
    lockSchemas(db);
    if (schemaExists(db, schema)) return false;
    db.exec("CREATE SCHEMA \"" + schema + "\"");
    db.exec("SET LOCAL search_path TO \"" + schema + "\", public");
    db.exec(jetsql::postgresSetupSql());
    return true;
}

void PgAccountStore::prepareClientView(const std::string& accountNo) {
    PgDb(conninfo_, schemaOf(accountNo)).prepareClientView();
}

DbLocation PgAccountStore::registryLocation() {
    const DbLocation where = DbLocation::postgres(conninfo_, kRegistrySchema, schema::accountColumnNames());
    auto db = openDb(where);
    WriteTransaction tx(*db);
    if (makeSchema(*db, kRegistrySchema))
        for (const std::string& sql : schema::postgresRegistryTables()) db->exec(sql);
    // also beside a registry made before sign-ins were kept in the database
    PgSignInStore::createTables(*db);
    tx.commit();
    return where;
}

bool PgAccountStore::exists(const std::string& accountNo) {
    auto db = openDb(DbLocation::postgres(conninfo_, kRegistrySchema, schema::accountColumnNames()));
    return schemaExists(*db, schemaOf(accountNo));
}

long long PgAccountStore::identity(DbConnection& registry, const std::string& accountNo) {
    auto st = registry.prepare("SELECT oid::bigint FROM pg_namespace WHERE nspname = ?");
    st->bind(1, schemaOf(accountNo));
    return st->step() ? st->columnInt(0) : 0;
}

bool PgAccountStore::create(const std::string& accountNo, bool demo) {
    auto db = openDb(location(accountNo));
    WriteTransaction tx(*db);
    if (!makeSchema(*db, schemaOf(accountNo))) return false;
    for (const std::string& sql : schema::postgresAccountTables()) db->exec(sql);
    schema::seedTemplate(*db);
    if (demo) schema::seedDemo(*db);
    tx.commit();
    prepareClientView(accountNo);
    return true;
}

void PgAccountStore::drop(const std::string& accountNo) {
    // with the companion schema the connections make for client mode
    const std::string schema = schemaOf(accountNo);
    auto db = openDb(DbLocation::postgres(conninfo_, kRegistrySchema, schema::accountColumnNames()));
    // A query another server keeps open on the set (a cursor) holds its
    // tables: the drop gives up instead of waiting for it without end.
    db->exec("SET lock_timeout = '10s'");
    try {
        db->exec("DROP SCHEMA IF EXISTS \"" + PgDb::clientSchema(schema) + "\" CASCADE; DROP SCHEMA IF EXISTS \"" +
                 schema + "\" CASCADE");
    } catch (const SqlError& e) {
        if (!e.isResourceFailure()) throw;
        throw SqlError("account set " + accountNo +
                           " is in use (a query on another server holds it); nothing was deleted: " + e.what(),
                       SqlError::Kind::Resource);
    }
}

void PgAccountStore::backup(const std::string& accountNo, const std::string& targetPath, const CopyProgress& progress) {
    auto from = openDb(location(accountNo));
    if (!schemaExists(*from, schemaOf(accountNo)))
        throw SqlError("account set " + accountNo + " has no schema in the database");
    createFile(targetPath);
    SqliteDb to(targetPath, SqliteDb::Mode::ReadWrite, true);
    schema::createAccountTables(to);
    // One snapshot for the whole copy and its check: tills go on meanwhile.
    from->exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    try {
        WriteTransaction tx(to);
        TableCopy::copy(*from, to, progress);
        tx.commit();
        TableCopy::verify(TableCopy::summarise(*from), TableCopy::summarise(to));
        from->exec("COMMIT");
    } catch (...) {
        from->exec("ROLLBACK");
        throw;
    }
}

bool PgAccountStore::restore(const std::string& accountNo, const std::string& sourcePath,
                             const CopyProgress& progress) {
    SqliteDb from(sourcePath, SqliteDb::Mode::ReadOnly);
    auto to = openDb(location(accountNo));
    WriteTransaction tx(*to);
    if (!makeSchema(*to, schemaOf(accountNo))) return false;
    for (const std::string& sql : schema::postgresAccountTables()) to->exec(sql);
    from.exec("BEGIN");
    TableCopy::copy(from, *to, progress);
    TableCopy::verify(TableCopy::summarise(from), TableCopy::summarise(*to));
    from.exec("COMMIT");
    analyzeTables(*to);
    tx.commit();
    prepareClientView(accountNo);
    return true;
}

}  // namespace server
