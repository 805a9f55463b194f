#pragma once
// The server's command-line tools: run one statement, show a translation.

#include <iosfwd>
#include <string>

namespace server {

class ServerApi;
class AccountRegistry;

// Runs one Jet statement on an account set through the same calls a client
// makes; prints rows as tab-separated lines (column names first) or the
// number of rows affected. Returns the exit status.
int runSqlCommand(ServerApi& api, const std::string& account, const std::string& statement, std::ostream& out,
                  std::ostream& err);

// Prints the statement the engine runs for a Jet statement.
int runTranslateCommand(AccountRegistry& registry, const std::string& statement, std::ostream& out, std::ostream& err);

}  // namespace server
