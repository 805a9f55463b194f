// libFuzzer target: any request reaching the HTTP front (path, session and
// token headers, JSON body) gets an answer with a status; no crash, no hang,
// and no data without a valid sign-in. Built only by scripts/fuzz.sh.
//
// Input: "path\nsession\ntoken\nbody". A token "@" stands for a live sign-in
// of SYS on account set 001, so the signed-in calls are reached too.

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Version.h"
#include "accounts/AccountRegistry.h"
#include "api/ServerApi.h"
#include "http/JsonRequest.h"

namespace {

struct World {
    QTemporaryDir dir;
    std::unique_ptr<server::AccountRegistry> registry;
    std::unique_ptr<server::ServerApi> api;
    std::string token;

    World() {
        registry = std::make_unique<server::AccountRegistry>(dir.path().toStdString());
        api = std::make_unique<server::ServerApi>(*registry);
        const server::JsonReply r = server::handleJsonRequest(
            *api, "/v1/signIn", server::Caller{"fuzz-setup", {}, false},
            std::string(
                R"({"account": "001", "user": "SYS", "password": "", "workstation": "fuzz", "clientVersion": ")") +
                shopdesk::version() + "\"}",
            1u << 20);
        token = r.body.value(QStringLiteral("token")).toString().toStdString();
        if (token.empty()) std::abort();
    }
};

World& world() {
    static int argc = 1;
    static char name[] = "request_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static World w;
    return w;
}

std::string nextLine(std::string& rest) {
    const auto nl = rest.find('\n');
    std::string line = rest.substr(0, nl);
    rest = nl == std::string::npos ? std::string() : rest.substr(nl + 1);
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& w = world();
    std::string rest(reinterpret_cast<const char*>(data), size);
    std::string path = nextLine(rest);
    const std::string session = nextLine(rest);
    std::string token = nextLine(rest);
    if (token == "@") token = w.token;
    // Account-set management would change the world every later input runs in.
    if (path.rfind("/v1/accounts/", 0) == 0 || path == "/v1/signOut" || path == "/v1/changePassword") path = "/v1/ping";
    const server::JsonReply r =
        server::handleJsonRequest(*w.api, path, server::Caller{session, token, false}, rest, 1u << 20);
    if (r.status < 200 || r.status > 599) std::abort();
    if (r.status != 200 && !r.body.contains(QStringLiteral("code"))) std::abort();
    // Without the live token nothing of an account set may be read.
    // (Provider names are matched without regard to case, as the server does.)
    std::string lowered = rest;
    for (char& c : lowered) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (token != w.token && r.status == 200 && r.body.contains(QStringLiteral("rows")) && path == "/v1/open" &&
        !rest.empty() && lowered.find("dspaccounts") == std::string::npos)
        std::abort();
    return 0;
}
