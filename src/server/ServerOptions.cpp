/*
 * Parses the server's settings. parseServerOptions() first reads every configuration file named by
 * --config, then walks the command line, where valued options overwrite what the files set. Both
 * paths go through set(), which converts and checks each value and throws OptionError on anything
 * it cannot use. Words that are not options are gathered as the command and its arguments. The
 * checks that tie settings together come last and are skipped for --help and --version.
 */
#include "ServerOptions.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTime>
#include <algorithm>

namespace server {

namespace {

// Options that take a value; config is among them so its file name is consumed, but readConfig()
// refuses it as a key, so a file cannot name another file.
const std::vector<std::string> kValueOptions = {"config",    "data",         "database",    "listen",
                                                "tls-cert",  "tls-key",      "backup-at",   "keep",
                                                "backup-to", "backup-every", "health-from", "memory-budget"};

bool takesValue(const std::string& name) {
    return std::find(kValueOptions.begin(), kValueOptions.end(), name) != kValueOptions.end();
}

// stoi throws when there are no digits or the value is out of range, and both cases end with used
// = 0. The whole text must be consumed, so "12x" fails with used 2 of 3, as does anything below
// least.
int number(const std::string& name, const std::string& value, int least) {
    std::size_t used = 0;
    int n = 0;
    try {
        n = std::stoi(value, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != value.size() || n < least)
        throw OptionError(name + ": \"" + value + "\" is not a whole number of at least " + std::to_string(least));
    return n;
}

// "90s", "15m", "2h" (a bare number counts minutes).
std::chrono::seconds duration(const std::string& value) {
    if (value.empty()) throw OptionError("backup-every: no interval given");
    const char unit = value.back();
    const bool hasUnit = unit == 's' || unit == 'm' || unit == 'h';
    // The unit is stripped before parsing: "90s" gives 90 s, "2h" gives 7200 s, a bare "15" gives
    // 900 s, and "0m" fails the minimum of 1.
    const int n = number("backup-every", hasUnit ? value.substr(0, value.size() - 1) : value, 1);
    return std::chrono::seconds(unit == 's' ? n : unit == 'h' ? n * 3600 : n * 60);
}

void set(ServerOptions& o, const std::string& name, const std::string& value) {
    // An empty backup-every value switches interval backups off instead of failing, and an empty
    // backup-at clears the daily time.
    if (name == "data")
        o.dataRoot = value;
    else if (name == "database")
        o.database = value;
    else if (name == "listen")
        o.listen = value;
    else if (name == "tls-cert")
        o.tlsCertificate = value;
    else if (name == "tls-key")
        o.tlsKey = value;
    else if (name == "backup-to")
        o.backupTo = value;
    else if (name == "keep")
        o.keep = number(name, value, 1);
    else if (name == "memory-budget")
        o.memoryBudgetMiB = number(name, value, 1);
    else if (name == "backup-every")
        o.backupEvery = value.empty() ? std::chrono::seconds(0) : duration(value);
    else if (name == "backup-at") {
        if (!value.empty() && !QTime::fromString(QString::fromStdString(value), QStringLiteral("HH:mm")).isValid())
            throw OptionError("backup-at: \"" + value + "\" is not a time of day as HH:MM");
        o.backupAt = value;
    } else if (name == "health-from") {
        // The list is replaced, not extended, so the command line's health-from overrides the
        // file's; empty items between commas are dropped and each address is trimmed.
        o.healthFrom.clear();
        for (const QString& a : QString::fromStdString(value).split(QLatin1Char(','), Qt::SkipEmptyParts))
            o.healthFrom.push_back(a.trimmed().toStdString());
    } else {
        throw OptionError("unknown setting: " + name);
    }
}

// Blank lines and lines starting with # are skipped, but lineNo still counts them, so errors give
// the file's own line numbers.
void readConfig(ServerOptions& o, const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw OptionError("cannot read the configuration file " + path + ": " + file.errorString().toStdString());
    int lineNo = 0;
    while (!file.atEnd()) {
        ++lineNo;
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const auto eq = line.indexOf(QLatin1Char('='));
        // eq <= 0 rejects both a missing '=' (index -1) and an empty key such as "= x".
        if (eq <= 0) throw OptionError(path + ":" + std::to_string(lineNo) + ": not a line \"key = value\"");
        const std::string name = line.left(eq).trimmed().toStdString();
        // Only value-taking option names are keys, and config itself is refused.
        if (name == "config" || !takesValue(name))
            throw OptionError(path + ":" + std::to_string(lineNo) + ": unknown setting " + name);
        set(o, name, line.mid(eq + 1).trimmed().toStdString());
    }
}

}  // namespace

ServerOptions parseServerOptions(const std::vector<std::string>& args) {
    // Every --config is read, in order, before any other argument, so a command-line value
    // overwrites the file's wherever --config stands; with two files, the later file's values win.
    ServerOptions o;
    // The file first, wherever --config stands: the command line wins.
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--config") readConfig(o, args[i + 1]);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--version")
            o.version = true;
        else if (a.rfind("--", 0) == 0 && takesValue(a.substr(2))) {
            // A valued option given as the last argument has nothing to take.
            if (i + 1 >= args.size()) throw OptionError(a + " needs a value");
            // The --config file was already read above; here its name is only skipped.
            if (a != "--config") set(o, a.substr(2), args[i + 1]);
            ++i;
        } else if (a.rfind("--", 0) == 0 && o.command.empty()) {
            throw OptionError("unknown option: " + a);
        } else {
            o.command.push_back(a);
        }
    }
    // Help and version need no data root, so they skip the checks below.
    if (o.help || o.version) return o;
    if (o.dataRoot.empty()) throw OptionError("no data root: give --data DIR or data = DIR in the configuration file");
    // A certificate without a key, or a key without a certificate, is refused.
    if (o.tlsCertificate.empty() != o.tlsKey.empty()) throw OptionError("tls-cert and tls-key go together");
    if (!o.backupAt.empty() && o.backupEvery.count() > 0)
        throw OptionError("backup-at and backup-every exclude each other");
    return o;
}

