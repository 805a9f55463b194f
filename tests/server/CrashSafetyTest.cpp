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

#include "accounts/AccountRegistry.h"
#include "api/ServerApi.h"

using namespace Qt::StringLiterals;

namespace {

// Builds a JSON object from a brace list of key and value pairs, so that request bodies fit on a
// few lines.
QJsonObject q(std::initializer_list<QPair<QString, QJsonValue>> args) { return QJsonObject(args); }

// Rows per batch. Round r inserts the IDs from 100000 + r * 20000 up to 100000 + r * 20000 +
// 19999, so any whole number of rounds leaves a multiple of this count.
constexpr int kRows = 20000;

// Runs only in the forked child and loops until the parent kills it. Each round is one batch call:
// kRows inserts followed by an update that adds 1 to XH of row 1.
[[noreturn]] void runBatchForever(const std::string& root) {
    server::AccountRegistry registry(root);
    server::ServerApi api(registry);
    const server::Caller crash{"crash", {}, true};  // in process, as the server itself
    // Connects the caller to account set 001, the second argument, so the calls that follow, which
    // name no account, use it.
    api.call("/v1/method", crash,
             q({{u"name"_s, u"ConnectAct"_s}, {u"args"_s, QJsonArray{u""_s, u"001"_s, u""_s, u""_s}}}));
    for (int round = 0;; ++round) {
        QJsonArray changes;
        // The IDs grow with the round, so no insert reuses an earlier round's key. Round 2, for
        // example, starts at 140000.
        for (int i = 0; i < kRows; ++i)
            changes.append(q({{u"op"_s, u"insert"_s},
                              {u"values"_s, q({{u"ID"_s, 100000 + round * kRows + i}, {u"MC"_s, u"c"_s}})}}));
        api.call("/v1/batch", crash,
                 q({{u"items"_s, QJsonArray{
                                     q({{u"kind"_s, u"apply"_s},
                                        {u"provider"_s, u"pCk"_s},
                                        {u"maxErrors"_s, 0},
                                        {u"changes"_s, changes}}),
                                     q({{u"kind"_s, u"execute"_s},
                                        {u"provider"_s, u"pTmp"_s},
                                        {u"sql"_s, u"update CK set XH = XH + 1 where ID = 1"_s}}),
                                 }}}));
    }
}

TEST(CrashSafety, KilledMidBatchKeepsWholeBatchesOnly) {
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    { server::AccountRegistry prepare(root); }  // template and demo set, before any thread exists

    // Three delays, so the kill lands at different points: possibly before any batch has begun,
    // and later inside a batch in flight.
    for (int delayMs : {30, 120, 400}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child never returns from runBatchForever, so it never reaches the checks below.
        if (child == 0) runBatchForever(root);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        // SIGKILL cannot be caught, so the child gets no chance to finish or undo the batch it is
        // writing.
        kill(child, SIGKILL);
        int status = 0;
        // Reaps the child, so no process is still writing when the data is opened again.
        waitpid(child, &status, 0);

        // A fresh registry reads the data root as a restarted server would.
        server::AccountRegistry registry(root);
        server::ServerApi api(registry);
        auto rows = api.call("/v1/open", server::Caller{"check", {}, true},
                             q({{u"account"_s, u"001"_s},
                                {u"provider"_s, u"pTmp"_s},
                                {u"sql"_s, u"select count(*) from CK where ID >= 100000"_s}}))
                        .value(u"rows"_s)
                        .toArray();
        const int stored = rows.at(0).toArray().at(0).toInt();
        // Two committed batches give 40000, and 40000 % 20000 is 0. A partly stored batch, such as
        // 47000, leaves a remainder.
        EXPECT_EQ(stored % kRows, 0) << "a batch was half stored after " << delayMs << " ms: " << stored;
        auto check = api.call(
            "/v1/open", server::Caller{"check", {}, true},
            q({{u"account"_s, u"001"_s}, {u"provider"_s, u"pTmp"_s}, {u"sql"_s, u"select XH from CK where ID = 1"_s}}));
        // The counter moves with each whole batch.
        const int batches = stored / kRows;
        const int xh = check.value(u"rows"_s).toArray().at(0).toArray().at(0).toInt();
        // Each committed batch also adds 1 to XH, so XH is at least the number of whole batches.
        // The check uses >= because XH's starting value is not fixed here.
        EXPECT_GE(xh, batches);
        // Still writable afterwards.
        api.call("/v1/execute", server::Caller{"check", {}, true},
                 q({{u"account"_s, u"001"_s},
                    {u"provider"_s, u"pTmp"_s},
                    {u"sql"_s, u"delete from CK where ID >= 100000"_s}}));
    }
}

}  // namespace

#endif  // _WIN32
