// shopdesk-server [--config FILE] --data DIR [--database postgresql://...] [--listen HOST:PORT] [--tls-cert FILE
// --tls-key FILE]
//                 [--backup-at HH:MM | --backup-every N(s|m|h)] [--keep N] [--backup-to DIR] [--health-from
//                 ADDRESS,...]
//                 [--memory-budget MIB]
// shopdesk-server --data DIR [--database postgresql://...] sql ACCOUNT "STATEMENT"
// shopdesk-server --data DIR translate   (statement on standard input)
// shopdesk-server --data DIR [--database postgresql://...] check ACCOUNT
// shopdesk-server --data DIR [--tls-cert FILE] fingerprint
// shopdesk-server --data DIR --database postgresql://... migrate to-postgresql|to-sqlite ACCOUNT
// shopdesk-server --version | --help

#include <malloc.h>
#include <pthread.h>
#include <signal.h>

#include <QCoreApplication>
#include <QDir>
#include <QScopeGuard>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "ServerOptions.h"
#include "SystemdNotify.h"
#include "Version.h"
#include "accounts/AccountRegistry.h"
#include "accounts/AccountSet.h"
#include "accounts/BackupSchedule.h"
#include "accounts/Migrate.h"
#include "accounts/ServerStatus.h"
#include "api/AccountChecks.h"
#include "api/ServerApi.h"
#include "api/ServerLimits.h"
#include "http/HttpFront.h"
#include "http/ListenGuard.h"
#include "http/StopSignals.h"
#include "jetsql/Translator.h"
#include "log/ErrorLog.h"
#include "log/ServerNotes.h"

namespace {

int usage() {
    std::fputs(server::serverUsage(), stderr);
    return 2;
}

int serve(server::AccountRegistry& registry, server::ServerApi& api, const server::ServerOptions& o) {
    server::HttpOptions options;
    const auto colon = o.listen.rfind(':');
    if (colon == std::string::npos) return usage();
    options.host = o.listen.substr(0, colon);
    options.port = std::stoi(o.listen.substr(colon + 1));
    options.logPath = registry.dataRoot() + "/server.log";
    std::string tlsCert = o.tlsCertificate, tlsKey = o.tlsKey;
    std::string certificateNote;  // workstations show the fingerprint at first contact: the log keeps it to compare
    if (!server::isLoopback(options.host)) {
        // Beyond this machine passwords cross the network: encrypted, and
        // nobody with rights signs in without one.
        const auto users = server::usersWithoutPassword(registry);
        if (!users.empty()) {
            std::fprintf(stderr,
                         "shopdesk-server: not listening on %s: users with rights have no password "
                         "(set them, or listen on 127.0.0.1):\n",
                         options.host.c_str());
            for (const auto& u : users) std::fprintf(stderr, "  %s\n", u.c_str());
            return 1;
        }
        api.requirePasswords(true);
        if (tlsCert.empty()) {
            const server::ServerCertificate own = server::ownCertificate(registry.dataRoot(), options.host);
            tlsCert = own.certificatePath;
            tlsKey = own.keyPath;
            std::printf("shopdesk-server: %s certificate %s, fingerprint (SHA-256) %s\n",
                        own.made ? "made the" : "using its", tlsCert.c_str(), own.fingerprint.c_str());
            certificateNote = "; certificate fingerprint (SHA-256) " + own.fingerprint;
        }
    }
    options.tlsCertificate = tlsCert;
    options.tlsKey = tlsKey;
    options.healthFrom = o.healthFrom;
    options.status = std::make_shared<server::ServerStatus>();
    server::HttpFront front(api, options);
    server::setServerNotes([&front](const std::string& text) { front.log().note(text); });
    const auto quiet = qScopeGuard([] { server::setServerNotes({}); });
    const int port = front.bind();
    const std::string where =
        std::string(tlsCert.empty() ? "http" : "https") + "://" + options.host + ":" + std::to_string(port);
    std::unique_ptr<server::BackupSchedule> backups;
    std::string backupPlan = "no scheduled backups";
    if (o.backupsScheduled()) {
        server::BackupSchedule::Plan plan;
        plan.at = o.backupAt;
        plan.every = o.backupEvery;
        plan.keep = o.keep;
        plan.folder = o.backupTo.empty() ? registry.dataRoot() + "/data/Backup" : o.backupTo;
        backupPlan = "backups " +
                     (plan.at.empty() ? "every " + std::to_string(plan.every.count()) + " s" : "daily at " + plan.at) +
                     " to " + plan.folder + ", keeping " + std::to_string(plan.keep);
        backups = std::make_unique<server::BackupSchedule>(registry, front.log(), options.status, plan);
    }
    front.log().note(std::string("start: shopdesk-server ") + shopdesk::version() + " serving " +
                     (registry.onPostgres() ? "account sets in PostgreSQL" : registry.dataRoot()) + " on " + where +
                     certificateNote + "; " + backupPlan);
    std::printf("shopdesk-server: serving %s on %s (Ctrl+C stops it)\n",
                registry.onPostgres() ? "account sets in PostgreSQL" : registry.dataRoot().c_str(), where.c_str());
    std::fflush(stdout);
    // From here on a stop signal waits for the thread that takes it: one sent
    // the moment READY is heard stops the server cleanly, not by default.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    server::notifySystemd("READY=1\nSTATUS=serving on " + where);
    // The signals are blocked before the schedule's thread starts, so that
    // only the waiting thread takes them.
    server::serveUntilSignalled(front, [&] {
        if (backups) backups->start();
    });
    server::notifySystemd("STOPPING=1");
    if (backups) backups->stop();
    front.log().note("stop: shopdesk-server " + std::string(shopdesk::version()) + " stopped after " +
                     std::to_string(options.status->uptime().count()) + " s");
    return 0;  // the account sets' databases are closed (and checkpointed) on the way out
}

}  // namespace

