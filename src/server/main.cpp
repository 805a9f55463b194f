// shopdesk-server --data DIR [--database postgresql://...] [--listen HOST:PORT] [--tls-cert FILE --tls-key FILE]
// shopdesk-server --data DIR [--database postgresql://...] sql ACCOUNT "STATEMENT"
// shopdesk-server --data DIR translate   (statement on standard input)
// shopdesk-server --data DIR --database postgresql://... migrate to-postgresql|to-sqlite ACCOUNT

#include <malloc.h>

#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "AccountRegistry.h"
#include "AccountSet.h"
#include "CommandLine.h"
#include "HttpFront.h"
#include "ListenGuard.h"
#include "Migrate.h"
#include "ServerApi.h"
#include "StopSignals.h"
#include "jetsql/Translator.h"

namespace {

int usage() {
    std::fputs("usage: shopdesk-server --data DIR [--database postgresql://...] [--listen HOST:PORT]\n"
               "                       [--tls-cert FILE --tls-key FILE]\n"
               "       shopdesk-server --data DIR [--database postgresql://...] sql ACCOUNT \"STATEMENT\"\n"
               "       shopdesk-server --data DIR translate < statement.sql\n"
               "       shopdesk-server --data DIR --database postgresql://... migrate to-postgresql|to-sqlite ACCOUNT\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Memory returns to the system after a burst: large buffers (answers,
    // bodies) are mapped apart and unmapped when freed, and hundreds of
    // workers share a few heaps rather than keeping one each.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    mallopt(M_ARENA_MAX, 8);
    QCoreApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string dataRoot, database, listen = "127.0.0.1:7350", tlsCert, tlsKey;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--data" && i + 1 < args.size()) dataRoot = args[++i];
        else if (args[i] == "--database" && i + 1 < args.size()) database = args[++i];
        else if (args[i] == "--listen" && i + 1 < args.size()) listen = args[++i];
        else if (args[i] == "--tls-cert" && i + 1 < args.size()) tlsCert = args[++i];
        else if (args[i] == "--tls-key" && i + 1 < args.size()) tlsKey = args[++i];
        else if (args[i] == "--help" || args[i] == "-h") return usage(), 0;
        else rest.push_back(args[i]);
    }
    if (dataRoot.empty() || tlsCert.empty() != tlsKey.empty()) return usage();

    if (!rest.empty() && rest[0] == "migrate") {
        if (rest.size() != 3) return usage();
        return server::runMigrateCommand(dataRoot, database, rest[1], rest[2], std::cout, std::cerr);
    }
    try {
        server::AccountRegistry registry(dataRoot, database);
        server::ServerApi api(registry);

        if (!rest.empty() && rest[0] == "sql") {
            if (rest.size() != 3) return usage();
            return server::runSqlCommand(api, rest[1], rest[2], std::cout, std::cerr);
        }
        if (!rest.empty() && rest[0] == "translate") {
            if (rest.size() != 1) return usage();
            std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
            return server::runTranslateCommand(registry, text, std::cout, std::cerr);
        }
        if (!rest.empty()) return usage();

        server::HttpOptions options;
        const auto colon = listen.rfind(':');
        if (colon == std::string::npos) return usage();
        options.host = listen.substr(0, colon);
        options.port = std::stoi(listen.substr(colon + 1));
        options.logPath = registry.dataRoot() + "/server.log";
        if (!server::isLoopback(options.host)) {
            // Beyond this machine passwords cross the network: encrypted, and
            // nobody with rights signs in without one.
            const auto users = server::usersWithoutPassword(registry);
            if (!users.empty()) {
                std::fprintf(stderr, "shopdesk-server: not listening on %s: users with rights have no password "
                                     "(set them, or listen on 127.0.0.1):\n", options.host.c_str());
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
            }
        }
        options.tlsCertificate = tlsCert;
        options.tlsKey = tlsKey;
        server::HttpFront front(api, options);
        const int port = front.bind();
        std::printf("shopdesk-server: serving %s on %s://%s:%d (Ctrl+C stops it)\n",
                    registry.onPostgres() ? "account sets in PostgreSQL" : registry.dataRoot().c_str(),
                    tlsCert.empty() ? "http" : "https", options.host.c_str(), port);
        std::fflush(stdout);
        server::serveUntilSignalled(front);
        return 0;  // the account sets' databases are closed (and checkpointed) on the way out
    } catch (const std::exception& e) {
        std::fprintf(stderr, "shopdesk-server: %s\n", e.what());
        return 1;
    }
}
