// Providers, change logs, batches and the bill counter over real HTTP.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <set>
#include <thread>

#include "AccountRegistry.h"
#include "AccountSet.h"
#include "EngineParam.h"
#include "ServerApi.h"
#include "HttpJson.h"
#include "TestServer.h"

namespace {

QJsonObject q(std::initializer_list<QPair<QString, QJsonValue>> args) { return QJsonObject(args); }

// On both engines: the demo account set on SQLite, or served from PostgreSQL.
class ServerCalls : public ::testing::TestWithParam<jetsql::Engine> {
protected:
    void SetUp() override {
        SERVE_ON_ENGINE(GetParam(), server, onPostgres);
        client = std::make_unique<HttpJson>(server.port());
        auto r = client->ok("/v1/method", q({{"name", "ConnectAct"}, {"args", QJsonArray{"", "001", "", ""}}}));
        ASSERT_FALSE(r.value("result").toBool());
    }
    double scalar(const QString& sql) {
        auto r = client->ok("/v1/open", q({{"provider", "pTmp"}, {"sql", sql}}));
        return r.value("rows").toArray().at(0).toArray().at(0).toDouble();
    }
    std::unique_ptr<PgTestSchema> onPostgres;  // dropped after the server has gone
    TestServer server;
    std::unique_ptr<HttpJson> client;
};
INSTANTIATE_TEST_SUITE_P(Engines, ServerCalls, bothEngines(), engineParamName);

TEST_P(ServerCalls, ConnectActAnswersFalseOnlyForAnOpenableAccountSet) {
    HttpJson other(server.port(), "other");
    for (const char* account : {"999", "../001", ""}) {
        auto r = other.ok("/v1/method", q({{"name", "ConnectAct"}, {"args", QJsonArray{"", account, "", ""}}}));
        EXPECT_TRUE(r.value("result").toBool()) << account;
    }
    // Without a chosen account set a provider call names the cause.
    auto r = other.post("/v1/open", q({{"provider", "pHp"}, {"sql", "select * from HP"}}));
    EXPECT_EQ(r.status, 400);
    EXPECT_NE(r.json.value("error").toString().indexOf("account"), -1);
}

TEST_P(ServerCalls, OpenInPacketsWalksEveryRowOnce) {
    const int total = int(scalar("select count(*) from HP"));
    ASSERT_GT(total, 7);
    auto first = client->ok("/v1/open", q({{"provider", "pHp"}, {"sql", "select ID, BH, ZT from HP order by ID"}, {"packet", 3}}));
    EXPECT_FALSE(first.value("eof").toBool());
    const QJsonArray fields = first.value("fields").toArray();
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields.at(1).toObject().value("type").toString(), "string");
    EXPECT_EQ(fields.at(1).toObject().value("size").toInt(), 20);
    EXPECT_EQ(fields.at(1).toObject().value("table").toString(), "HP");
    EXPECT_EQ(fields.at(2).toObject().value("type").toString(), "boolean");

    QJsonArray rows = first.value("rows").toArray();
    EXPECT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows.at(0).toArray().at(2).isBool());
    const QString cursor = first.value("cursor").toString();
    bool eof = false;
    while (!eof) {
        auto next = client->ok("/v1/fetch", q({{"cursor", cursor}, {"count", 3}}));
        for (const auto& row : next.value("rows").toArray()) rows.append(row);
        eof = next.value("eof").toBool();
    }
    EXPECT_EQ(rows.size(), total);
    std::set<qint64> ids;
    for (const auto& row : rows) ids.insert(row.toArray().at(0).toInteger());
    EXPECT_EQ(int(ids.size()), total);
    // A finished cursor is gone.
    EXPECT_EQ(client->post("/v1/fetch", q({{"cursor", cursor}})).status, 404);
}

