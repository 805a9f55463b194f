// The error log keeps what explains a failure and nothing a shop would not
// want written down; it stays small whatever a client does.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include "HttpJson.h"
#include "TestServer.h"
#include "api/ServerApi.h"
#include "api/ServerLimits.h"
#include "log/ErrorLog.h"

using namespace Qt::StringLiterals;

namespace {

// Literals become "?": quoted strings (including a doubled quote), numbers and #date# values,
// while provider and SQL keywords stay. Batch and change lists are reduced to counts, and a body
// that is not JSON is reduced to its length, which is 15 bytes here.
TEST(ErrorLog, OutlinesRequestsWithoutTheirValues) {
    struct Case {
        const char* body;
        const char* outline;
    };
    const Case cases[] = {
        {R"({"provider":"pKH","sql":"select * from KH where MC = 'Zhang San' and ID = 42 and RQ > #2024-01-05#"})",
         "provider=pKH sql=select * from KH where MC = ? and ID = ? and RQ > ?"},
        {R"({"provider":"pTmp","sql":"update KH set BZ = 'it''s' where X2 = 3.5"})",
         "provider=pTmp sql=update KH set BZ = ? where X2 = ?"},
        {R"({"items":[{"kind":"apply","changes":[{"values":{"MC":"secret"}}]}]})", "items=1"},
        {R"({"provider":"pHp","changes":[{"values":{"MC":"secret"}},{}]})", "provider=pHp changes=2"},
        {"not json at all", "(15 bytes)"},
    };
    for (const Case& c : cases) EXPECT_EQ(server::ErrorLog::outline(c.body), c.outline) << c.body;
    // A 507-character statement with a limit of 20 comes back 23 characters long, so no logged
    // statement grows with its input.
    EXPECT_EQ(server::ErrorLog::maskLiterals("select " + std::string(500, 'x'), 20).size(), 23u);
}

TEST(ErrorLog, RotatesBySizeAndThinsAFlood) {
    QTemporaryDir dir;
    const std::string path = dir.filePath(u"server.log"_s).toStdString();
    // Going by what the test checks: each file stays within 2000 bytes, rotation reaches .1 but
    // never .3, and at most ten lines are written per second.
    server::ErrorLog log(path, 2000, 2, 10);
    // The 5000 writes arrive within one moment, so only about ten lines are kept and the file
    // never rotates.
    for (int i = 0; i < 5000; ++i) log.write(400, "/v1/open", "no such table: X", "provider=pTmp");
    // Ten lines a second at most: the flood did not even fill one file.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"server.log.1"_s)));
    // Three seconds of ten lines each, every second with a fresh allowance, together with the
    // notice of dropped lines, pass 2000 bytes and force a rotation.
    for (int second = 0; second < 3; ++second) {
        for (int i = 0; i < 10; ++i) log.write(400, "/v1/open", "no such table: X", "provider=pTmp");
        // 1010 ms rather than 1000 ms, so each round surely falls into a new one-second window.
        std::this_thread::sleep_for(std::chrono::milliseconds(1010));
    }
    log.write(400, "/v1/open", "last", "provider=pTmp");
    QFile current(dir.filePath(u"server.log"_s));
    ASSERT_TRUE(current.open(QIODevice::ReadOnly));
    const QByteArray text = current.readAll();
    EXPECT_TRUE(text.contains("last"));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(u"server.log.1"_s)));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"server.log.3"_s)));
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
        EXPECT_LE(QFileInfo(dir.filePath(name)).size(), 2000) << name.toStdString();
    QByteArray all;
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly)) all += f.readAll();
    }
    // The notice for the first flood may have rotated into server.log.1, so every file is
    // searched.
    EXPECT_TRUE(all.contains("more failures in the last second not logged"));
}

TEST(Sessions, TheIdlestSessionGivesWayToANewOne) {
    server::ServerLimits limits;
    // Room for three sessions. When d connects, a is the session idle longest, so a is the one
    // dropped.
    limits.sessions = 3;
    TestServer server(limits);
    for (const char* id : {"a", "b", "c", "d"}) {
        HttpJson client(server.port(), id);
        client.ok("/v1/method",
                  QJsonObject{{u"name"_s, u"ConnectAct"_s}, {u"args"_s, QJsonArray{u""_s, u"001"_s, u""_s, u""_s}}});
    }
    // "a" was dropped for "d": its account set is forgotten.
    HttpJson a(server.port(), "a");
    // a's new session knows no account set, so an open that names no account is refused with 400,
    // while d keeps its set and gets 200.
    EXPECT_EQ(a.post("/v1/open", QJsonObject{{u"provider"_s, u"pTmp"_s}, {u"sql"_s, u"select 1"_s}}).status, 400);
    HttpJson d(server.port(), "d");
    EXPECT_EQ(d.post("/v1/open", QJsonObject{{u"provider"_s, u"pTmp"_s}, {u"sql"_s, u"select 1"_s}}).status, 200);
}

}  // namespace
