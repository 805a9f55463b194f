// Idle, slow, greedy or vanished clients cannot keep a new client waiting;
// requests sent ahead on one connection are answered in order.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <poll.h>

#include <QJsonDocument>
#include <string>

#include "EngineParam.h"
#include "HttpJson.h"
#include "RawHttp.h"
#include "TestServer.h"
#include "api/ServerLimits.h"
#include "http/ElasticPool.h"
#include "http/HttpFront.h"

using namespace Qt::StringLiterals;

namespace {

using namespace std::chrono_literals;

using rawhttp::closedByServer;
using rawhttp::connectTo;
using rawhttp::readAnswer;
using rawhttp::request;
using rawhttp::sendAll;
using RawAnswer = rawhttp::Answer;

template <typename Condition>
bool waitUntil(Condition done, std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// The test server has 16 workers to begin with; 100 connections that send
// nothing, or half a request, would hold every one of them for the read
// timeout (20 s) if the pool could not grow, and a burst of connections
// beyond the listen backlog would wait for the clients' retries.
TEST(Connections, ANewClientIsServedWhileIdleAndSlowClientsHoldTheirConnections) {
    TestServer server;
    std::vector<int> sockets;
    for (int i = 0; i < 100; ++i) {
        const int fd = connectTo(server.port());
        ASSERT_GE(fd, 0);
        if (i % 2) {
            const char partial[] = "POST /v1/ping HTTP/1.1\r\nHost: x\r\n";
            ASSERT_GT(::send(fd, partial, sizeof partial - 1, 0), 0);
        }
        sockets.push_back(fd);
    }
    const auto start = std::chrono::steady_clock::now();
    HttpJson client(server.port());
    EXPECT_EQ(client.ok("/v1/ping", {}).value(u"server"_s).toString(), u"shopdesk-server"_s);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "waited behind idle connections";
    for (int fd : sockets) ::close(fd);
}

// Several requests written at once, the second split across two writes:
// each gets its answer, in the order sent, on the same connection.
TEST(Connections, RequestsSentAheadAreAnsweredInOrder) {
    TestServer server;
    const int fd = connectTo(server.port());
    ASSERT_GE(fd, 0);
    const std::string second = request("/v1/noSuchCall", "{}");
    ASSERT_TRUE(sendAll(fd, request("/v1/ping", "{}") + second.substr(0, 20)));
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(sendAll(fd, second.substr(20) + request("/v1/ping", "") + request("/v1/ping", "not json")));
    std::string pending;
    const int expected[] = {200, 404, 200, 400};
    for (int status : expected) {
        const RawAnswer a = readAnswer(fd, pending);
        EXPECT_EQ(a.status, status) << a.body;
        if (status == 200) {
            EXPECT_NE(a.body.find("shopdesk-server"), std::string::npos) << a.body;
        }
    }
    // The connection is still good for more, until a request sent ahead is
    // refused unread: it gets its answer and the connection ends.
    ASSERT_TRUE(sendAll(fd, request("/v1/ping", "{}")));
    EXPECT_EQ(readAnswer(fd, pending).status, 200);
    ASSERT_TRUE(sendAll(fd, request("/v1/ping", "{}") + request("/v1/ping", "xx", "Content-Encoding: gzip\r\n") +
                                request("/v1/ping", "{}")));
    EXPECT_EQ(readAnswer(fd, pending).status, 200);
    EXPECT_EQ(readAnswer(fd, pending).status, 415);
    EXPECT_TRUE(closedByServer(fd, 5s));
    ::close(fd);
}

// A request must arrive whole within its time, however steadily its bytes trickle in.
TEST(Connections, ARequestThatDoesNotArriveInTimeIsRefused) {
    server::HttpOptions http;
    http.requestSeconds = 1;
    TestServer server(server::ServerLimits(), http);
    const std::string trickles[] = {
        "POST /v1/ping HTTP/1.1\r\nHost: x\r\nX-Session: slow\r\nX-Padding: " + std::string(200, 'p'),
        request("/v1/ping", "{" + std::string(300, ' ') + "}"),
    };
    for (const std::string& bytes : trickles) {
        const int fd = connectTo(server.port());
        ASSERT_GE(fd, 0);
        std::string pending;
        RawAnswer a;
        for (std::size_t i = 0; i + 1 < bytes.size() && a.status == 0; ++i) {
            if (!sendAll(fd, bytes.substr(i, 1))) break;
            a = readAnswer(fd, pending, 20ms);  // a byte every 20 ms: far less than any read timeout
        }
        if (a.status == 0) a = readAnswer(fd, pending, 5s);
        EXPECT_EQ(a.status, 408) << a.body;
        EXPECT_TRUE(closedByServer(fd, 5s));
        ::close(fd);
    }
}

// Each client address holds a bounded number of connections: its idle
// connections give way to a new one, and once all of them are busy sending
// a new one is refused. Other addresses are served all the while.
TEST(Connections, ConnectionsPerAddressAreCapped) {
    server::HttpOptions http;
    http.connectionsPerAddress = 8;
    TestServer server(server::ServerLimits(), http);

    std::vector<int> idle;
    for (int i = 0; i < 8; ++i) idle.push_back(connectTo(server.port(), "127.0.0.3"));
    std::this_thread::sleep_for(100ms);
    const int newcomer = connectTo(server.port(), "127.0.0.3");
    std::string pending;
    ASSERT_TRUE(sendAll(newcomer, request("/v1/ping", "{}")));
    EXPECT_EQ(readAnswer(newcomer, pending).status, 200);
    EXPECT_TRUE(closedByServer(idle.front(), 5s)) << "the idlest connection of that address gives way";

    std::vector<int> sending;
    for (int i = 0; i < 8; ++i) {
        sending.push_back(connectTo(server.port(), "127.0.0.4"));
        ASSERT_TRUE(sendAll(sending.back(), "POST /v1/ping HTTP/1.1\r\n"));
    }
    std::this_thread::sleep_for(100ms);
    const int refused = connectTo(server.port(), "127.0.0.4");
    std::string refusal;
    const RawAnswer a = readAnswer(refused, refusal);
    EXPECT_EQ(a.status, 503);
    EXPECT_NE(a.body.find("unavailable"), std::string::npos) << a.body;

    HttpJson other(server.port());
    EXPECT_EQ(other.ok("/v1/ping", {}).value(u"server"_s).toString(), u"shopdesk-server"_s);
    for (int fd : idle) ::close(fd);
    for (int fd : sending) ::close(fd);
    ::close(newcomer);
    ::close(refused);
}

// A statement whose client hangs up stops at once instead of running on to
// the time limit. While it holds the only worker, a further request finds
// the waiting line full and is answered 503 at once instead of queueing.
class HangUpOnEngines : public ::testing::TestWithParam<jetsql::Engine> {};
INSTANTIATE_TEST_SUITE_P(Engines, HangUpOnEngines, bothEngines(), engineParamName);

TEST_P(HangUpOnEngines, AStatementStopsWhenItsClientHangsUpAndTheWaitingLineIsBounded) {
    server::ServerLimits limits;
    limits.statementTime = std::chrono::seconds(90);
    server::HttpOptions http;
    http.threads = 1;
    http.maxThreads = 1;
    http.maxWaiting = 0;
    std::unique_ptr<PgTestSchema> onPostgres;
    TestServer server(limits, http);
    SERVE_ON_ENGINE(GetParam(), server, onPostgres);
    HttpJson client(server.port(), "hangs-up");

    const std::string body =
        QJsonDocument(QJsonObject{{u"provider"_s, u"pTmp"_s},
                                  {u"account"_s, u"001"_s},
                                  {u"sql"_s, u"select count(*) from HP a, HP b, HP c, HP d, HP e, HP f"_s}})
            .toJson(QJsonDocument::Compact)
            .toStdString();
    std::string open = request("/v1/open", body, "X-Token: " + client.token() + "\r\nX-Call: 1\r\n");
    open.replace(open.find("X-Session: raw"), 14, "X-Session: hangs-up");
    // The worker that answered the sign-in may not be free yet: a 503 then is the bounded line at work.
    int fd = -1;
    for (int attempt = 0; attempt < 50 && server.front().requestsRunning() == 0; ++attempt) {
        if (fd >= 0) ::close(fd);
        fd = connectTo(server.port());
        ASSERT_TRUE(sendAll(fd, open));
        waitUntil([&] { return server.front().requestsRunning() == 1; }, 200ms);
    }
    ASSERT_EQ(server.front().requestsRunning(), 1u);
    std::this_thread::sleep_for(1s);
    ASSERT_EQ(server.front().requestsRunning(), 1u) << "the statement should run for long";

    const int waiting = connectTo(server.port());
    ASSERT_TRUE(sendAll(waiting, request("/v1/ping", "{}")));
    std::string pending;
    const RawAnswer busy = readAnswer(waiting, pending, 5s);
    EXPECT_EQ(busy.status, 503);
    EXPECT_NE(busy.body.find("unavailable"), std::string::npos) << busy.body;
    ::close(waiting);

    ::close(fd);
    EXPECT_TRUE(waitUntil([&] { return server.front().requestsRunning() == 0; }, 10s))
        << "the statement ran on after its client hung up";
    // The worker is free once it has closed the hung-up connection, a moment
    // after the statement stopped; until then the bounded line answers 503.
    EXPECT_TRUE(waitUntil([&] { return client.post("/v1/ping", {}).status == 200; }, 10s))
        << "the worker never came back";
}

TEST(Connections, ThePoolGrowsToItsCeilingAndEndsCleanly) {
    server::ElasticPool pool(2, 5, 3);
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    std::atomic<int> started{0};
    auto job = [&] {
        ++started;
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return release; });
    };
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(pool.enqueue(job)) << i;
    while (started < 5) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(pool.threadCount(), 5u);  // the ceiling; three jobs wait in line
    EXPECT_FALSE(pool.enqueue(job)) << "the waiting line is full";
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    while (started < 8) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    pool.shutdown();
    EXPECT_EQ(pool.threadCount(), 0u);
}

}  // namespace