TEST_P(ServerCalls, ApplyStoresInsertsUpdatesAndDeletesFoundByIdOrOriginalValues) {
    auto r = client->ok("/v1/apply", q({{"provider", "pCk"}, {"sql", "select * from CK"}, {"maxErrors", 0},
        {"changes", QJsonArray{
            q({{"op", "insert"}, {"values", q({{"ID", 50}, {"MC", "东仓"}, {"XH", 5}, {"aJoined", "ignored"}})}}),
            q({{"op", "insert"}, {"values", q({{"ID", 51}, {"MC", "西仓"}, {"XH", 6}})}}),
            q({{"op", "update"}, {"original", q({{"ID", 50}, {"MC", "东仓"}})}, {"values", q({{"MC", "东一仓"}})}}),
            q({{"op", "delete"}, {"original", q({{"ID", 51}, {"MC", "西仓"}})}}),
        }}}));
    EXPECT_EQ(r.value("errorCount").toInt(), 0);
    auto rows = client->ok("/v1/open", q({{"provider", "pTmp"}, {"sql", "select MC from CK where ID >= 50"}}))
                    .value("rows").toArray();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0).toArray().at(0).toString(), "东一仓");

    // A table without ID: the row is found by its original values, Null included.
    client->ok("/v1/execute", q({{"provider", "pTmp"}, {"sql", "insert into MaxBillNo(TableName, MaxNo) values ('T200801', 7)"}}));
    r = client->ok("/v1/apply", q({{"provider", "pTmp"}, {"sql", "select * from MaxBillNo"}, {"maxErrors", 0},
        {"changes", QJsonArray{q({{"op", "update"}, {"original", q({{"TableName", "T200801"}, {"MaxNo", 7}})},
                                  {"values", q({{"MaxNo", 9}})}})}}}));
    EXPECT_EQ(r.value("errorCount").toInt(), 0);
    EXPECT_EQ(scalar("select MaxNo from MaxBillNo where TableName = 'T200801'"), 9);

    // A date column keeps the day only; a date-time column keeps the time.
    client->ok("/v1/apply", q({{"provider", "pLskdzb"}, {"maxErrors", 0}, {"changes", QJsonArray{
        q({{"op", "insert"}, {"values", q({{"ID", 5}, {"RQ", "2008-05-03 10:20:30"}})}})}}}));
    client->ok("/v1/apply", q({{"provider", "pLskd"}, {"maxErrors", 0}, {"changes", QJsonArray{
        q({{"op", "insert"}, {"values", q({{"ZBID", 5}, {"HH", 1}, {"RQ", "2008-05-03 10:20:30"}})}})}}}));
    EXPECT_EQ(scalar("select count(*) from LSKD where RQ <= #2008-05-03#"), 1);
    EXPECT_EQ(scalar("select count(*) from LSKDZB where RQ <= #2008-05-03#"), 0);
}

TEST_P(ServerCalls, ApplyHonoursTheMaximumErrorCount) {
    const QJsonArray changes{
        q({{"op", "insert"}, {"values", q({{"ID", 60}, {"MC", "甲"}})}}),
        q({{"op", "update"}, {"original", q({{"ID", 9999}})}, {"values", q({{"MC", "无此行"}})}}),
        q({{"op", "insert"}, {"values", q({{"ID", 61}, {"MC", "一个超过十六个字符长度的仓库名称文本"}})}}),
    };
    struct Case { int maxErrors; bool rolledBack; int stored; };
    for (const Case& c : {Case{0, true, 0}, Case{1, true, 0}, Case{2, false, 1}, Case{-1, false, 1}}) {
        client->ok("/v1/execute", q({{"provider", "pTmp"}, {"sql", "delete from CK where ID >= 60"}}));
        auto r = client->ok("/v1/apply", q({{"provider", "pCk"}, {"maxErrors", c.maxErrors}, {"changes", changes}}));
        EXPECT_EQ(r.value("rolledBack").toBool(), c.rolledBack) << c.maxErrors;
        EXPECT_EQ(scalar("select count(*) from CK where ID >= 60"), c.stored) << c.maxErrors;
        if (!c.rolledBack) {
            EXPECT_EQ(r.value("errorCount").toInt(), 2);
            EXPECT_EQ(r.value("errors").toArray().at(0).toObject().value("index").toInt(), 1);
        }
    }
}

