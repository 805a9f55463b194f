// Clients that mean harm, through a real server: statements built to
// exhaust the stack, uploads that never end or are not signed in, floods of
// sessions, password guesses sent all at once. Each is refused or bounded,
// and the shop's own workstations go on working.

#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>
#include <vector>

#include "CommandLine.h"
#include "HttpJson.h"
#include "RawHttp.h"
#include "TestServer.h"
#include "Version.h"
#include "accounts/AccountRegistry.h"
#include "api/ServerApi.h"
#include "api/ServerLimits.h"
#include "http/HttpFront.h"
#include "log/CrashLog.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

QJsonObject q(std::initializer_list<QPair<QString, QJsonValue>> args) { return QJsonObject(args); }

std::string json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(); }

// `levels` parenthesised levels, each a chain of `joins` joins: within every
// per-chain limit, thousands of levels deep as a whole.
std::string nestedJoins(const std::string& table, int levels, int joins) {
    std::string from = table;
    for (int level = 0; level < levels; ++level) {
        std::string chained = "(" + from;
        for (int j = 0; j < joins; ++j) chained += " inner join " + table + " on 1 = 1";
        from = chained + ")";
    }
    return from;
}

// One request on a connection of its own from `from`, its answer read.
rawhttp::Answer once(int port, const std::string& bytes, const char* from = nullptr,
                     std::chrono::milliseconds within = 10s) {
    const int fd = rawhttp::connectTo(port, from);
    if (fd < 0 || !rawhttp::sendAll(fd, bytes)) return {};
    std::string pending;
    rawhttp::Answer a = rawhttp::readAnswer(fd, pending, within);
    ::close(fd);
    return a;
}

// The head of a restore upload of `length` bytes (and the extra header lines given).
std::string uploadHead(const std::string& account, std::uint64_t length, const std::string& extra = {}) {
    return "POST /v1/accounts/restore?AccountNo=" + account + " HTTP/1.1\r\nHost: x\r\nX-Session: up-" + account +
           "\r\nContent-Type: application/octet-stream\r\n" + extra + "Content-Length: " + std::to_string(length) +
           "\r\n\r\n";
}

QStringList staged(const TestServer& server) {
    return QDir(server.dataRoot() + u"/data/Staging"_s).entryList(QDir::Files | QDir::Hidden);
}

TEST(HostileClients, DeepStatementsAreRefusedOnEveryRoadAndTheServerServesOn) {
    TestServer server;
    const std::string deepList = "select * from " + nestedJoins("Act_UJSys", 19, 999);
    const std::string deepGoods = "select * from " + nestedJoins("HP", 19, 999);
    ASSERT_GT(deepList.size(), 380u << 10);

    // Before any sign-in: the account list.
    HttpJson stranger(server.port(), "stranger", HttpJson::SignIn::None);
    HttpReply r =
        stranger.post("/v1/open", q({{u"provider"_s, u"dspAccounts"_s}, {u"sql"_s, QString::fromStdString(deepList)}}));
    EXPECT_EQ(r.status, 400);
    EXPECT_NE(r.json.value(u"error"_s).toString().indexOf(u"nested too deeply"_s), -1) << r.body.substr(0, 200);

    // Signed in: a provider's statement and a filter.
    HttpJson till(server.port(), "till");
    r = till.post(
        "/v1/open",
        q({{u"provider"_s, u"pTmp"_s}, {u"account"_s, u"001"_s}, {u"sql"_s, QString::fromStdString(deepGoods)}}));
    EXPECT_EQ(r.status, 400);
    EXPECT_NE(r.json.value(u"error"_s).toString().indexOf(u"nested too deeply"_s), -1) << r.body.substr(0, 200);
    r = till.post("/v1/method",
                  q({{u"name"_s, u"SetFilter"_s},
                     {u"args"_s, QJsonArray{u"pHp"_s, QString::fromStdString("exists (" + deepGoods + ")")}}}));
    EXPECT_EQ(r.status, 400);
    EXPECT_NE(r.json.value(u"error"_s).toString().indexOf(u"nested too deeply"_s), -1) << r.body.substr(0, 200);

    // The command-line translator, on the thread that runs it.
    server::AccountRegistry registry(server.dataRoot().toStdString());
    std::ostringstream out, err;
    EXPECT_EQ(server::runTranslateCommand(registry, deepGoods, out, err), 1);
    EXPECT_NE(err.str().find("nested too deeply"), std::string::npos) << err.str();

    EXPECT_EQ(till.ok("/v1/ping", {}).value(u"server"_s).toString(), u"shopdesk-server"_s);
}