const char* serverUsage() {
    return "usage: shopdesk-server [--config FILE] --data DIR [--database postgresql://...] [--listen HOST:PORT]\n"
           "                       [--tls-cert FILE --tls-key FILE]\n"
           "                       [--backup-at HH:MM | --backup-every 30s|15m|2h] [--keep N] [--backup-to DIR]\n"
           "                       [--health-from ADDRESS,...] [--memory-budget MIB]\n"
           "       shopdesk-server --data DIR [--database postgresql://...] sql ACCOUNT \"STATEMENT\"\n"
           "       shopdesk-server --data DIR translate < statement.sql\n"
           "       shopdesk-server --data DIR [--database postgresql://...] check ACCOUNT\n"
           "       shopdesk-server --data DIR [--tls-cert FILE] fingerprint\n"
           "       shopdesk-server --data DIR --database postgresql://... migrate to-postgresql|to-sqlite ACCOUNT\n"
           "       shopdesk-server --version | --help\n"
           "\n"
           "  --config FILE      settings as lines \"key = value\" (keys as the long options: data, database,\n"
           "                     listen, tls-cert, tls-key, backup-at, backup-every, keep, backup-to,\n"
           "                     health-from, memory-budget); the command line wins over the file\n"
           "  --data DIR         the data root: account sets, the server's log (server.log), backups\n"
           "  --database URL     keep the account sets in this PostgreSQL database instead of files\n"
           "  --listen HOST:PORT where to serve (127.0.0.1:7350; 0.0.0.0:7350 for other workstations)\n"
           "  --tls-cert FILE, --tls-key FILE   serve HTTPS with this certificate chain and key (PEM); listening\n"
           "                     beyond this machine without them, the server makes its own under <data>/tls\n"
           "  fingerprint        print the SHA-256 fingerprint of the server's certificate, which a\n"
           "                     workstation shows when it first connects: trust it only when both agree\n"
           "  --backup-at HH:MM  back up every account set each day at this time (a failed round is tried\n"
           "                     again an hour later); --backup-every does it at an interval instead\n"
           "  --keep N           backups kept per account set (14); older ones are removed\n"
           "  --backup-to DIR    where backups go (DIR/<account set>/); default <data>/data/Backup\n"
           "  --health-from A,B  addresses besides loopback that may read /v1/health\n"
           "  --memory-budget N  MiB that request bodies and answers in flight may hold at once (512);\n"
           "                     past it a request waits up to 2 s, then is answered 503 (try again);\n"
           "                     callers not signed in share a quarter of it\n";
}

}  // namespace server