TEST_P(ServerCalls, BatchIsAllOrNothing) {
    const double before = scalar("select count(*) from CK");
    auto r = client->post("/v1/batch", q({{"items", QJsonArray{
        q({{"kind", "apply"}, {"provider", "pCk"}, {"maxErrors", 0},
           {"changes", QJsonArray{q({{"op", "insert"}, {"values", q({{"ID", 70}, {"MC", "批仓"}})}})}}}),
        q({{"kind", "execute"}, {"provider", "pTmp"}, {"sql", "update CK set MC = 'x' where ID = 70"}}),
        q({{"kind", "execute"}, {"provider", "pTmp"}, {"sql", "update NoSuchTable set X = 1"}}),
    }}}));
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.json.value("item").toInt(), 2);
    EXPECT_EQ(scalar("select count(*) from CK"), before);

    auto ok = client->ok("/v1/batch", q({{"items", QJsonArray{
        q({{"kind", "apply"}, {"provider", "pCk"}, {"maxErrors", 0},
           {"changes", QJsonArray{q({{"op", "insert"}, {"values", q({{"ID", 70}, {"MC", "批仓"}})}})}}}),
        q({{"kind", "execute"}, {"provider", "pTmp"}, {"sql", "update CK set XH = 9 where ID = 70"}}),
    }}}));
    EXPECT_EQ(ok.value("results").toArray().at(1).toObject().value("rowsAffected").toInt(), 1);
    EXPECT_EQ(scalar("select XH from CK where ID = 70"), 9);
}

// Stock rows have no ID: a change found by its original values must not
// alter every identical row.
TEST_P(ServerCalls, AnUpdateOrDeleteChangesExactlyOneRowOrNothing) {
    for (int i = 0; i < 2; ++i)
        client->ok("/v1/execute", q({{"provider", "pTmp"},
                                     {"sql", "insert into HPKC (HPID, CKID, QCS, JCS) values (900, 1, 0, 5)"}}));
    const QJsonObject row = q({{"HPID", 900}, {"CKID", 1}, {"QCS", 0}, {"JCS", 5}});
    for (const QJsonObject& change : {q({{"op", "update"}, {"original", row}, {"values", q({{"JCS", 7}})}}),
                                      q({{"op", "delete"}, {"original", row}})}) {
        auto r = client->ok("/v1/apply", q({{"provider", "pHpkc"}, {"maxErrors", 0}, {"changes", QJsonArray{change}}}));
        EXPECT_TRUE(r.value("rolledBack").toBool());
        const QJsonObject error = r.value("errors").toArray().at(0).toObject();
        EXPECT_EQ(error.value("code").toString(), "row_changed");
        EXPECT_NE(error.value("message").toString().indexOf("2 identical rows"), -1) << error.value("message").toString().toStdString();
        EXPECT_EQ(scalar("select count(*) from HPKC where HPID = 900 and JCS = 5"), 2);
    }

    // A batch statement may state how many rows it must change.
    auto refused = client->post("/v1/batch", q({{"items", QJsonArray{
        q({{"kind", "execute"}, {"provider", "pTmp"}, {"sql", "update HPKC set JCS = 6 where HPID = 900"}}),
        q({{"kind", "execute"}, {"provider", "pTmp"}, {"sql", "update CK set XH = 1 where ID = -5"}, {"expectRows", 1}}),
    }}}));
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.json.value("code").toString(), "row_changed");
    EXPECT_EQ(refused.json.value("item").toInt(), 1);
    EXPECT_EQ(scalar("select count(*) from HPKC where JCS = 6"), 0);
    client->ok("/v1/batch", q({{"items", QJsonArray{
        q({{"kind", "execute"}, {"provider", "pTmp"}, {"sql", "update HPKC set JCS = 6 where HPID = 900"}, {"expectRows", 2}}),
    }}}));
    EXPECT_EQ(scalar("select count(*) from HPKC where JCS = 6"), 2);
}

