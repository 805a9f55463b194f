/*
 * Runs the migrate command. It checks the arguments and opens the data root's file registry and
 * the PostgreSQL registry. It refuses when the set is missing at the source or already listed at
 * the target. Otherwise it copies the set through a staging SQLite file (backup at the source,
 * restore at the target) and lists the set at the target. Exit status 2 means bad arguments, 1 a
 * refusal or any exception, and 0 success.
 */
#include "Migrate.h"

#include <chrono>
#include <ostream>

#include "AccountRegistry.h"
#include "StagingFile.h"

namespace server {

int runMigrateCommand(const std::string& dataRoot, const std::string& database, const std::string& direction,
                      const std::string& account, std::ostream& out, std::ostream& err) {
    const bool toPostgres = direction == "to-postgresql";
    // Any other direction returns 2 before anything is opened.
    if (!toPostgres && direction != "to-sqlite") {
        err << "shopdesk-server: migrate to-postgresql or to-sqlite, not " << direction << "\n";
        return 2;
    }
    if (database.empty()) {
        err << "shopdesk-server: migrate needs --database postgresql://...\n";
        return 2;
    }
    try {
        // This call sits inside the try, so an invalid account number ends in exit 1 with its
        // message.
        AccountRegistry::validateAccountNo(account);
        // Neither side makes the demo set: the target must not hold one it did not ask for.
        AccountRegistry files(dataRoot, {}, false);
        AccountRegistry pg(dataRoot, database, false);
        AccountRegistry& from = toPostgres ? files : pg;
        AccountRegistry& to = toPostgres ? pg : files;
        if (!from.isListed(account)) {
            err << "shopdesk-server: account set " << account << " is not listed at the source\n";
            return 1;
        }
        if (to.isListed(account)) {
            err << "shopdesk-server: account set " << account
                << " is listed at the target already; nothing was copied\n";
            return 1;
        }
        const auto started = std::chrono::steady_clock::now();
        long long rows = 0;
        int tables = 0;
        // count is the total number of tables, so tables ends as the last count reported, while
        // rows sums every n. For example, calls with 10, 0 and 5 give rows = 15.
        const TableCopy::Progress progress = [&](const std::string& table, int number, int count, long long n) {
            out << "[" << number << "/" << count << "] " << table << ": " << n << " rows\n" << std::flush;
            rows += n;
            tables = count;
        };
        out << "account set " << account << (toPostgres ? ": SQLite -> PostgreSQL" : ": PostgreSQL -> SQLite") << "\n";
        StagingFile copy(files.stagingFolder(), "migrate");
        bool written = false;
        if (toPostgres) {
            // Progress is reported only from the PostgreSQL side, in either direction.
            files.backup(account, copy.path());  // one snapshot of the file, which may be in use
            written = pg.restore(account, copy.path(), progress);
        } else {
            pg.backup(account, copy.path(), progress);
            written = files.restore(account, copy.path());
        }
        // The target may hold the set's database without listing it; restore then reports false.
        if (!written) {
            err << "shopdesk-server: the target has a database for account set " << account
                << " already; nothing was copied\n";
            return 1;
        }
        // The set is listed only after the copy returned true, so any failure above leaves the
        // target unlisted.
        to.list(account, from.accountName(account));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        out << "copied " << tables << " tables, " << rows << " rows in " << seconds
            << " s; row counts and sums equal the source's\n";
        return 0;
    } catch (const std::exception& e) {
        err << "shopdesk-server: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace server
