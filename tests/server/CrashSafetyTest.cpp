// A server killed in the middle of a batch loses that batch and nothing else.

#include <gtest/gtest.h>

#ifndef _WIN32  // killing a child process mid-write needs fork()
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QJsonArray>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include "AccountRegistry.h"
#include "ServerApi.h"

namespace {

QJsonObject q(std::initializer_list<QPair<QString, QJsonValue>> args) { return QJsonObject(args); }

constexpr int kRows = 20000;

[[noreturn]] void runBatchForever(const std::string& root) {
    server::AccountRegistry registry(root);
    server::ServerApi api(registry);
    const server::Caller crash{"crash", {}, true};  // in process, as the server itself
    api.call("/v1/method", crash, q({{"name", "ConnectAct"}, {"args", QJsonArray{"", "001", "", ""}}}));
    for (int round = 0;; ++round) {
        QJsonArray changes;
        for (int i = 0; i < kRows; ++i)
            changes.append(q({{"op", "insert"}, {"values", q({{"ID", 100000 + round * kRows + i}, {"MC", "c"}})}}));
        api.call("/v1/batch", crash, q({{"items", QJsonArray{
            q({{"kind", "apply"}, {"provider", "pCk"}, {"maxErrors", 0}, {"changes", changes}}),
            q({{"kind", "execute"}, {"provider", "pTmp"}, {"sql", "update CK set XH = XH + 1 where ID = 1"}}),
        }}}));
    }
}

TEST(CrashSafety, KilledMidBatchKeepsWholeBatchesOnly) {
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    { server::AccountRegistry prepare(root); }  // template and demo set, before any thread exists

    for (int delayMs : {30, 120, 400}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) runBatchForever(root);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);

        server::AccountRegistry registry(root);
        server::ServerApi api(registry);
        auto rows = api.call("/v1/open", server::Caller{"check", {}, true}, q({{"account", "001"}, {"provider", "pTmp"},
                                                     {"sql", "select count(*) from CK where ID >= 100000"}}))
                        .value("rows").toArray();
        const int stored = rows.at(0).toArray().at(0).toInt();
        EXPECT_EQ(stored % kRows, 0) << "a batch was half stored after " << delayMs << " ms: " << stored;
        auto check = api.call("/v1/open", server::Caller{"check", {}, true}, q({{"account", "001"}, {"provider", "pTmp"},
                                                      {"sql", "select XH from CK where ID = 1"}}));
        // The counter moves with each whole batch.
        const int batches = stored / kRows;
        const int xh = check.value("rows").toArray().at(0).toArray().at(0).toInt();
        EXPECT_GE(xh, batches);
        // Still writable afterwards.
        api.call("/v1/execute", server::Caller{"check", {}, true}, q({{"account", "001"}, {"provider", "pTmp"}, {"sql", "delete from CK where ID >= 100000"}}));
    }
}

}  // namespace

#endif  // _WIN32