TEST_P(ServerCalls, ValuesMustSuitTheirColumnsType) {
    struct Case { const char* table; QJsonObject values; const char* says; };
    const Case refused[] = {
        {"YG_Pict", q({{"id", 1.5}}), "column id takes a whole number"},
        {"YG_Pict", q({{"id", "abc"}}), "column id takes a whole number"},
        {"YG_Pict", q({{"id", 3000000000.0}}), "out of the range of column id"},
        {"YG_Pict", q({{"pict", "not*base64!"}}), "column pict takes base64 data"},
        {"YG_Pict", q({{"pict", 5}}), "column pict takes base64 data"},
        {"AppLog", q({{"RQ", "2023-02-29"}}), "column RQ takes a date"},
        {"AppLog", q({{"RQ", "yesterday"}}), "column RQ takes a date"},
        {"AppLog", q({{"RQ", 20240101}}), "column RQ takes a date"},
        {"CompanyInfo", q({{"fBeginDate", "2024-01-01 25:00:00"}}), "column fBeginDate takes a date and time"},
    };
    for (const Case& c : refused) {
        auto r = client->ok("/v1/apply", q({{"provider", "pTmp"}, {"table", c.table}, {"maxErrors", 0},
                                            {"changes", QJsonArray{q({{"op", "insert"}, {"values", c.values}})}}}));
        EXPECT_TRUE(r.value("rolledBack").toBool()) << c.says;
        const QString message = r.value("errors").toArray().at(0).toObject().value("message").toString();
        EXPECT_NE(message.indexOf(QLatin1String(c.says)), -1) << message.toStdString();
    }
    EXPECT_EQ(scalar("select count(*) from YG_Pict"), 0);

    client->ok("/v1/apply", q({{"provider", "pTmp"}, {"table", "YG_Pict"}, {"maxErrors", 0}, {"changes", QJsonArray{
        q({{"op", "insert"}, {"values", q({{"id", 7}, {"ygid", "8"}, {"pict", QString::fromLatin1(QByteArray("abc").toBase64())}})}})}}}));
    client->ok("/v1/apply", q({{"provider", "pTmp"}, {"table", "AppLog"}, {"maxErrors", 0}, {"changes", QJsonArray{
        q({{"op", "insert"}, {"values", q({{"uName", "t"}, {"RQ", "2024-02-29 10:00:00"}})}})}}}));
    auto pict = client->ok("/v1/open", q({{"provider", "pTmp"}, {"sql", "select pict, ygid from YG_Pict where id = 7"}}));
    EXPECT_EQ(pict.value("rows").toArray().at(0).toArray(), (QJsonArray{"YWJj", 8}));
    auto day = client->ok("/v1/open", q({{"provider", "pTmp"}, {"sql", "select RQ from AppLog where uName = 't'"}}));
    EXPECT_EQ(day.value("rows").toArray().at(0).toArray().at(0).toString(), "2024-02-29");
}

// Constants written into a statement are held to the same rules as values
// sent to apply, on execute and in a batch alike.
TEST_P(ServerCalls, ConstantsInWriteStatementsMustSuitTheirColumnsType) {
    struct Case { const char* sql; const char* says; };
    const Case refused[] = {
        {"insert into YG_Pict (id, ygid) values ('abc', 8)", "column id takes a whole number"},
        {"insert into YG_Pict values (3000000000, 8, null, 'x')", "out of the range of column id"},
        {"update YG_Pict set ygid = 1.5", "column ygid takes a whole number"},
        {"update YG_Pict set pict = 'abc'", "column pict takes binary data"},
        {"insert into AppLog (uName, RQ) values ('t', '2023-02-29')", "column RQ takes a date"},
        {"update AppLog set uName = 'x', RQ = 20240101", "column RQ takes a date"},
        {"update CompanyInfo set fBeginDate = '2024-01-01 25:00:00'", "column fBeginDate takes a date and time"},
        {"update CompanyInfo set fIsAudit = 'yes'", "column fIsAudit takes a yes/no value"},
        {"update CK set F1 = 'much'", "column F1 takes a number"},
    };
    for (const Case& c : refused) {
        auto direct = client->post("/v1/execute", q({{"provider", "pTmp"}, {"sql", c.sql}}));
        EXPECT_EQ(direct.status, 400) << c.sql;
        EXPECT_NE(direct.json.value("error").toString().indexOf(QLatin1String(c.says)), -1) << direct.body;
        auto batched = client->post("/v1/batch", q({{"items", QJsonArray{
            q({{"kind", "execute"}, {"provider", "pTmp"}, {"sql", "insert into AppLog (uName) values ('before')"}}),
            q({{"kind", "execute"}, {"provider", "pTmp"}, {"sql", c.sql}})}}}));
        EXPECT_EQ(batched.status, 400) << c.sql;
        EXPECT_NE(batched.json.value("error").toString().indexOf(QLatin1String(c.says)), -1) << batched.body;
    }
    EXPECT_EQ(scalar("select count(*) from YG_Pict"), 0);
    EXPECT_EQ(scalar("select count(*) from AppLog where uName in ('t', 'before')"), 0);

    // Sound constants, computed values and nulls pass as before.
    for (const char* sql : {"insert into YG_Pict values (-3, '8', null, 'x')",
                            "insert into AppLog (uName, RQ, SJ) values ('t', #2024-02-29#, '10:00')",
                            "update AppLog set RQ = '2024-03-01 08:30:00', CZ = 5 where uName = 't'",
                            "update CompanyInfo set fIsAudit = true, fTaxRate = '0.13', fEndDate = null",
                            "update YG_Pict set ygid = ygid + 0.5, id = -id"})
        client->ok("/v1/execute", q({{"provider", "pTmp"}, {"sql", sql}}));
    EXPECT_EQ(scalar("select count(*) from AppLog where uName = 't' and RQ = '2024-03-01 08:30:00'"), 1);
}

