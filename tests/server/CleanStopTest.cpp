// A server told to stop while clients write ends cleanly: exit status 0,
// every acknowledged write kept, the databases checkpointed.

#include <gtest/gtest.h>

#ifndef _WIN32  // a server process to signal needs fork()
#include <signal.h>
#include <sys/wait.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

#include "ChildServer.h"
#include "HttpJson.h"
#include "RawHttp.h"
#include "accounts/AccountRegistry.h"
#include "api/ServerApi.h"

using namespace Qt::StringLiterals;

namespace {

// Builds a JSON object from key/value pairs, so each request body below can be written as a brace
// list.
QJsonObject q(std::initializer_list<QPair<QString, QJsonValue>> args) { return QJsonObject(args); }

TEST(CleanStop, SignalsEndTheServerWithExitZeroAndCheckpointedDatabases) {
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    { server::AccountRegistry prepare(root); }

    // Both rounds share one root directory, so the second signal stops a server that reopens the
    // databases the first round left.
    for (int signal : {SIGTERM, SIGINT}) {
        ChildServer server(root, ChildServer::StopBy::Signal, 8);
        const int port = server.port();
        ASSERT_GT(port, 0);

        // Counts only the inserts answered 200. The check at the end uses it as a lower bound on
        // the rows stored.
        std::atomic<int> acknowledged{0};
        std::atomic<bool> stop{false};
        std::thread writer([&] {
            HttpJson client(port, "writer");
            for (int i = 0; !stop; ++i) {
                try {
                    auto r = client.post(
                        "/v1/execute",
                        q({{u"provider"_s, u"pTmp"_s},
                           {u"account"_s, u"001"_s},
                           {u"sql"_s, u"insert into CK(ID, MC) values (%1, 'w')"_s.arg(100000 * signal + i)}}));
                    if (r.status == 200) ++acknowledged;
                } catch (const std::exception&) {
                    // A failed request means the connection broke, so the writer leaves. It does
                    // not retry against a server that is stopping.
                    return;  // the server has gone
                }
            }
        });
        while (acknowledged < 20) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Repeated signals while the stop runs reach whichever thread they reach.
        for (int i = 0; i < 20; ++i) {
            // Twenty signals, each about 300 µs apart, so several arrive while the stop is already
            // under way.
            server.signal(signal);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        int status = 0;
        EXPECT_TRUE(server.waitForExit(std::chrono::seconds(30), status)) << "the server did not stop";
        // The writer is told to stop only after the exit, so it keeps sending for the whole
        // shutdown. By then it may already have returned through the exception path.
        stop = true;
        writer.join();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        // The write-ahead file next to the database must be gone after the exit.
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"data/001/ZrData.mdb-wal"_s))) << "not checkpointed";

        // Opens the account files in this process after the child has exited, so the count sees
        // exactly what the server left on disk.
        server::AccountRegistry registry(root);
        server::ServerApi api(registry);
        auto rows = api.call("/v1/open", server::Caller{"check", {}, true},
                             q({{u"account"_s, u"001"_s},
                                {u"provider"_s, u"pTmp"_s},
                                {u"sql"_s, u"select count(*) from CK where ID >= %1 and ID < %2"_s.arg(100000 * signal)
                                               .arg(100000 * (signal + 1))}}));
        // At least, not exactly: an insert can commit while its answer is lost to the stop. Fewer
        // rows than acknowledgements would mean an answered write was dropped.
        EXPECT_GE(rows.value(u"rows"_s).toArray().at(0).toArray().at(0).toInt(), acknowledged.load());
    }
}

