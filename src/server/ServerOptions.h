#pragma once
// The server program's settings: from its configuration file (--config FILE,
// lines "key = value" with the long options' names) and its command line,
// which wins over the file.

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace server {

// A setting the program cannot use; the message names it.
class OptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ServerOptions {
    std::string dataRoot;
    std::string database;
    std::string listen = "127.0.0.1:7350";
    std::string tlsCertificate;
    std::string tlsKey;
    // Backups of every account set: daily at backupAt ("HH:MM"), or every
    // backupEvery; none when neither is set.
    std::string backupAt;
    std::chrono::seconds backupEvery{0};
    int keep = 14;                        // backups kept per account set
    std::string backupTo;                 // empty: <data>/data/Backup
    std::vector<std::string> healthFrom;  // addresses besides loopback that may read /v1/health
    int memoryBudgetMiB = 512;            // memory for request bodies and answers in flight at once
    std::vector<std::string> command;     // a tool (sql, translate, migrate) and its arguments
    bool help = false;
    bool version = false;

    bool backupsScheduled() const { return !backupAt.empty() || backupEvery.count() > 0; }
};

// Throws OptionError naming what is wrong (an unreadable file, an unknown key,
// a value that does not parse, a setting without its partner).
ServerOptions parseServerOptions(const std::vector<std::string>& args);
const char* serverUsage();

}  // namespace server
