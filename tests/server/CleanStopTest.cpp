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

#include "AccountRegistry.h"
#include "ChildServer.h"
#include "HttpJson.h"
#include "ServerApi.h"

using namespace Qt::StringLiterals;

namespace {

QJsonObject q(std::initializer_list<QPair<QString, QJsonValue>> args) { return QJsonObject(args); }

TEST(CleanStop, SignalsEndTheServerWithExitZeroAndCheckpointedDatabases) {
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    { server::AccountRegistry prepare(root); }

    for (int signal : {SIGTERM, SIGINT}) {
        ChildServer server(root, ChildServer::StopBy::Signal, 8);
        const int port = server.port();
        ASSERT_GT(port, 0);

        std::atomic<int> acknowledged{0};
        std::atomic<bool> stop{false};
        std::thread writer([&] {
            HttpJson client(port, "writer");
            for (int i = 0; !stop; ++i) {
                try {
                    auto r = client.post("/v1/execute", q({{u"provider"_s, u"pTmp"_s}, {u"account"_s, u"001"_s},
                        {u"sql"_s, u"insert into CK(ID, MC) values (%1, 'w')"_s.arg(100000 * signal + i)}}));
                    if (r.status == 200) ++acknowledged;
                } catch (const std::exception&) {
                    return;  // the server has gone
                }
            }
        });
        while (acknowledged < 20) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Repeated signals while the stop runs reach whichever thread they reach.
        for (int i = 0; i < 20; ++i) {
            server.signal(signal);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        int status = 0;
        EXPECT_TRUE(server.waitForExit(std::chrono::seconds(30), status)) << "the server did not stop";
        stop = true;
        writer.join();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"data/001/ZrData.mdb-wal"_s))) << "not checkpointed";

        server::AccountRegistry registry(root);
        server::ServerApi api(registry);
        auto rows = api.call("/v1/open", server::Caller{"check", {}, true}, q({{u"account"_s, u"001"_s}, {u"provider"_s, u"pTmp"_s},
            {u"sql"_s, u"select count(*) from CK where ID >= %1 and ID < %2"_s.arg(100000 * signal).arg(100000 * (signal + 1))}}));
        EXPECT_GE(rows.value(u"rows"_s).toArray().at(0).toArray().at(0).toInt(), acknowledged.load());
    }
}

}  // namespace

#endif  // _WIN32
