// No request may hold the server for long, fill its memory or use up its
// connections: limits end it with an answer that names the limit.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <chrono>
#include <vector>

#include "EngineParam.h"
#include "HttpJson.h"
#include "TestServer.h"
#include "api/ServerLimits.h"

using namespace Qt::StringLiterals;

namespace {

QJsonObject q(std::initializer_list<QPair<QString, QJsonValue>> args) { return QJsonObject(args); }

// Several billion rows: runs for minutes unless stopped.
const QString kEndless = u"select count(*) from HP a, HP b, HP c, HP d, HP e, HP f"_s;

class LimitsOnEngines : public ::testing::TestWithParam<jetsql::Engine> {};
INSTANTIATE_TEST_SUITE_P(Engines, LimitsOnEngines, bothEngines(), engineParamName);

TEST_P(LimitsOnEngines, ALongStatementIsStoppedAndTheAnswerSaysSo) {
    server::ServerLimits limits;
    limits.statementTime = std::chrono::milliseconds(300);
    std::unique_ptr<PgTestSchema> onPostgres;
    TestServer server(limits);
    SERVE_ON_ENGINE(GetParam(), server, onPostgres);
    HttpJson client(server.port());
    struct Case {
        const char* path;
        QJsonObject body;
    };
    const Case cases[] = {
        {"/v1/open", q({{u"provider"_s, u"pTmp"_s}, {u"account"_s, u"001"_s}, {u"sql"_s, kEndless}})},
        {"/v1/execute", q({{u"provider"_s, u"pTmp"_s},
                           {u"account"_s, u"001"_s},
                           {u"sql"_s, u"update CK set XH = (%1)"_s.arg(kEndless)}})},
        {"/v1/batch", q({{u"account"_s, u"001"_s},
                         {u"items"_s, QJsonArray{q({{u"kind"_s, u"execute"_s},
                                                    {u"provider"_s, u"pTmp"_s},
                                                    {u"sql"_s, u"update CK set XH = (%1)"_s.arg(kEndless)}})}}})},
    };
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        HttpReply r = client.post(c.path, c.body);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << c.path;
        EXPECT_EQ(r.status, 413) << c.path << " " << r.body;
        EXPECT_EQ(r.json.value(u"limit"_s).toString(), u"time"_s) << c.path;
        EXPECT_NE(r.json.value(u"error"_s).toString().indexOf(u"longer than"_s), -1) << r.body;
    }
    auto xh = client.ok("/v1/open", q({{u"provider"_s, u"pTmp"_s},
                                       {u"account"_s, u"001"_s},
                                       {u"sql"_s, u"select count(*) from CK where XH > 1000"_s}}));
    EXPECT_EQ(xh.value(u"rows"_s).toArray().at(0).toArray().at(0).toInt(), 0) << "a stopped write changed rows";
}

TEST_P(LimitsOnEngines, AnAnswerTooLargeComesInPacketsWhateverWasAsked) {
    server::ServerLimits limits;
    limits.answerBytes = 3000;
    std::unique_ptr<PgTestSchema> onPostgres;
    TestServer server(limits);
    SERVE_ON_ENGINE(GetParam(), server, onPostgres);
    HttpJson client(server.port());
    const QJsonObject all =
        q({{u"provider"_s, u"pTmp"_s}, {u"account"_s, u"001"_s}, {u"sql"_s, u"select * from HP order by ID"_s}});
    const int total =
        client
            .ok("/v1/open",
                q({{u"provider"_s, u"pTmp"_s}, {u"account"_s, u"001"_s}, {u"sql"_s, u"select count(*) from HP"_s}}))
            .value(u"rows"_s)
            .toArray()
            .at(0)
            .toArray()
            .at(0)
            .toInt();
    auto first = client.ok("/v1/open", all);
    EXPECT_FALSE(first.value(u"eof"_s).toBool());
    EXPECT_EQ(first.value(u"limit"_s).toString(), u"bytes"_s);
    int rows = int(first.value(u"rows"_s).toArray().size());
    EXPECT_GE(rows, 1);
    EXPECT_LT(rows, total);
    for (int packets = 0; packets < 1000; ++packets) {
        auto next =
            client.ok("/v1/fetch", q({{u"cursor"_s, first.value(u"cursor"_s).toString()}, {u"count"_s, 1000000}}));
        rows += int(next.value(u"rows"_s).toArray().size());
        if (next.value(u"eof"_s).toBool()) break;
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
        auto r = clients.back()->ok(
            "/v1/open", q({{u"provider"_s, i < 6 ? u"pTmp"_s : u"dspAccounts"_s},
                           {u"account"_s, QLatin1String(account)},
                           {u"packet"_s, 1},
                           {u"sql"_s, i < 6 ? u"select ID from CK union all select ID from CK"_s
                                            : u"select * from Act_UJSys union all select * from Act_UJSys"_s}}));
        ASSERT_FALSE(r.value(u"eof"_s).toBool());
        cursors.push_back(r.value(u"cursor"_s).toString());
    }
    // Six cursors on "001": the per-account cap kept the last four of them;
    // the second on the registry went past the total and the oldest gave way.
    const int expected[] = {404, 404, 404, 200, 200, 200, 200, 200};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(clients[i]->post("/v1/fetch", q({{u"cursor"_s, cursors[i]}, {u"count"_s, 1}})).status, expected[i])
            << i;
    HttpJson another(server.port(), "another");
    auto r = another.ok("/v1/open", q({{u"provider"_s, u"pTmp"_s},
                                       {u"account"_s, u"001"_s},
                                       {u"packet"_s, 1},
                                       {u"sql"_s, u"select ID from CK"_s}}));
    EXPECT_EQ(r.value(u"rows"_s).toArray().size(), 1);
}

