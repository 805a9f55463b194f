/*
 * Keeps generated demo years on disk so that a test can copy an earlier result over its database
 * instead of generating again. generateCached builds a key from a generator edition string, every
 * Scale field and the target's schema. If a database file and a counts file for that key both
 * exist, it copies the cached database over the target with the backup API and returns the stored
 * counts. Otherwise it generates into the target, copies the result to a part file, renames that
 * into place and writes the counts beside it.
 */
#include "DemoDataCache.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace demodata {

namespace {

using Db = std::unique_ptr<sqlite3, int (*)(sqlite3*)>;

// On failure it closes any handle the engine allocated and throws the engine's message with the
// path.
Db open(const std::string& path, int flags) {
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(path.c_str(), &raw, flags, nullptr) != SQLITE_OK) {
        std::string msg = raw ? sqlite3_errmsg(raw) : "cannot open";
        sqlite3_close(raw);
        throw std::runtime_error(msg + ": " + path);
    }
    // Waits up to ten seconds on a locked database instead of failing at once.
    sqlite3_busy_timeout(raw, 10000);
    return Db(raw, sqlite3_close);
}

// FNV-1a: the same key on every run and every build.
void mix(std::uint64_t& h, const std::string& s) {
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ULL;
    h = (h ^ 0xff) * 1099511628211ULL;
}

// Changed whenever the generator writes other rows for the same scale, so
// that no cached year of an older generator is taken for a new one.
constexpr const char* kGeneratorEdition = "stock leaves at cost; balances kept";

// The name and SQL of each schema object, in name order, go into the hash, so a target with
// another schema or another scale gets another cache file; the result is 16 hex digits.
std::string cacheKey(sqlite3* db, const Scale& s) {
    std::uint64_t h = 14695981039346656037ULL;
    mix(h, kGeneratorEdition);
    for (std::int64_t v :
         {std::int64_t{s.year}, std::int64_t{s.goods}, std::int64_t{s.categories}, std::int64_t{s.vendors},
          std::int64_t{s.customers}, std::int64_t{s.members}, std::int64_t{s.warehouses}, std::int64_t{s.staff},
          s.ledgerRows, s.retailLines, std::int64_t{s.linesPerBill}, std::int64_t{s.draftPercent},
          std::int64_t{s.moneyBills}, std::int64_t{s.transfers}, static_cast<std::int64_t>(s.seed)})
        mix(h, std::to_string(v));
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "select name, coalesce(sql, '') from sqlite_master order by name", -1, &st, nullptr) !=
        SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < 2; ++c) mix(h, reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
    sqlite3_finalize(st);
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

// Copies all pages in one step and retries every 50 ms while busy or locked; any result other than
// done throws after the backup is finished.
void copyDatabase(sqlite3* from, sqlite3* to) {
    sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
    if (!b) throw std::runtime_error(sqlite3_errmsg(to));
    int rc;
    while ((rc = sqlite3_backup_step(b, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) sqlite3_sleep(50);
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) throw std::runtime_error(std::string("copy of the demo data failed: ") + sqlite3_errstr(rc));
}

std::filesystem::path cacheFolder() {
    // A non-empty environment variable overrides the folder under the system temp directory.
    if (const char* dir = std::getenv("SHOPDESK_DEMO_CACHE"); dir && *dir) return dir;
    return std::filesystem::temp_directory_path() / "shopdesk-demo-cache";
}

}  // namespace

Counts generateCached(const std::string& databasePath, const Scale& scale) {
    std::string key;
    {
        // Scoped so the read-only handle is closed before the target is written.
        Db target = open(databasePath, SQLITE_OPEN_READONLY);
        key = cacheKey(target.get(), scale);
    }
    const std::filesystem::path folder = cacheFolder();
    const std::filesystem::path file = folder / ("demo-" + key + ".mdb");
    const std::filesystem::path countsFile = folder / ("demo-" + key + ".counts");

    Counts c;
    // Both files must exist and all seven counts must parse, otherwise generation runs.
    if (std::ifstream in(countsFile); in && std::filesystem::exists(file)) {
        in >> c.goods >> c.bills >> c.billLines >> c.ledgerRows >> c.retailLines >> c.firstGoodsId >>
            c.firstWarehouseId;
        if (in) {
            Db cached = open(file.string(), SQLITE_OPEN_READONLY);
            Db target = open(databasePath, SQLITE_OPEN_READWRITE);
            copyDatabase(cached.get(), target.get());
            return c;
        }
    }

    c = generate(databasePath, scale);
    std::filesystem::create_directories(folder);
    // The copy goes to a part file that is renamed only when complete, so the lookup never finds a
    // half-written file under the final name.
    const std::filesystem::path part = folder / ("demo-" + key + ".part");
    std::filesystem::remove(part);
    {
        Db target = open(databasePath, SQLITE_OPEN_READONLY);
        Db copy = open(part.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        copyDatabase(target.get(), copy.get());
        // Uses a rollback journal so the cached database stays a single file.
        sqlite3_exec(copy.get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    }
    std::filesystem::rename(part, file);
    // The counts are written last; because the lookup needs both files, an entry is used only once
    // this write is done.
    std::ofstream(countsFile) << c.goods << ' ' << c.bills << ' ' << c.billLines << ' ' << c.ledgerRows << ' '
                              << c.retailLines << ' ' << c.firstGoodsId << ' ' << c.firstWarehouseId << '\n';
    return c;
}

}  // namespace demodata