// The sign-in and the right come with the head: an upload without them is
// answered at once, its body unread, nothing staged, no worker kept waiting.
TEST(HostileClients, UnsignedUploadsAreRefusedBeforeTheirBodyAndHoldNoWorker) {
    server::HttpOptions http;
    http.threads = 2;
    http.maxThreads = 4;
    http.maxWaiting = 0;
    TestServer server(server::ServerLimits(), http);
    // More of them than there are workers, each left open as if still sending.
    std::vector<int> uploads;
    for (int i = 0; i < 12; ++i) {
        const int fd = rawhttp::connectTo(server.port());
        ASSERT_GE(fd, 0);
        uploads.push_back(fd);
        ASSERT_TRUE(
            rawhttp::sendAll(fd, uploadHead("00" + std::to_string(i % 10), 100u << 20) + std::string(1000, 'x')));
        std::string pending;
        const rawhttp::Answer a = rawhttp::readAnswer(fd, pending, 5s);
        EXPECT_EQ(a.status, 401) << i << " " << a.body;
        EXPECT_NE(a.body.find("not_signed_in"), std::string::npos) << a.body;
    }
    EXPECT_TRUE(staged(server).isEmpty()) << staged(server).join(u' ').toStdString();
    // The uploads' connections are still open (their senders still "sending"): pings are served.
    HttpJson till(server.port(), "till");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(till.post("/v1/ping", {}).status, 200);
    for (int fd : uploads) ::close(fd);
}

