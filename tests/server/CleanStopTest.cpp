// A server told to stop while clients write ends cleanly: exit status 0,
// every acknowledged write kept, the databases checkpointed.

#include <gtest/gtest.h>

#ifndef _WIN32  // a server process to signal needs fork()
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <thread>

#include "AccountRegistry.h"
#include "HttpFront.h"
#include "HttpJson.h"
#include "ServerApi.h"
#include "StopSignals.h"

namespace {

QJsonObject q(std::initializer_list<QPair<QString, QJsonValue>> args) { return QJsonObject(args); }

[[noreturn]] void serveInChild(const std::string& root, int portPipe) {
    int rc = 1;
    {
        server::AccountRegistry registry(root);
        server::ServerApi api(registry);
        server::HttpOptions options;
        options.port = 0;
        options.threads = 8;
        server::HttpFront front(api, options);
        const int port = front.bind();
        if (write(portPipe, &port, sizeof port) != sizeof port) _exit(3);
        server::serveUntilSignalled(front);
        rc = 0;
    }
    _exit(rc);
}

TEST(CleanStop, SignalsEndTheServerWithExitZeroAndCheckpointedDatabases) {
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    { server::AccountRegistry prepare(root); }

    for (int signal : {SIGTERM, SIGINT}) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) serveInChild(root, fds[1]);
        int port = 0;
        ASSERT_EQ(read(fds[0], &port, sizeof port), ssize_t(sizeof port));
        close(fds[0]);
        close(fds[1]);

        std::atomic<int> acknowledged{0};
        std::atomic<bool> stop{false};
        std::thread writer([&] {
            HttpJson client(port, "writer");
            for (int i = 0; !stop; ++i) {
                try {
                    auto r = client.post("/v1/execute", q({{"provider", "pTmp"}, {"account", "001"},
                        {"sql", QString("insert into CK(ID, MC) values (%1, 'w')").arg(100000 * signal + i)}}));
                    if (r.status == 200) ++acknowledged;
                } catch (const std::exception&) {
                    return;  // the server has gone
                }
            }
        });
        while (acknowledged < 20) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Repeated signals while the stop runs reach whichever thread they reach.
        for (int i = 0; i < 20; ++i) {
            kill(child, signal);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                ADD_FAILURE() << "the server did not stop";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        stop = true;
        writer.join();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("data/001/ZrData.mdb-wal"))) << "not checkpointed";

        server::AccountRegistry registry(root);
        server::ServerApi api(registry);
        auto rows = api.call("/v1/open", "check", q({{"account", "001"}, {"provider", "pTmp"},
            {"sql", QString("select count(*) from CK where ID >= %1 and ID < %2").arg(100000 * signal).arg(100000 * (signal + 1))}}));
        EXPECT_GE(rows.value("rows").toArray().at(0).toArray().at(0).toInt(), acknowledged.load());
    }
}

}  // namespace

#endif  // _WIN32
