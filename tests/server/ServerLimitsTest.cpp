// No request may hold the server for long, fill its memory or use up its
// connections: limits end it with an answer that names the limit.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <chrono>
#include <vector>

#include "EngineParam.h"
#include "HttpJson.h"
#include "ServerLimits.h"
#include "TestServer.h"

namespace {

QJsonObject q(std::initializer_list<QPair<QString, QJsonValue>> args) { return QJsonObject(args); }

// Several billion rows: runs for minutes unless stopped.
const char* kEndless = "select count(*) from HP a, HP b, HP c, HP d, HP e, HP f";

class LimitsOnEngines : public ::testing::TestWithParam<jetsql::Engine> {};
INSTANTIATE_TEST_SUITE_P(Engines, LimitsOnEngines, bothEngines(), engineParamName);

TEST_P(LimitsOnEngines, ALongStatementIsStoppedAndTheAnswerSaysSo) {
    server::ServerLimits limits;
    limits.statementTime = std::chrono::milliseconds(300);
    std::unique_ptr<PgTestSchema> onPostgres;
    TestServer server(limits);
    SERVE_ON_ENGINE(GetParam(), server, onPostgres);
    HttpJson client(server.port());
    struct Case { const char* path; QJsonObject body; };
    const Case cases[] = {
        {"/v1/open", q({{"provider", "pTmp"}, {"account", "001"}, {"sql", kEndless}})},
        {"/v1/execute", q({{"provider", "pTmp"}, {"account", "001"},
                           {"sql", QString("update CK set XH = (%1)").arg(kEndless)}})},
        {"/v1/batch", q({{"account", "001"}, {"items", QJsonArray{q({{"kind", "execute"}, {"provider", "pTmp"},
                           {"sql", QString("update CK set XH = (%1)").arg(kEndless)}})}}})},
    };
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        HttpReply r = client.post(c.path, c.body);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << c.path;
        EXPECT_EQ(r.status, 413) << c.path << " " << r.body;
        EXPECT_EQ(r.json.value("limit").toString(), "time") << c.path;
        EXPECT_NE(r.json.value("error").toString().indexOf("longer than"), -1) << r.body;
    }
    auto xh = client.ok("/v1/open", q({{"provider", "pTmp"}, {"account", "001"}, {"sql", "select count(*) from CK where XH > 1000"}}));
    EXPECT_EQ(xh.value("rows").toArray().at(0).toArray().at(0).toInt(), 0) << "a stopped write changed rows";
}

TEST_P(LimitsOnEngines, AnAnswerTooLargeComesInPacketsWhateverWasAsked) {
    server::ServerLimits limits;
    limits.answerBytes = 3000;
    std::unique_ptr<PgTestSchema> onPostgres;
    TestServer server(limits);
    SERVE_ON_ENGINE(GetParam(), server, onPostgres);
    HttpJson client(server.port());
    const QJsonObject all = q({{"provider", "pTmp"}, {"account", "001"}, {"sql", "select * from HP order by ID"}});
    const int total = client.ok("/v1/open", q({{"provider", "pTmp"}, {"account", "001"}, {"sql", "select count(*) from HP"}}))
                          .value("rows").toArray().at(0).toArray().at(0).toInt();
    auto first = client.ok("/v1/open", all);
    EXPECT_FALSE(first.value("eof").toBool());
    EXPECT_EQ(first.value("limit").toString(), "bytes");
    int rows = int(first.value("rows").toArray().size());
    EXPECT_GE(rows, 1);
    EXPECT_LT(rows, total);
    for (int packets = 0; packets < 1000; ++packets) {
        auto next = client.ok("/v1/fetch", q({{"cursor", first.value("cursor").toString()}, {"count", 1000000}}));
        rows += int(next.value("rows").toArray().size());
        if (next.value("eof").toBool()) break;
    }
    EXPECT_EQ(rows, total);
}

// Each client below forgets its cursor; the oldest give way, and the server
// keeps serving everyone.
TEST(ServerLimits, ForgottenCursorsGiveWayOldestFirst) {
    server::ServerLimits limits;
    limits.cursors = 5;
    limits.cursorsPerAccount = 4;
    limits.readAheadRows = 0;
    TestServer server(limits);
    std::vector<std::unique_ptr<HttpJson>> clients;
    std::vector<QString> cursors;
    for (int i = 0; i < 8; ++i) {
        clients.push_back(std::make_unique<HttpJson>(server.port(), "c" + std::to_string(i)));
        const char* account = i < 6 ? "001" : "";
        auto r = clients.back()->ok("/v1/open", q({{"provider", i < 6 ? "pTmp" : "dspAccounts"}, {"account", account}, {"packet", 1},
            {"sql", i < 6 ? "select ID from CK union all select ID from CK" : "select * from Act_UJSys union all select * from Act_UJSys"}}));
        ASSERT_FALSE(r.value("eof").toBool());
        cursors.push_back(r.value("cursor").toString());
    }
    // Six cursors on "001": the per-account cap kept the last four of them;
    // the second on the registry went past the total and the oldest gave way.
    const int expected[] = {404, 404, 404, 200, 200, 200, 200, 200};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(clients[i]->post("/v1/fetch", q({{"cursor", cursors[i]}, {"count", 1}})).status, expected[i]) << i;
    HttpJson another(server.port(), "another");
    auto r = another.ok("/v1/open", q({{"provider", "pTmp"}, {"account", "001"}, {"packet", 1}, {"sql", "select ID from CK"}}));
    EXPECT_EQ(r.value("rows").toArray().size(), 1);
}

}  // namespace