// Whatever the clients do (an upload that trickles, a client that reads no
// answer), a signalled server ends within 10 s; and every request that
// committed before the stop was answered.
TEST(CleanStop, EndsWithinTenSecondsAndAnswersWhatCommitted) {
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    { server::AccountRegistry prepare(root); }
    ChildServer server(root, ChildServer::StopBy::Signal, 8);
    const int port = server.port();
    ASSERT_GT(port, 0);
    HttpJson admin(port, "admin");
    const std::string token = "X-Token: " + admin.token() + "\r\n";

    const int upload = rawhttp::connectTo(port);
    // Announces a 10485760-byte (10 MiB) body but sends only 15 bytes of it. The server is left
    // waiting for an upload that never finishes.
    ASSERT_TRUE(rawhttp::sendAll(upload,
                                 "POST /v1/accounts/restore?AccountNo=050 HTTP/1.1\r\nHost: x\r\n"
                                 "X-Session: up\r\n" +
                                     token + "Content-Length: 10485760\r\n\r\nSQLite format 3"));
    const int deaf = rawhttp::connectTo(port);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(rawhttp::sendAll(deaf, rawhttp::request("/v1/accounts/backup", R"({"AccountNo":"001"})", token)));
    // A download read a byte at a time, slowly: always some progress, never an end.
    const int slow = rawhttp::connectTo(port);
    int tiny = 1;
    // Asks for a one-byte receive buffer, so the server's send on this socket advances only as the
    // reader below drains it.
    setsockopt(slow, SOL_SOCKET, SO_RCVBUF, &tiny, sizeof tiny);
    ASSERT_TRUE(rawhttp::sendAll(slow, rawhttp::request("/v1/accounts/backup", R"({"AccountNo":"001"})", token)));
    std::atomic<bool> sipped{false};
    // Reads one byte every 300 ms until told to stop or the connection ends.
    std::thread sipping([slow, &sipped] {
        char byte;
        while (!sipped && ::recv(slow, &byte, 1, 0) > 0) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });

    constexpr int kWriters = 6;
    // Each writer appends only to its own vector, so no lock is needed. The shared running count
    // is atomic.
    std::vector<std::vector<int>> acknowledged(kWriters);
    std::atomic<int> total{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            HttpJson client(port, "writer-" + std::to_string(w));
            for (int i = 0; i < 100000; ++i) {
                // IDs are 500000 + w * 100000 + i. For example, writer 2 at i = 7 sends 700007.
                // The highest possible ID, 1099999, stays inside the counted range [500000,
                // 1500000).
                const int id = 500000 + w * 100000 + i;
                try {
                    auto r = client.post("/v1/execute",
                                         q({{u"provider"_s, u"pTmp"_s},
                                            {u"account"_s, u"001"_s},
                                            {u"sql"_s, u"insert into CK(ID, MC) values (%1, 'w')"_s.arg(id)}}));
                    // A refusal ends this writer without counting, so total holds only answered
                    // inserts.
                    if (r.status != 200) return;
                    acknowledged[std::size_t(w)].push_back(id);
                    ++total;
                } catch (const std::exception&) {
                    return;  // the server has gone
                }
            }
        });
    while (total < 60) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The clock starts before the signal, so the 10 s limit covers delivery as well as shutdown.
    const auto signalled = std::chrono::steady_clock::now();
    server.signal(SIGTERM);
    int status = 0;
    EXPECT_TRUE(server.waitForExit(std::chrono::seconds(10), status)) << "the server did not stop within 10 s";
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(10));
    for (auto& t : writers) t.join();
    sipped = true;
    ::shutdown(slow, SHUT_RDWR);
    sipping.join();
    ::close(slow);
    ::close(upload);
    ::close(deaf);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

    server::AccountRegistry registry(root);
    server::ServerApi api(registry);
    auto rows = api.call("/v1/open", server::Caller{"check", {}, true},
                         q({{u"account"_s, u"001"_s},
                            {u"provider"_s, u"pTmp"_s},
                            {u"sql"_s, u"select count(*) from CK where ID >= 500000 and ID < 1500000"_s}}));
    // Equal, not at least: every row stored in the range must have reached its writer as a 200 and
    // been counted.
    EXPECT_EQ(rows.value(u"rows"_s).toArray().at(0).toArray().at(0).toInt(), total.load())
        << "rows stored whose answer never came";
}

}  // namespace

#endif  // _WIN32