// On PostgreSQL every open cursor holds a connection until its rows are read,
// and several servers share the database's max_connections: each server keeps
// the connections it uses to a bound. Cursors holding one are kept to their
// own cap (the least recently used gives way), and when the bound is reached
// a request waits, then is refused with a resource failure it can retry,
// never left hanging or told anything else; a connection given back serves
// it again.
TEST(ServerLimits, PostgresConnectionsInUseAreBoundedPerServer) {
    struct Case {
        const char* name;
        std::size_t cursorConnections;
        int expectedFirst;  // the first cursor's fetch after the third was opened
        int expectedQuery;  // a one-row query then
    };
    const Case cases[] = {
        {"cursors give way to keep connections for requests", 2, 404, 200},
        {"cursors hold every connection: the next request is refused", 3, 200, 503},
    };
    const QJsonObject longQuery = q({{u"provider"_s, u"pTmp"_s},
                                     {u"account"_s, u"001"_s},
                                     {u"packet"_s, 1},
                                     {u"sql"_s, u"select a.ID from HP a, HP b"_s}});
    const QJsonObject oneRow =
        q({{u"provider"_s, u"pTmp"_s}, {u"account"_s, u"001"_s}, {u"sql"_s, u"select count(*) from CK"_s}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server::ServerLimits limits;
        limits.databaseConnections = 3;
        limits.connectionWait = std::chrono::milliseconds(300);
        limits.cursorConnections = c.cursorConnections;
        limits.readAheadRows = 0;
        std::unique_ptr<PgTestSchema> onPostgres;
        TestServer server(limits);
        SERVE_ON_ENGINE(jetsql::Engine::Postgres, server, onPostgres);
        std::vector<std::unique_ptr<HttpJson>> clients;
        for (int i = 0; i < 4; ++i)
            clients.push_back(std::make_unique<HttpJson>(server.port(), "c" + std::to_string(i)));
        std::vector<QString> cursors;
        for (int i = 0; i < 3; ++i) {
            auto r = clients[i]->ok("/v1/open", longQuery);
            ASSERT_FALSE(r.value(u"eof"_s).toBool());
            cursors.push_back(r.value(u"cursor"_s).toString());
        }
        EXPECT_EQ(clients[0]->post("/v1/fetch", q({{u"cursor"_s, cursors[0]}, {u"count"_s, 1}})).status,
                  c.expectedFirst);
        const HttpReply r = clients[3]->post("/v1/open", oneRow);
        EXPECT_EQ(r.status, c.expectedQuery) << r.body;
        if (r.status == 503) {
            EXPECT_EQ(r.json.value(u"code"_s).toString(), u"unavailable"_s) << r.body;
            EXPECT_NE(r.json.value(u"error"_s).toString().indexOf(u"connections"_s), -1) << r.body;
            clients[1]->ok("/v1/closeCursor", q({{u"cursor"_s, cursors[1]}}));
            EXPECT_EQ(clients[3]->post("/v1/open", oneRow).status, 200) << "a connection given back serves again";
        }
        for (int i = 1; i < 3; ++i)
            EXPECT_NE(clients[i]->post("/v1/fetch", q({{u"cursor"_s, cursors[i]}, {u"count"_s, 1}})).status, 503);
    }
}

}  // namespace