// A till that lost the answer sends its sale again with the same id: the
// server answers with the first answer and stores nothing twice.
TEST_P(ServerCalls, ARepeatedRequestIdGetsTheFirstAnswerAndChangesNothing) {
    const QJsonObject sale = q({{"requestId", "till1-0001"}, {"items", QJsonArray{
        q({{"kind", "apply"}, {"provider", "pCk"}, {"maxErrors", 0},
           {"changes", QJsonArray{q({{"op", "insert"}, {"values", q({{"ID", 80}, {"MC", "售"}, {"XH", 0}})}})}}}),
        q({{"kind", "execute"}, {"provider", "pTmp"}, {"sql", "update CK set XH = XH + 1 where ID = 80"}}),
    }}});
    const QJsonObject first = client->ok("/v1/batch", sale);
    EXPECT_EQ(client->ok("/v1/batch", sale), first);
    EXPECT_EQ(scalar("select count(*) from CK where ID = 80"), 1);

    struct Call { const char* path; QJsonObject body; };
    const Call calls[] = {
        {"/v1/billNo", q({{"key", "XSD1"}})},
        {"/v1/execute", q({{"provider", "pTmp"}, {"sql", "update CK set XH = XH + 1 where ID = 80"}})},
        {"/v1/apply", q({{"provider", "pCk"}, {"changes", QJsonArray{q({{"op", "insert"}, {"values", q({{"ID", 81}, {"MC", "再"}})}})}}})},
    };
    for (const Call& c : calls) {
        QJsonObject body = c.body;
        body.insert("requestId", QString("id-") + c.path);
        const QJsonObject answer = client->ok(c.path, body);
        EXPECT_EQ(client->ok(c.path, body), answer) << c.path;
    }
    EXPECT_EQ(scalar("select XH from CK where ID = 80"), 2);
    EXPECT_EQ(scalar("select count(*) from CK where ID = 81"), 1);
    EXPECT_EQ(client->ok("/v1/billNo", q({{"key", "XSD1"}, {"requestId", "other"}})).value("seq").toInt(), 2);

    // A refused call is not remembered: sent again once mended, it runs.
    QJsonObject bad = q({{"requestId", "till1-0002"}, {"provider", "pTmp"}, {"sql", "update NoSuchTable set X = 1"}});
    EXPECT_EQ(client->post("/v1/execute", bad).status, 400);
    bad.insert("sql", "update CK set XH = 7 where ID = 80");
    EXPECT_EQ(client->ok("/v1/execute", bad).value("rowsAffected").toInt(), 1);
    EXPECT_EQ(client->post("/v1/execute", q({{"requestId", 5}, {"provider", "pTmp"}, {"sql", "select 1"}})).status, 400);
}

TEST_P(ServerCalls, BillCounterStartsAtOneAndNeverRepeatsUnderConcurrency) {
    EXPECT_EQ(client->ok("/v1/billNo", q({{"key", "CGSH200805"}})).value("seq").toInt(), 1);
    EXPECT_EQ(scalar("select MaxNo from MaxBillNo where TableName = 'CGSH200805'"), 2);
    client->ok("/v1/execute", q({{"provider", "pTmp"}, {"sql", "insert into MaxBillNo(TableName, MaxNo) values ('XSKD200805', 0)"}}));
    EXPECT_EQ(client->ok("/v1/billNo", q({{"key", "XSKD200805"}})).value("seq").toInt(), 1);
    EXPECT_EQ(scalar("select MaxNo from MaxBillNo where TableName = 'XSKD200805'"), 2);

    constexpr int kClients = 8, kEach = 100;
    std::vector<std::vector<int>> drawn(kClients);
    std::vector<std::thread> tills;
    for (int t = 0; t < kClients; ++t)
        tills.emplace_back([&, t] {
            HttpJson till(server.port(), "till-" + std::to_string(t));
            for (int i = 0; i < kEach; ++i)
                drawn[t].push_back(till.ok("/v1/billNo", q({{"account", "001"}, {"key", "PS202612"}})).value("seq").toInt());
        });
    for (auto& t : tills) t.join();
    std::set<int> all;
    for (const auto& d : drawn) all.insert(d.begin(), d.end());
    EXPECT_EQ(all.size(), size_t(kClients * kEach));
    EXPECT_EQ(*all.begin(), 1);
    EXPECT_EQ(*all.rbegin(), kClients * kEach);
}

