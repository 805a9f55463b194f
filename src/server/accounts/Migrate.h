#pragma once
// shopdesk-server migrate: an account set moved between the data root's
// SQLite files and a PostgreSQL database, table by table with progress, and
// checked by row counts and per-column sums against the source.

#include <iosfwd>
#include <string>

namespace server {

// `direction`: "to-postgresql" or "to-sqlite". The source is read in one
// snapshot (it may be in use meanwhile); the set is listed at the target
// under its name at the source. An account set that exists at the target is
// left alone. Returns the exit status.
int runMigrateCommand(const std::string& dataRoot, const std::string& database, const std::string& direction,
                      const std::string& account, std::ostream& out, std::ostream& err);

}  // namespace server