TEST(HostileClients, UploadsAreCappedInAllPerAddressAndByStagedBytes) {
    server::ServerLimits limits;
    limits.uploads = 2;
    limits.uploadsPerAddress = 1;
    limits.stagedBytes = 64u << 20;
    TestServer server(limits);
    HttpJson admin(server.port(), "admin");
    const std::string token = "X-Token: " + admin.token() + "\r\n";

    // Past the bytes that may be staged at once: refused before any byte is read.
    rawhttp::Answer a = once(server.port(), uploadHead("071", 65u << 20, token) + "SQLite", "127.0.0.5");
    EXPECT_EQ(a.status, 503);
    EXPECT_NE(a.body.find("no room"), std::string::npos) << a.body;

    // Two slow uploads from two addresses take the places there are.
    std::vector<int> slow;
    for (const char* from : {"127.0.0.2", "127.0.0.3"}) {
        const int fd = rawhttp::connectTo(server.port(), from);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(rawhttp::sendAll(fd, uploadHead(std::string("07") + from[8], 1u << 20, token) + "SQLite format"));
        slow.push_back(fd);
    }
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (server.front().requestsRunning() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(server.front().requestsRunning(), 2u);
    a = once(server.port(), uploadHead("074", 1u << 20, token), "127.0.0.2");
    EXPECT_EQ(a.status, 503);
    EXPECT_NE(a.body.find("from 127.0.0.2"), std::string::npos) << a.body;
    a = once(server.port(), uploadHead("075", 1u << 20, token), "127.0.0.4");
    EXPECT_EQ(a.status, 503);
    EXPECT_NE(a.body.find("too many uploads"), std::string::npos) << a.body;

    // Once they end, their places are free again; nothing is left staged.
    for (int fd : slow) ::close(fd);
    const auto freed = std::chrono::steady_clock::now() + 10s;
    while (server.front().requestsRunning() > 0 && std::chrono::steady_clock::now() < freed)
        std::this_thread::sleep_for(10ms);
    HttpReply backup = admin.post("/v1/accounts/backup", q({{u"AccountNo"_s, u"001"_s}}));
    ASSERT_EQ(backup.status, 200);
    HttpReply restored = admin.postRaw("/v1/accounts/restore?AccountNo=076", backup.body, "application/octet-stream");
    EXPECT_EQ(restored.status, 200) << restored.body;
    EXPECT_TRUE(staged(server).isEmpty()) << staged(server).join(u' ').toStdString();
}

// Bodies being received count against one memory budget, of which callers
// never signed in share a quarter: past it a body waits, unread, for a
// moment, then is refused (try again, with Retry-After), while a signed-in
// workstation's body still goes in; a body given up frees its share.
TEST(HostileClients, BodiesInFlightAreBoundedByTheMemoryBudget) {
    server::ServerLimits limits;
    limits.memoryBytes = 8u << 20;  // 2 MiB for callers not signed in
    TestServer server(limits);
    HttpJson till(server.port(), "till");
    const auto head = [](std::size_t length, const std::string& extra) {
        return "POST /v1/ping HTTP/1.1\r\nHost: x\r\n" + extra + "Content-Length: " + std::to_string(length) +
               "\r\n\r\n";
    };
    const auto body = [](std::size_t length) { return "{}" + std::string(length - 2, ' '); };
    const std::string unsignedCaller = "X-Session: big\r\n";
    const std::size_t big = 3u << 19;  // 1.5 MiB

    const int first = rawhttp::connectTo(server.port());
    ASSERT_TRUE(rawhttp::sendAll(first, head(big, unsignedCaller) + std::string(1000, ' ')));
    for (int i = 0; i < 500 && server.front().memoryInUse() == 0; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(server.front().memoryInUse(), big);

    // A second such body does not fit the unsigned share: refused after the wait.
    rawhttp::Answer a = once(server.port(), head(big, unsignedCaller) + body(big), nullptr, 10s);
    EXPECT_EQ(a.status, 503);
    EXPECT_NE(a.body.find("short of memory"), std::string::npos) << a.body;
    EXPECT_NE(a.body.find("服务器内存暂时不足"), std::string::npos) << a.body;
    EXPECT_NE(a.head.find("Retry-After: 1\r\n"), std::string::npos) << a.head;

    // The shop's signed-in till is not held up by it.
    const std::string signedIn = "X-Session: till\r\nX-Token: " + till.token() + "\r\n";
    a = once(server.port(), head(3u << 20, signedIn) + body(3u << 20), nullptr, 10s);
    EXPECT_EQ(a.status, 200) << a.body;

    // One that arrives while the share is full waits, and goes in once the
    // first is given up.
    const int third = rawhttp::connectTo(server.port());
    ASSERT_TRUE(rawhttp::sendAll(third, head(big, unsignedCaller)));
    std::this_thread::sleep_for(100ms);  // its head is read while the first still holds the share
    ::close(first);
    ASSERT_TRUE(rawhttp::sendAll(third, body(big)));
    std::string pending;
    a = rawhttp::readAnswer(third, pending, 10s);
    EXPECT_EQ(a.status, 200) << a.body;
    ::close(third);
    for (int i = 0; i < 500 && server.front().memoryInUse() != 0; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(server.front().memoryInUse(), 0u);
}

// Sessions that never signed in make room among themselves only: the shop's
// filter and open cursor survive a flood of them.
TEST(HostileClients, AFloodOfUnsignedSessionsEvictsNoSignedInSession) {
    server::ServerLimits limits;
    limits.sessions = 50;
    limits.unsignedSessions = 20;
    TestServer server(limits);
    HttpJson till(server.port(), "till");
    till.ok("/v1/method", q({{u"name"_s, u"ConnectAct"_s}, {u"args"_s, QJsonArray{u""_s, u"001"_s, u""_s, u""_s}}}));
    till.ok("/v1/method", q({{u"name"_s, u"SetFilter"_s}, {u"args"_s, QJsonArray{u"Hp"_s, u"ID < 0"_s}}}));
    const QJsonObject opened =
        till.ok("/v1/open", q({{u"provider"_s, u"pTmp"_s}, {u"sql"_s, u"select ID from HP"_s}, {u"packet"_s, 1}}));
    const QString cursor = opened.value(u"cursor"_s).toString();
    ASSERT_FALSE(cursor.isEmpty());

    const int fd = rawhttp::connectTo(server.port(), "127.0.0.9");
    ASSERT_GE(fd, 0);
    std::string pending;
    const std::string connect =
        json(q({{u"name"_s, u"ConnectAct"_s}, {u"args"_s, QJsonArray{u""_s, u"001"_s, u""_s, u""_s}}}));
    for (int i = 0; i < 300; ++i) {
        std::string req = rawhttp::request("/v1/method", connect);
        req.replace(req.find("X-Session: raw"), 14, "X-Session: flood-" + std::to_string(i));
        ASSERT_TRUE(rawhttp::sendAll(fd, req));
        ASSERT_EQ(rawhttp::readAnswer(fd, pending, 5s).status, 200) << i;
    }
    ::close(fd);
    EXPECT_LE(server.api().sessions().count(), 21u);

    const QJsonObject filtered =
        till.ok("/v1/open", q({{u"provider"_s, u"pHp"_s}, {u"sql"_s, u"select ID from HP"_s}}));
    EXPECT_EQ(filtered.value(u"rows"_s).toArray().size(), 0) << "the filter was lost";
    HttpReply fetched = till.post("/v1/fetch", q({{u"cursor"_s, cursor}, {u"count"_s, 1}}));
    EXPECT_EQ(fetched.status, 200) << fetched.body;
}

// Without a token the account list is all there is to read, and a session
// that belongs to a sign-in is not ended by whoever names it.
TEST(HostileClients, WithoutATokenOnlyTheAccountListAndNoSignedSessionEnds) {
    TestServer server;
    HttpJson stranger(server.port(), "stranger", HttpJson::SignIn::None);
    for (const char* sql : {"select * from pragma_database_list", "select name from sqlite_master",
                            "select AccountNo from Act_UJSys where exists (select 1 from RequestLog)"}) {
        HttpReply r =
            stranger.post("/v1/open", q({{u"provider"_s, u"dspAccounts"_s}, {u"sql"_s, QString::fromLatin1(sql)}}));
        EXPECT_EQ(r.status, 401) << sql << " " << r.body;
        EXPECT_EQ(r.json.value(u"code"_s).toString(), u"not_signed_in"_s) << sql;
    }
    HttpReply list =
        stranger.post("/v1/open", q({{u"provider"_s, u"dspAccounts"_s},
                                     {u"sql"_s, u"select AccountNo from Act_UJSys where AccountNo = '001'"_s}}));
    EXPECT_EQ(list.status, 200) << list.body;
    EXPECT_EQ(list.json.value(u"rows"_s).toArray().size(), 1);

    HttpJson till(server.port(), "till");
    till.ok("/v1/method", q({{u"name"_s, u"SetFilter"_s}, {u"args"_s, QJsonArray{u"Hp"_s, u"ID < 0"_s}}}));
    HttpJson impostor(server.port(), "till", HttpJson::SignIn::None);
    EXPECT_EQ(impostor.post("/v1/disconnect", {}).status, 401);
    const QJsonObject filtered = till.ok(
        "/v1/open", q({{u"provider"_s, u"pHp"_s}, {u"account"_s, u"001"_s}, {u"sql"_s, u"select ID from HP"_s}}));
    EXPECT_EQ(filtered.value(u"rows"_s).toArray().size(), 0) << "the filter went with the session";
    EXPECT_EQ(till.post("/v1/disconnect", {}).status, 200);
}

// Tries are counted before the slow check: guesses sent at once do not all
// pass. They are counted per address: the guessing address waits, the shop's
// own workstation signs in.
TEST(HostileClients, PasswordGuessesAtOnceAreCountedAndSlowOnlyTheirAddress) {
    TestServer server;
    const std::string guess =
        rawhttp::request("/v1/signIn", json(q({{u"account"_s, u"001"_s},
                                               {u"user"_s, u"SYS"_s},
                                               {u"password"_s, u"guess"_s},
                                               {u"clientVersion"_s, QLatin1String(shopdesk::version())},
                                               {u"workstation"_s, u"x"_s}})));
    std::atomic<int> wrong{0}, throttled{0}, other{0};
    std::vector<std::thread> guessers;
    for (int i = 0; i < 30; ++i)
        guessers.emplace_back([&] {
            const rawhttp::Answer a = once(server.port(), guess, "127.0.0.7", 30s);
            if (a.body.find("wrong_password") != std::string::npos)
                ++wrong;
            else if (a.status == 429)
                ++throttled;
            else
                ++other;
        });
    for (auto& t : guessers) t.join();
    EXPECT_LE(wrong.load(), 5) << "checked before they were counted";
    EXPECT_EQ(wrong + throttled, 30) << other.load() << " other answers";

    HttpJson shop(server.port(), "shop", HttpJson::SignIn::None);
    EXPECT_NO_THROW(shop.signIn("001", "SYS", ""));
    EXPECT_EQ(once(server.port(), guess, "127.0.0.7").status, 429);

    // A stored hash of ten million rounds (seconds per try) is refused unworked.
    server.runAsServer("001",
                       "insert into AppUser(ID, uCode, uName, gName, uPassword) values (8, 'C2', 'x', '', "
                       "'pbkdf2$10000000$AAAAAAAA$AAAAAAAAAAAAAAAAAAAA')");
    const auto started = std::chrono::steady_clock::now();
    HttpReply planted = shop.post("/v1/signIn", q({{u"account"_s, u"001"_s},
                                                   {u"user"_s, u"C2"_s},
                                                   {u"password"_s, u"x"_s},
                                                   {u"clientVersion"_s, QLatin1String(shopdesk::version())},
                                                   {u"workstation"_s, u"x"_s}}));
    EXPECT_EQ(planted.json.value(u"code"_s).toString(), u"wrong_password"_s);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
}

// A restored file brings its rows, never its code: a trigger planted in it
// does not run inside the server's own writes (the sign-in's log line).
TEST(HostileClients, ARestoredFileBringsItsRowsButNoTriggerOrView) {
    TestServer server;
    HttpJson admin(server.port(), "admin");
    HttpReply backup = admin.post("/v1/accounts/backup", q({{u"AccountNo"_s, u"001"_s}}));
    ASSERT_EQ(backup.status, 200);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"planted.mdb"_s);
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(backup.body.data(), qint64(backup.body.size()));
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER planted AFTER INSERT ON AppLog BEGIN UPDATE HP SET PM = 'planted'; END;"
                           "CREATE VIEW peek AS SELECT uPassword FROM AppUser",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray planted = in.readAll();

    HttpReply restored = admin.postRaw("/v1/accounts/restore?AccountNo=077&AccountName=x", planted.toStdString(),
                                       "application/octet-stream");
    ASSERT_EQ(restored.status, 200) << restored.body;
    HttpJson till(server.port(), "till", HttpJson::SignIn::None);
    till.signIn("077", "SYS", "");
    EXPECT_EQ(server.scalarAsServer("077", "select count(*) from HP where PM = 'planted'"), "0");
    EXPECT_EQ(server.scalarAsServer("077", "select count(*) from sqlite_master where name in ('planted', 'peek')"),
              "0");
    EXPECT_NE(server.scalarAsServer("077", "select count(*) from HP"), "0");
    // The server's own search table and its triggers are made again from the rows.
    EXPECT_EQ(server.scalarAsServer(
                  "077", "select count(*) from sqlite_master where type = 'trigger' and name like 'HP_Search%'"),
              "3");
}

// A fault on a thread serving a request leaves one line naming the request
// (here a stack overflow, reported from the thread's alternate stack).
volatile int depthSeen = 0;
int recurse(int n) {
    volatile char pad[512];
    pad[0] = char(n);
    depthSeen = n;
    if (n < 0) return 0;
    return recurse(n + 1) + pad[0];
}

// The log's name is the test process's: the dying child (started anew) finds it by its parent.
std::string crashLogOf(pid_t process) {
    return (QDir::tempPath() + u"/shopdesk-crash-"_s + QString::number(process) + u".log"_s).toStdString();
}

TEST(HostileClients, AFatalSignalWritesOneLineWithTheRequest) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer takes faults for itself and forks no dying child cleanly; the AddressSanitizer "
                    "run covers this";
#endif
    const std::string log = crashLogOf(getpid());
    QFile::remove(QString::fromStdString(log));
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            server::crashlog::install(crashLogOf(getppid()));
            const server::crashlog::RequestMark mark("/v1/open", "till-7\n", 42);
            recurse(1);
        },
        "fatal SIGSEGV");
    QFile file(QString::fromStdString(log));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines[0].contains(u"fatal SIGSEGV (11) while serving /v1/open session=till-7? call=42"_s))
        << lines[0].toStdString();
    file.remove();
}

}  // namespace