// Two servers on one PostgreSQL schema: the counter's row lock keeps their
// numbers apart.
TEST(SeveralServers, BillNumbersStayDistinctAcrossServers) {
    if (!PgTestSchema::conninfo()) GTEST_SKIP() << "PostgreSQL cases skipped: SHOPDESK_TEST_PG is not set";
    std::unique_ptr<PgTestSchema> schema;
    TestServer first, second;
    schema = serveFromPostgres(first);
    second.api().registry().adopt("001", std::make_shared<server::AccountSet>("001", schema->location()));
    constexpr int kClients = 8, kEach = 100;
    std::vector<std::vector<int>> drawn(kClients);
    std::vector<std::thread> tills;
    for (int t = 0; t < kClients; ++t)
        tills.emplace_back([&, t] {
            HttpJson till((t % 2 ? second : first).port(), "till-" + std::to_string(t));
            for (int i = 0; i < kEach; ++i)
                drawn[t].push_back(till.ok("/v1/billNo", q({{"account", "001"}, {"key", "XS202612"}})).value("seq").toInt());
        });
    for (auto& t : tills) t.join();
    std::set<int> all;
    for (const auto& d : drawn) all.insert(d.begin(), d.end());
    EXPECT_EQ(all.size(), std::size_t(kClients * kEach));
    EXPECT_EQ(*all.begin(), 1);
    EXPECT_EQ(*all.rbegin(), kClients * kEach);
}

TEST_P(ServerCalls, SetFilterNarrowsTheProvidersNextQueries) {
    const double all = scalar("select count(*) from HP");
    client->ok("/v1/method", q({{"name", "SetFilter"}, {"args", QJsonArray{"Hp", "ID <= 3"}}}));
    auto r = client->ok("/v1/open", q({{"provider", "pHp"}, {"sql", "select * from HP"}}));
    EXPECT_EQ(r.value("rows").toArray().size(), 3);
    client->ok("/v1/method", q({{"name", "SetFilter"}, {"args", QJsonArray{"Hp", ""}}}));
    r = client->ok("/v1/open", q({{"provider", "pHp"}, {"sql", "select * from HP"}}));
    EXPECT_EQ(r.value("rows").toArray().size(), int(all));
}

}  // namespace

namespace {

TEST(ServerProviders, OwnQueriesAddTheJoinedColumns) {
    TestServer server;
    HttpJson client(server.port());
    client.ok("/v1/method", QJsonObject{{"name", "ConnectAct"}, {"args", QJsonArray{"", "001", "", ""}}});
    struct Case { const char* provider; const char* column; };
    for (const Case& c : {Case{"pBm", "ParentName"}, Case{"pItemType", "ParentName"}, Case{"pPub_Project", "ParentName"},
                          Case{"pAppUserGroup", "mc"}, Case{"pSfkfs", "aZHMC"}, Case{"pYhckqk", "aZRZHMC"},
                          Case{"pHp", "JQJ"}}) {
        auto r = client.ok("/v1/open", QJsonObject{{"provider", c.provider}});
        bool found = false;
        for (const auto& f : r.value("fields").toArray())
            found = found || f.toObject().value("name").toString() == QLatin1String(c.column);
        EXPECT_TRUE(found) << c.provider;
    }
    // Saving through such a provider writes its own table.
    auto rows = client.ok("/v1/open", QJsonObject{{"provider", "pBm"}}).value("rows").toArray();
    ASSERT_FALSE(rows.isEmpty());
    auto r = client.ok("/v1/apply", QJsonObject{{"provider", "pBm"}, {"maxErrors", -1},
        {"changes", QJsonArray{QJsonObject{{"op", "insert"},
            {"values", QJsonObject{{"ID", 77}, {"MC", "分部"}, {"ParentCode", 1}, {"ParentName", "总部"}}}}}}});
    EXPECT_EQ(r.value("errorCount").toInt(), 0);
}

}  // namespace