int main(int argc, char** argv) {
    // Memory returns to the system after a burst: large buffers (answers,
    // bodies) are mapped apart and unmapped when freed, and hundreds of
    // workers share a few heaps rather than keeping one each.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    mallopt(M_ARENA_MAX, 8);
    QCoreApplication app(argc, argv);
    server::ServerOptions o;
    try {
        o = server::parseServerOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const server::OptionError& e) {
        std::fprintf(stderr, "shopdesk-server: %s\n", e.what());
        return usage();
    }
    if (o.help) return std::fputs(server::serverUsage(), stdout), 0;
    if (o.version) return std::printf("shopdesk-server %s\n", shopdesk::version()), 0;
    const std::vector<std::string>& rest = o.command;

    if (!rest.empty() && rest[0] == "migrate") {
        if (rest.size() != 3) return usage();
        return server::runMigrateCommand(o.dataRoot, o.database, rest[1], rest[2], std::cout, std::cerr);
    }
    if (!rest.empty() && rest[0] == "fingerprint") {
        if (rest.size() != 1) return usage();
        return server::runFingerprintCommand(o.dataRoot, o.tlsCertificate, std::cout, std::cerr);
    }
    try {
        server::AccountRegistry registry(o.dataRoot, o.database);
        server::ServerLimits limits;
        limits.memoryBytes = std::uint64_t(o.memoryBudgetMiB) << 20;
        server::ServerApi api(registry, limits);

        if (!rest.empty() && rest[0] == "sql") {
            if (rest.size() != 3) return usage();
            return server::runSqlCommand(api, rest[1], rest[2], std::cout, std::cerr);
        }
        if (!rest.empty() && rest[0] == "check") {
            if (rest.size() != 2) return usage();
            return server::runCheckCommand(registry, rest[1], std::cout, std::cerr);
        }
        if (!rest.empty() && rest[0] == "translate") {
            if (rest.size() != 1) return usage();
            std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
            return server::runTranslateCommand(registry, text, std::cout, std::cerr);
        }
        if (!rest.empty()) return usage();
        return serve(registry, api, o);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "shopdesk-server: %s\n", e.what());
        return 1;
    }
}
