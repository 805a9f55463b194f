// Idle and slow clients cannot keep a new client waiting.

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

#include "ElasticPool.h"
#include "HttpJson.h"
#include "TestServer.h"

namespace {

int connectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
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
    EXPECT_EQ(client.ok("/v1/ping", {}).value("server").toString(), "shopdesk-server");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "waited behind idle connections";
    for (int fd : sockets) ::close(fd);
}

TEST(Connections, ThePoolGrowsToItsCeilingAndEndsCleanly) {
    server::ElasticPool pool(2, 5);
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    std::atomic<int> started{0};
    for (int i = 0; i < 8; ++i)
        pool.enqueue([&] {
            ++started;
            std::unique_lock lock(m);
            cv.wait(lock, [&] { return release; });
        });
    while (started < 5) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(pool.threadCount(), 5u);  // the ceiling; three jobs wait in line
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
