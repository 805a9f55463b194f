// Providers, change logs, batches and the bill counter over real HTTP.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <set>
#include <thread>

#include "EngineParam.h"
#include "HttpJson.h"
#include "TestServer.h"
#include "accounts/AccountRegistry.h"
#include "accounts/AccountSet.h"
#include "api/ServerApi.h"

using namespace Qt::StringLiterals;

namespace {

// Shorthand that builds a request body from brace pairs, so nested bodies read as brace lists
// throughout the tests.
QJsonObject q(std::initializer_list<QPair<QString, QJsonValue>> args) { return QJsonObject(args); }

// What `clients` workstations draw from one counter at once, `each` calls
// apiece: every distinct value their answers carry under `key`, and how many
// answers there were.
struct Drawn {
    // Every distinct value drawn; comparing its size with answers shows whether any value was
    // handed out twice.
    std::set<qint64> values;
    // Counts every answer, repeats included, so a lost answer or a duplicate can be told apart
    // from a short run.
    std::size_t answers = 0;
};
// Starts `clients` threads, each with its own HTTP client, and has each post `body` to `route`
// `each` times. It joins them all, then merges the integer found under `key` in every answer. With
// clients 8 and each 100, a correct counter gives 800 answers and 800 distinct values.
Drawn drawAtOnce(int port, int clients, int each, const char* route, const QJsonObject& body, const QString& key) {
    // Sized before any thread starts, so the outer vector never reallocates while threads run.
    // Each thread appends only to its own slot, so no lock is needed.
    std::vector<std::vector<qint64>> drawn(static_cast<std::size_t>(clients));
    std::vector<std::thread> tills;
    for (int t = 0; t < clients; ++t)
        tills.emplace_back([&, t] {
            // A separate client with its own name per thread, so the calls arrive as different
            // workstations rather than one connection in turn.
            HttpJson till(port, "till-" + std::to_string(t));
            for (int i = 0; i < each; ++i)
                drawn[static_cast<std::size_t>(t)].push_back(till.ok(route, body).value(key).toInteger());
        });
    // All threads must finish before `drawn` is read; merging earlier would race with their
    // appends.
    for (auto& t : tills) t.join();
    Drawn all;
    // Inserting into the set drops repeats, while `answers` still counts them.
    for (const auto& d : drawn) {
        all.values.insert(d.begin(), d.end());
        all.answers += d.size();
    }
    return all;
}

// On both engines: the demo account set on SQLite, or served from PostgreSQL.
class ServerCalls : public ::testing::TestWithParam<jetsql::Engine> {
protected:
    // Runs before every test: it serves the account sets on the engine under test and connects the
    // shared client to set "001". A true result means the connect was refused, so the assertion
    // stops the test before any call runs against no account set.
    void SetUp() override {
        SERVE_ON_ENGINE(GetParam(), server, onPostgres);
        client = std::make_unique<HttpJson>(server.port());
        auto r = client->ok("/v1/method",
                            q({{u"name"_s, u"ConnectAct"_s}, {u"args"_s, QJsonArray{u""_s, u"001"_s, u""_s, u""_s}}}));
        ASSERT_FALSE(r.value(u"result"_s).toBool());
    }
    // Reads the first cell of the first row as a number; used for counts and single values read
    // back through the pTmp provider.
    double scalar(const QString& sql) {
        auto r = client->ok("/v1/open", q({{u"provider"_s, u"pTmp"_s}, {u"sql"_s, sql}}));
        return r.value(u"rows"_s).toArray().at(0).toArray().at(0).toDouble();
    }
    // Declared before the server and the client because members are destroyed in reverse order:
    // the client goes first, then the server, then this.
    std::unique_ptr<PgTestSchema> onPostgres;  // dropped after the server has gone
    TestServer server;
    std::unique_ptr<HttpJson> client;
};
// Runs every ServerCalls test once per engine that bothEngines() yields, named by engineParamName.
INSTANTIATE_TEST_SUITE_P(Engines, ServerCalls, bothEngines(), engineParamName);

TEST_P(ServerCalls, ConnectActAnswersFalseOnlyForAnOpenableAccountSet) {
    // A second workstation that has chosen no account set, unlike `client`, which connected in
    // SetUp.
    HttpJson other(server.port(), "other");
    // A name that is no account set, one carrying a path, and an empty one; each must be refused.
    for (const char* account : {"999", "../001", ""}) {
        auto r = other.ok("/v1/method", q({{u"name"_s, u"ConnectAct"_s},
                                           {u"args"_s, QJsonArray{u""_s, QLatin1String(account), u""_s, u""_s}}}));
        // ConnectAct answers true on refusal and false on success.
        EXPECT_TRUE(r.value(u"result"_s).toBool()) << account;
    }
    // Without a chosen account set a provider call names the cause.
    auto r = other.post("/v1/open", q({{u"provider"_s, u"pHp"_s}, {u"sql"_s, u"select * from HP"_s}}));
    // The call is refused with 400, and the error text names the account as the cause.
    EXPECT_EQ(r.status, 400);
    EXPECT_NE(r.json.value(u"error"_s).toString().indexOf(u"account"_s), -1);
}

TEST_P(ServerCalls, OpenInPacketsWalksEveryRowOnce) {
    // The row count is read through pTmp, which applies no packet limit.
    const int total = int(scalar(u"select count(*) from HP"_s));
    // More than 7 rows means that, with packets of 3, the first answer cannot be the last one, and
    // at least two fetches follow: 3, then 3, then 2 or more.
    ASSERT_GT(total, 7);
    // The packet of 3 caps the first answer's rows and leaves a cursor open for the rest.
    auto first = client->ok(
        "/v1/open",
        q({{u"provider"_s, u"pHp"_s}, {u"sql"_s, u"select ID, BH, ZT from HP order by ID"_s}, {u"packet"_s, 3}}));
    EXPECT_FALSE(first.value(u"eof"_s).toBool());
    // The field list describes each column: type, size and source table. BH is a 20-character
    // string of HP, and ZT is a boolean.
    const QJsonArray fields = first.value(u"fields"_s).toArray();
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields.at(1).toObject().value(u"type"_s).toString(), u"string"_s);
    EXPECT_EQ(fields.at(1).toObject().value(u"size"_s).toInt(), 20);
    EXPECT_EQ(fields.at(1).toObject().value(u"table"_s).toString(), u"HP"_s);
    EXPECT_EQ(fields.at(2).toObject().value(u"type"_s).toString(), u"boolean"_s);

    QJsonArray rows = first.value(u"rows"_s).toArray();
    EXPECT_EQ(rows.size(), 3);
    // Boolean columns arrive as JSON booleans, not as 0 and 1.
    EXPECT_TRUE(rows.at(0).toArray().at(2).isBool());
    // The same cursor is reused for every fetch until the server reports eof.
    const QString cursor = first.value(u"cursor"_s).toString();
    bool eof = false;
    // Keeps fetching three rows at a time; rows from every answer, the last included, are appended
    // before eof ends the loop.
    while (!eof) {
        auto next = client->ok("/v1/fetch", q({{u"cursor"_s, cursor}, {u"count"_s, 3}}));
        for (const auto& row : next.value(u"rows"_s).toArray()) rows.append(row);
        eof = next.value(u"eof"_s).toBool();
    }
    // The total shows no row was lost; the set of IDs below shows none came twice.
    EXPECT_EQ(rows.size(), total);
    std::set<qint64> ids;
    for (const auto& row : rows) ids.insert(row.toArray().at(0).toInteger());
    EXPECT_EQ(int(ids.size()), total);
    // A finished cursor is gone.
    EXPECT_EQ(client->post("/v1/fetch", q({{u"cursor"_s, cursor}})).status, 404);
}

TEST_P(ServerCalls, ApplyStoresInsertsUpdatesAndDeletesFoundByIdOrOriginalValues) {
    // Four changes in order: two inserts, an update of ID 50 found by its ID and old name, and a
    // delete of ID 51. The inserted aJoined is not a column of CK, yet errorCount stays 0, so such
    // a value is passed over rather than refused.
    auto r = client->ok(
        "/v1/apply",
        q({{u"provider"_s, u"pCk"_s},
           {u"sql"_s, u"select * from CK"_s},
           {u"maxErrors"_s, 0},
           {u"changes"_s,
            QJsonArray{
                q({{u"op"_s, u"insert"_s},
                   {u"values"_s,
                    q({{u"ID"_s, 50}, {u"MC"_s, u"东仓"_s}, {u"XH"_s, 5}, {u"aJoined"_s, u"ignored"_s}})}}),
                q({{u"op"_s, u"insert"_s}, {u"values"_s, q({{u"ID"_s, 51}, {u"MC"_s, u"西仓"_s}, {u"XH"_s, 6}})}}),
                q({{u"op"_s, u"update"_s},
                   {u"original"_s, q({{u"ID"_s, 50}, {u"MC"_s, u"东仓"_s}})},
                   {u"values"_s, q({{u"MC"_s, u"东一仓"_s}})}}),
                q({{u"op"_s, u"delete"_s}, {u"original"_s, q({{u"ID"_s, 51}, {u"MC"_s, u"西仓"_s}})}}),
            }}}));
    // With maxErrors 0, any error would have rolled all four changes back.
    EXPECT_EQ(r.value(u"errorCount"_s).toInt(), 0);
    // Only ID 50 remains, under its new name, so the update and the delete each found their row.
    auto rows =
        client->ok("/v1/open", q({{u"provider"_s, u"pTmp"_s}, {u"sql"_s, u"select MC from CK where ID >= 50"_s}}))
            .value(u"rows"_s)
            .toArray();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0).toArray().at(0).toString(), u"东一仓"_s);

    // A table without ID: the row is found by its original values, Null included.
    client->ok("/v1/execute", q({{u"provider"_s, u"pTmp"_s},
                                 {u"sql"_s, u"insert into MaxBillNo(TableName, MaxNo) values ('T200801', 7)"_s}}));
    // The original holds both columns, TableName and MaxNo, because MaxBillNo has no ID to find
    // the row by.
    r = client->ok(
        "/v1/apply",
        q({{u"provider"_s, u"pTmp"_s},
           {u"sql"_s, u"select * from MaxBillNo"_s},
           {u"maxErrors"_s, 0},
           {u"changes"_s, QJsonArray{q({{u"op"_s, u"update"_s},
                                        {u"original"_s, q({{u"TableName"_s, u"T200801"_s}, {u"MaxNo"_s, 7}})},
                                        {u"values"_s, q({{u"MaxNo"_s, 9}})}})}}}));
    EXPECT_EQ(r.value(u"errorCount"_s).toInt(), 0);
    // The row read back carries the new MaxNo of 9.
    EXPECT_EQ(scalar(u"select MaxNo from MaxBillNo where TableName = 'T200801'"_s), 9);

    // A date column keeps the day only; a date-time column keeps the time.
    client->ok(
        "/v1/apply",
        q({{u"provider"_s, u"pLskdzb"_s},
           {u"maxErrors"_s, 0},
           {u"changes"_s,
            QJsonArray{q(
                {{u"op"_s, u"insert"_s},
                 {u"values"_s, q({{u"ID"_s, 5}, {u"RQ"_s, u"2008-05-03 10:20:30"_s}, {u"BillType"_s, u"1"_s}})}})}}}));
    // The same date-time goes into LSKD.RQ, a date column, and, above, into LSKDZB.RQ, a date-time
    // column.
    client->ok("/v1/apply",
               q({{u"provider"_s, u"pLskd"_s},
                  {u"maxErrors"_s, 0},
                  {u"changes"_s,
                   QJsonArray{q(
                       {{u"op"_s, u"insert"_s},
                        {u"values"_s,
                         q({{u"ZBID"_s, 5}, {u"HH"_s, 1}, {u"HPID"_s, 1}, {u"RQ"_s, u"2008-05-03 10:20:30"_s}})}})}}}));
    // LSKD stored only 2008-05-03, which is <= #2008-05-03#. LSKDZB kept 10:20:30, which lies
    // after that day's midnight, so it is not counted.
    EXPECT_EQ(scalar(u"select count(*) from LSKD where RQ <= #2008-05-03#"_s), 1);
    EXPECT_EQ(scalar(u"select count(*) from LSKDZB where RQ <= #2008-05-03#"_s), 0);
}

TEST_P(ServerCalls, ApplyHonoursTheMaximumErrorCount) {
    // The first change is sound. The update names an ID no row has, and the third is refused as
    // well, as the errorCount of 2 below shows. Two errors in all.
    const QJsonArray changes{
        q({{u"op"_s, u"insert"_s}, {u"values"_s, q({{u"ID"_s, 60}, {u"MC"_s, u"甲"_s}})}}),
        q({{u"op"_s, u"update"_s}, {u"original"_s, q({{u"ID"_s, 9999}})}, {u"values"_s, q({{u"MC"_s, u"无此行"_s}})}}),
        q({{u"op"_s, u"insert"_s},
           {u"values"_s, q({{u"ID"_s, 61}, {u"MC"_s, u"一个超过十六个字符长度的仓库名称文本"_s}})}}),
    };
    // One outcome per maxErrors: whether the whole log was undone, and how many rows of ID >= 60
    // remain.
    struct Case {
        int maxErrors;
        bool rolledBack;
        int stored;
    };
    // Two errors exceed maxErrors 0 and 1, so those runs undo the sound insert too. Limits of 2
    // and -1 let the errors pass and keep that one row, so -1 sets no limit.
    for (const Case& c : {Case{0, true, 0}, Case{1, true, 0}, Case{2, false, 1}, Case{-1, false, 1}}) {
        // Clears the rows of earlier cases so `stored` counts only this case.
        client->ok("/v1/execute", q({{u"provider"_s, u"pTmp"_s}, {u"sql"_s, u"delete from CK where ID >= 60"_s}}));
        auto r = client->ok("/v1/apply",
                            q({{u"provider"_s, u"pCk"_s}, {u"maxErrors"_s, c.maxErrors}, {u"changes"_s, changes}}));
        EXPECT_EQ(r.value(u"rolledBack"_s).toBool(), c.rolledBack) << c.maxErrors;
        EXPECT_EQ(scalar(u"select count(*) from CK where ID >= 60"_s), c.stored) << c.maxErrors;
        // Only a kept log reports its errors here. The first error's index is 1, the zero-based
        // position of the update that found no row.
        if (!c.rolledBack) {
            EXPECT_EQ(r.value(u"errorCount"_s).toInt(), 2);
            EXPECT_EQ(r.value(u"errors"_s).toArray().at(0).toObject().value(u"index"_s).toInt(), 1);
        }
    }
}

TEST_P(ServerCalls, BatchIsAllOrNothing) {
    const double before = scalar(u"select count(*) from CK"_s);
    // The third item names no table, so the whole batch fails with 400. The failing item is
    // reported by zero-based index 2, and the count of CK is back to `before`, so item 0's insert
    // was undone too.
    auto r = client->post(
        "/v1/batch",
        q({{u"items"_s,
            QJsonArray{
                q({{u"kind"_s, u"apply"_s},
                   {u"provider"_s, u"pCk"_s},
                   {u"maxErrors"_s, 0},
                   {u"changes"_s,
                    QJsonArray{q({{u"op"_s, u"insert"_s}, {u"values"_s, q({{u"ID"_s, 70}, {u"MC"_s, u"批仓"_s}})}})}}}),
                q({{u"kind"_s, u"execute"_s},
                   {u"provider"_s, u"pTmp"_s},
                   {u"sql"_s, u"update CK set MC = 'x' where ID = 70"_s}}),
                q({{u"kind"_s, u"execute"_s},
                   {u"provider"_s, u"pTmp"_s},
                   {u"sql"_s, u"update NoSuchTable set X = 1"_s}}),
            }}}));
    // Refused with 400 as a whole.
    EXPECT_EQ(r.status, 400);
    // The failing item is reported by its zero-based index, 2.
    EXPECT_EQ(r.json.value(u"item"_s).toInt(), 2);
    // The count of CK is back to `before`, so item 0's insert was undone with the rest.
    EXPECT_EQ(scalar(u"select count(*) from CK"_s), before);

    // ID 70 can be inserted again only because the refused batch left nothing behind.
    auto ok = client->ok(
        "/v1/batch",
        q({{u"items"_s,
            QJsonArray{
                q({{u"kind"_s, u"apply"_s},
                   {u"provider"_s, u"pCk"_s},
                   {u"maxErrors"_s, 0},
                   {u"changes"_s,
                    QJsonArray{q({{u"op"_s, u"insert"_s}, {u"values"_s, q({{u"ID"_s, 70}, {u"MC"_s, u"批仓"_s}})}})}}}),
                q({{u"kind"_s, u"execute"_s},
                   {u"provider"_s, u"pTmp"_s},
                   {u"sql"_s, u"update CK set XH = 9 where ID = 70"_s}}),
            }}}));
    // Results come back one per item; the execute at index 1 reports the one row it changed.
    EXPECT_EQ(ok.value(u"results"_s).toArray().at(1).toObject().value(u"rowsAffected"_s).toInt(), 1);
    EXPECT_EQ(scalar(u"select XH from CK where ID = 70"_s), 9);

    // A change log refused within a batch leaves none of its rows; one whose
    // refused changes may be passed over keeps the others and none of those.
    const QJsonArray changes{
        q({{u"op"_s, u"insert"_s}, {u"values"_s, q({{u"ID"_s, 71}, {u"MC"_s, u"甲"_s}})}}),
        q({{u"op"_s, u"update"_s}, {u"original"_s, q({{u"ID"_s, 9999}})}, {u"values"_s, q({{u"MC"_s, u"无此行"_s}})}}),
        q({{u"op"_s, u"insert"_s}, {u"values"_s, q({{u"ID"_s, 72}, {u"MC"_s, u"乙"_s}})}}),
        q({{u"op"_s, u"insert"_s}, {u"values"_s, q({{u"ID"_s, 71}, {u"MC"_s, u"重复"_s}})}}),
    };
    // maxErrors 0 refuses the whole batch with 400 and stores neither ID. -1 answers 200 and keeps
    // 71 and 72, while the row named 重复 never appears.
    for (const int maxErrors : {0, -1}) {
        const auto run = client->post("/v1/batch", q({{u"items"_s, QJsonArray{q({{u"kind"_s, u"apply"_s},
                                                                                 {u"provider"_s, u"pCk"_s},
                                                                                 {u"maxErrors"_s, maxErrors},
                                                                                 {u"changes"_s, changes}})}}}));
        EXPECT_EQ(run.status, maxErrors == 0 ? 400 : 200) << maxErrors;
        EXPECT_EQ(scalar(u"select count(*) from CK where ID in (71, 72)"_s), maxErrors == 0 ? 0 : 2) << maxErrors;
        EXPECT_EQ(scalar(u"select count(*) from CK where MC = '重复'"_s), 0) << maxErrors;
    }
}

// Stock rows have no ID: a change found by its original values must not
// alter every identical row.
TEST_P(ServerCalls, AnUpdateOrDeleteChangesExactlyOneRowOrNothing) {
    // Two identical stock rows, which nothing but their values can tell apart.
    for (int i = 0; i < 2; ++i)
        client->ok("/v1/execute", q({{u"provider"_s, u"pTmp"_s},
                                     {u"sql"_s, u"insert into HPKC (HPID, CKID, QCS, JCS) values (900, 1, 0, 5)"_s}}));
    const QJsonObject row = q({{u"HPID"_s, 900}, {u"CKID"_s, 1}, {u"QCS"_s, 0}, {u"JCS"_s, 5}});
    // Both an update and a delete are tried against those two rows.
    for (const QJsonObject& change :
         {q({{u"op"_s, u"update"_s}, {u"original"_s, row}, {u"values"_s, q({{u"JCS"_s, 7}})}}),
          q({{u"op"_s, u"delete"_s}, {u"original"_s, row}})}) {
        auto r = client->ok("/v1/apply",
                            q({{u"provider"_s, u"pHpkc"_s}, {u"maxErrors"_s, 0}, {u"changes"_s, QJsonArray{change}}}));
        // The change matches two rows, so it is refused as row_changed, and the message names the
        // 2 identical rows.
        EXPECT_TRUE(r.value(u"rolledBack"_s).toBool());
        const QJsonObject error = r.value(u"errors"_s).toArray().at(0).toObject();
        EXPECT_EQ(error.value(u"code"_s).toString(), u"row_changed"_s);
        EXPECT_NE(error.value(u"message"_s).toString().indexOf(u"2 identical rows"_s), -1)
            << error.value(u"message"_s).toString().toStdString();
        // Both rows still hold JCS 5, so neither change touched either of them.
        EXPECT_EQ(scalar(u"select count(*) from HPKC where HPID = 900 and JCS = 5"_s), 2);
    }

    // A batch statement may state how many rows it must change.
    auto refused =
        client->post("/v1/batch", q({{u"items"_s, QJsonArray{
                                                      q({{u"kind"_s, u"execute"_s},
                                                         {u"provider"_s, u"pTmp"_s},
                                                         {u"sql"_s, u"update HPKC set JCS = 6 where HPID = 900"_s}}),
                                                      q({{u"kind"_s, u"execute"_s},
                                                         {u"provider"_s, u"pTmp"_s},
                                                         {u"sql"_s, u"update CK set XH = 1 where ID = -5"_s},
                                                         {u"expectRows"_s, 1}}),
                                                  }}}));
    // The first item changes two rows and is allowed, since it states no count. The second expects
    // 1 row but ID -5 matches none, so the batch fails with 409 at item 1.
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.json.value(u"code"_s).toString(), u"row_changed"_s);
    EXPECT_EQ(refused.json.value(u"item"_s).toInt(), 1);
    // The first item's change was undone with the refused batch.
    EXPECT_EQ(scalar(u"select count(*) from HPKC where JCS = 6"_s), 0);
    // Stating the two rows the update really changes lets it through.
    client->ok("/v1/batch", q({{u"items"_s, QJsonArray{
                                                q({{u"kind"_s, u"execute"_s},
                                                   {u"provider"_s, u"pTmp"_s},
                                                   {u"sql"_s, u"update HPKC set JCS = 6 where HPID = 900"_s},
                                                   {u"expectRows"_s, 2}}),
                                            }}}));
    // Both identical rows now hold JCS 6.
    EXPECT_EQ(scalar(u"select count(*) from HPKC where JCS = 6"_s), 2);
}

TEST_P(ServerCalls, ValuesMustSuitTheirColumnsType) {
    struct Case {
        const char* table;
        QJsonObject values;
        const char* says;
    };
    // Each case is a single insert whose one value does not suit its column, with the text the
    // error must contain. 2023-02-29 is refused as no real day, while 2024-02-29 below is
    // accepted.
    const Case refused[] = {
        {"YG_Pict", q({{u"id"_s, 1.5}}), "column id takes a whole number"},
        {"YG_Pict", q({{u"id"_s, u"abc"_s}}), "column id takes a whole number"},
        {"YG_Pict", q({{u"id"_s, 3000000000.0}}), "out of the range of column id"},
        {"YG_Pict", q({{u"pict"_s, u"not*base64!"_s}}), "column pict takes base64 data"},
        {"YG_Pict", q({{u"pict"_s, 5}}), "column pict takes base64 data"},
        {"YHCKQK", q({{u"RQ"_s, u"2023-02-29"_s}}), "column RQ takes a date"},
        {"YHCKQK", q({{u"RQ"_s, u"yesterday"_s}}), "column RQ takes a date"},
        {"YHCKQK", q({{u"RQ"_s, 20240101}}), "column RQ takes a date"},
        {"YG", q({{u"ZZRQ"_s, u"2024-01-01 25:00:00"_s}}), "column ZZRQ takes a date and time"},
    };
    // Each insert goes through pTmp with the table named, and with maxErrors 0 any refusal rolls
    // the change back.
    for (const Case& c : refused) {
        auto r = client->ok("/v1/apply",
                            q({{u"provider"_s, u"pTmp"_s},
                               {u"table"_s, QLatin1String(c.table)},
                               {u"maxErrors"_s, 0},
                               {u"changes"_s, QJsonArray{q({{u"op"_s, u"insert"_s}, {u"values"_s, c.values}})}}}));
        EXPECT_TRUE(r.value(u"rolledBack"_s).toBool()) << c.says;
        const QString message = r.value(u"errors"_s).toArray().at(0).toObject().value(u"message"_s).toString();
        EXPECT_NE(message.indexOf(QLatin1String(c.says)), -1) << message.toStdString();
    }
    // None of the refused inserts left a row.
    EXPECT_EQ(scalar(u"select count(*) from YG_Pict"_s), 0);

    // Sound values: the text "8" is accepted for ygid and read back as the number 8, and pict
    // takes the base64 text of "abc".
    client->ok(
        "/v1/apply",
        q({{u"provider"_s, u"pTmp"_s},
           {u"table"_s, u"YG_Pict"_s},
           {u"maxErrors"_s, 0},
           {u"changes"_s,
            QJsonArray{q({{u"op"_s, u"insert"_s},
                          {u"values"_s, q({{u"id"_s, 7},
                                           {u"ygid"_s, u"8"_s},
                                           {u"pict"_s, QString::fromLatin1(QByteArray("abc").toBase64())}})}})}}}));
    // A date-time sent to the date column RQ is stored as its day, 2024-02-29.
    client->ok("/v1/apply",
               q({{u"provider"_s, u"pTmp"_s},
                  {u"table"_s, u"YHCKQK"_s},
                  {u"maxErrors"_s, 0},
                  {u"changes"_s,
                   QJsonArray{q({{u"op"_s, u"insert"_s},
                                 {u"values"_s, q({{u"PH"_s, u"t"_s}, {u"RQ"_s, u"2024-02-29 10:00:00"_s}})}})}}}));
    auto pict = client->ok(
        "/v1/open", q({{u"provider"_s, u"pTmp"_s}, {u"sql"_s, u"select pict, ygid from YG_Pict where id = 7"_s}}));
    // Binary data reads back as base64 text, here "YWJj", the base64 of "abc".
    EXPECT_EQ(pict.value(u"rows"_s).toArray().at(0).toArray(), (QJsonArray{u"YWJj"_s, 8}));
    auto day =
        client->ok("/v1/open", q({{u"provider"_s, u"pTmp"_s}, {u"sql"_s, u"select RQ from YHCKQK where PH = 't'"_s}}));
    EXPECT_EQ(day.value(u"rows"_s).toArray().at(0).toArray().at(0).toString(), u"2024-02-29"_s);
}

// Constants written into a statement are held to the same rules as values
// sent to apply, on execute and in a batch alike.
TEST_P(ServerCalls, ConstantsInWriteStatementsMustSuitTheirColumnsType) {
    struct Case {
        const char* sql;
        const char* says;
    };
    // The same kinds of faults as the apply cases, written as constants inside insert and update
    // statements. Each comes with the text its error must contain.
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
    // Each statement is sent twice: alone through execute, and as the second item of a batch whose
    // first item inserts id 99. Both must answer 400 with the same message.
    for (const Case& c : refused) {
        auto direct =
            client->post("/v1/execute", q({{u"provider"_s, u"pTmp"_s}, {u"sql"_s, QString::fromUtf8(c.sql)}}));
        EXPECT_EQ(direct.status, 400) << c.sql;
        EXPECT_NE(direct.json.value(u"error"_s).toString().indexOf(QLatin1String(c.says)), -1) << direct.body;
        auto batched = client->post(
            "/v1/batch", q({{u"items"_s, QJsonArray{q({{u"kind"_s, u"execute"_s},
                                                       {u"provider"_s, u"pTmp"_s},
                                                       {u"sql"_s, u"insert into YG_Pict (id, ygid) values (99, 8)"_s}}),
                                                    q({{u"kind"_s, u"execute"_s},
                                                       {u"provider"_s, u"pTmp"_s},
                                                       {u"sql"_s, QString::fromUtf8(c.sql)}})}}}));
        EXPECT_EQ(batched.status, 400) << c.sql;
        EXPECT_NE(batched.json.value(u"error"_s).toString().indexOf(QLatin1String(c.says)), -1) << batched.body;
    }
    // The id 99 row from every refused batch was undone, and nothing else reached YG_Pict or
    // AppLog.
    EXPECT_EQ(scalar(u"select count(*) from YG_Pict"_s), 0);
    EXPECT_EQ(scalar(u"select count(*) from AppLog where uName = 't'"_s), 0);

    // Sound constants, computed values and nulls pass as before.
    for (const char* sql :
         {"insert into YG_Pict values (-3, '8', null, 'x')",
          "insert into YHCKQK (PH, RQ, JSR) values ('t', #2024-02-29#, '10:00')",
          "update YHCKQK set RQ = '2024-03-01 08:30:00', BZ = 5 where PH = 't'",
          "update YG set CB = true, ZZRQ = '2024-01-01 08:00:00', BYRQ = null where ID = -1",
          "update CK set F1 = '0.13' where ID = -1", "update YG_Pict set ygid = ygid + 0.5, id = -id"})
        client->ok("/v1/execute", q({{u"provider"_s, u"pTmp"_s}, {u"sql"_s, QString::fromUtf8(sql)}}));
    // The update of YHCKQK to its new RQ found and changed the row inserted just before it.
    EXPECT_EQ(scalar(u"select count(*) from YHCKQK where PH = 't' and RQ = '2024-03-01 08:30:00'"_s), 1);
}

// A batch item with rows runs its statement once per row, the values bound
// to its parameters as their columns take them; a refused row names itself
// and undoes the whole batch.
TEST_P(ServerCalls, AStatementRunsForEachRowOfValues) {
    // Reads the first cell of the first row as text.
    auto text = [&](const QString& sql) {
        auto r = client->ok("/v1/open", q({{u"provider"_s, u"pTmp"_s}, {u"sql"_s, sql}}));
        return r.value(u"rows"_s).toArray().at(0).toArray().at(0).toString();
    };
    // Wraps one row of values as a list of rows. A braced list holding a single QJsonArray would
    // copy that array instead of nesting it, so one row is appended here instead.
    auto oneRow = [](const QJsonArray& values) {
        QJsonArray rows;
        rows.append(values);
        return rows;
    };
    // An expectRows below zero, the default, leaves the key out, so the statement may change any
    // number of rows.
    auto rowsItem = [](const char* sql, const QJsonArray& rows, int expectRows = -1) {
        QJsonObject item = q({{u"kind"_s, u"execute"_s},
                              {u"provider"_s, u"pTmp"_s},
                              {u"sql"_s, QString::fromUtf8(sql)},
                              {u"rows"_s, rows}});
        if (expectRows >= 0) item.insert(u"expectRows"_s, expectRows);
        return item;
    };
    // Four parameters; each row in an item's rows supplies all four, in order.
    const char* insert = "Insert Into hp(id,BH,PM,JJ)  Values(?,?,?,?)";
    // Three items: the insert runs once for each of its two rows, the update must change exactly
    // one row, and the last insert sends a date-time to the date column RQ.
    auto ok = client->ok(
        "/v1/batch",
        q({{u"items"_s, QJsonArray{
                            rowsItem(insert, {QJsonArray{9001, u"P1"_s, u"O'Neil ?"_s, 2.5},
                                              QJsonArray{9002, u"P2"_s, u"乙"_s, QJsonValue::Null}}),
                            rowsItem("update hp set PM = ?, JJ = ? where ID = ?", oneRow({u"改"_s, 7, 9002}), 1),
                            rowsItem("insert into YHCKQK (PH, RQ, JE) values (?, ?, ?)",
                                     oneRow({u"rows"_s, u"2024-02-29 10:00:00"_s, 3})),
                        }}}));
    // rowsAffected adds up over the item's rows: two rows inserting one row each gives 2.
    EXPECT_EQ(ok.value(u"results"_s).toArray().at(0).toObject().value(u"rowsAffected"_s).toInt(), 2);
    // The quote and the question mark inside a bound value are stored as they are; the ? is not
    // taken as a parameter.
    EXPECT_EQ(text(u"select BH & ':' & PM from HP where ID = 9001"_s), u"P1:O'Neil ?"_s);
    EXPECT_EQ(text(u"select BH & ':' & PM from HP where ID = 9002"_s), u"P2:改"_s);
    EXPECT_EQ(scalar(u"select JJ from HP where ID = 9001"_s), 2.5);
    // The update replaced ID 9002's null JJ with 7.
    EXPECT_EQ(scalar(u"select JJ from HP where ID = 9002"_s), 7);
    // a date column keeps the day, as apply stores it
    EXPECT_EQ(text(u"select RQ from YHCKQK where PH = 'rows'"_s), u"2024-02-29"_s);

    // `row` is the zero-based index of the failing row within its item. `item` is expected to be 1
    // in every case, because an update always precedes the refused item.
    struct Refused {
        const char* name;
        QJsonObject item;
        int status;
        const char* code;
        int row;
        const char* says;
    };
    // Row 1 fails in the first three cases, after row 0 would have succeeded; the last fails at
    // row 0 with three values for four parameters. The second case's BH p1 is refused as a
    // duplicate key, though it differs from P1 in case.
    const Refused refused[] = {
        {"a value its column cannot hold",
         rowsItem(insert, {QJsonArray{9003, u"P3"_s, u"丙"_s, 1}, QJsonArray{9004, u"P4"_s, u"丁"_s, u"much"_s}}), 400,
         "bad_request", 1, "column JJ takes a number"},
        {"a row the engine refuses",
         rowsItem(insert, {QJsonArray{9003, u"P3"_s, u"丙"_s, 1}, QJsonArray{9004, u"p1"_s, u"丁"_s, 1}}), 400,
         "duplicate_key", 1, ""},
        {"a row that changes no row",
         rowsItem("update hp set PM = ? where ID = ?", {QJsonArray{u"x"_s, 9001}, QJsonArray{u"y"_s, -7}}, 1), 409,
         "row_changed", 1, "expected 1"},
        {"a row short of values", rowsItem(insert, oneRow({9003, u"P3"_s, u"丙"_s})), 400, "bad_request", 0,
         "takes 4 values"},
    };
    // Item 0 marks ID 9001 with PM 'gone', so a surviving mark would show the batch was not fully
    // undone.
    for (const Refused& r : refused) {
        auto answer = client->post(
            "/v1/batch", q({{u"items"_s, QJsonArray{q({{u"kind"_s, u"execute"_s},
                                                       {u"provider"_s, u"pTmp"_s},
                                                       {u"sql"_s, u"update HP set PM = 'gone' where ID = 9001"_s}}),
                                                    r.item}}}));
        EXPECT_EQ(answer.status, r.status) << r.name << ": " << answer.body;
        EXPECT_EQ(answer.json.value(u"code"_s).toString(), QLatin1String(r.code)) << r.name;
        EXPECT_EQ(answer.json.value(u"item"_s).toInt(), 1) << r.name;
        // A missing row field reads as -1, which matches none of the expected rows.
        EXPECT_EQ(answer.json.value(u"row"_s).toInt(-1), r.row) << r.name;
        EXPECT_NE(answer.json.value(u"error"_s).toString().indexOf(QLatin1String(r.says)), -1) << answer.body;
        // Neither the mark of item 0, nor the first row of the refused item, nor the x of the
        // update case survived.
        EXPECT_EQ(scalar(u"select count(*) from HP where ID in (9003, 9004) or PM in ('gone', 'x')"_s), 0) << r.name;
    }

    // Parameters never run without their values (they would store nulls).
    const QString insertText = QString::fromUtf8(insert);
    // A statement with parameters and no rows is refused on execute, in a batch and on open alike.
    EXPECT_EQ(client->post("/v1/execute", q({{u"provider"_s, u"pTmp"_s}, {u"sql"_s, insertText}})).status, 400);
    EXPECT_EQ(
        client
            ->post(
                "/v1/batch",
                q({{u"items"_s,
                    QJsonArray{q({{u"kind"_s, u"execute"_s}, {u"provider"_s, u"pTmp"_s}, {u"sql"_s, insertText}})}}}))
            .status,
        400);
    EXPECT_EQ(client->post("/v1/open", q({{u"provider"_s, u"pTmp"_s}, {u"sql"_s, u"select * from HP where ID = ?"_s}}))
                  .status,
              400);
    // No row with a null BH and none above 9002, so none of the refused calls stored anything.
    EXPECT_EQ(scalar(u"select count(*) from HP where BH is null or ID > 9002"_s), 0);
}

// A till that lost the answer sends its sale again with the same id: the
// server answers with the first answer and stores nothing twice.
TEST_P(ServerCalls, ARepeatedRequestIdGetsTheFirstAnswerAndChangesNothing) {
    // A batch carrying a requestId: it inserts ID 80 with XH 0, then adds one to XH.
    const QJsonObject sale = q(
        {{u"requestId"_s, u"till1-0001"_s},
         {u"items"_s,
          QJsonArray{
              q({{u"kind"_s, u"apply"_s},
                 {u"provider"_s, u"pCk"_s},
                 {u"maxErrors"_s, 0},
                 {u"changes"_s, QJsonArray{q({{u"op"_s, u"insert"_s},
                                              {u"values"_s, q({{u"ID"_s, 80}, {u"MC"_s, u"售"_s}, {u"XH"_s, 0}})}})}}}),
              q({{u"kind"_s, u"execute"_s},
                 {u"provider"_s, u"pTmp"_s},
                 {u"sql"_s, u"update CK set XH = XH + 1 where ID = 80"_s}}),
          }}});
    const QJsonObject first = client->ok("/v1/batch", sale);
    // The repeat returns the stored answer unchanged, and ID 80 exists once.
    EXPECT_EQ(client->ok("/v1/batch", sale), first);
    EXPECT_EQ(scalar(u"select count(*) from CK where ID = 80"_s), 1);

    struct Call {
        const char* path;
        QJsonObject body;
    };
    // A bill number, an execute and an apply, each sent twice under a request id of its own. The
    // requestId is built from the path, so the three calls never share one.
    const Call calls[] = {
        {"/v1/billNo", q({{u"key"_s, u"XSD1"_s}})},
        {"/v1/execute", q({{u"provider"_s, u"pTmp"_s}, {u"sql"_s, u"update CK set XH = XH + 1 where ID = 80"_s}})},
        {"/v1/apply", q({{u"provider"_s, u"pCk"_s},
                         {u"changes"_s, QJsonArray{q({{u"op"_s, u"insert"_s},
                                                      {u"values"_s, q({{u"ID"_s, 81}, {u"MC"_s, u"再"_s}})}})}}})},
    };
    for (const Call& c : calls) {
        QJsonObject body = c.body;
        body.insert(u"requestId"_s, u"id-"_s + QLatin1String(c.path));
        const QJsonObject answer = client->ok(c.path, body);
        EXPECT_EQ(client->ok(c.path, body), answer) << c.path;
    }
    // XH went 0 to 1 in the batch and 1 to 2 in the first execute; neither repeat added to it.
    EXPECT_EQ(scalar(u"select XH from CK where ID = 80"_s), 2);
    EXPECT_EQ(scalar(u"select count(*) from CK where ID = 81"_s), 1);
    // The first XSD1 call drew 1 and its repeat drew nothing, so a new request id gets 2.
    EXPECT_EQ(
        client->ok("/v1/billNo", q({{u"key"_s, u"XSD1"_s}, {u"requestId"_s, u"other"_s}})).value(u"seq"_s).toInt(), 2);

    // A refused call is not remembered: sent again once mended, it runs.
    QJsonObject bad = q(
        {{u"requestId"_s, u"till1-0002"_s}, {u"provider"_s, u"pTmp"_s}, {u"sql"_s, u"update NoSuchTable set X = 1"_s}});
    // The refused call is not remembered, so the same requestId carrying a sound statement then
    // runs and changes one row.
    EXPECT_EQ(client->post("/v1/execute", bad).status, 400);
    bad.insert(u"sql"_s, u"update CK set XH = 7 where ID = 80"_s);
    EXPECT_EQ(client->ok("/v1/execute", bad).value(u"rowsAffected"_s).toInt(), 1);
    // A requestId that is a number and not text is refused.
    EXPECT_EQ(
        client->post("/v1/execute", q({{u"requestId"_s, 5}, {u"provider"_s, u"pTmp"_s}, {u"sql"_s, u"select 1"_s}}))
            .status,
        400);
}

TEST_P(ServerCalls, BillCounterStartsAtOneAndNeverRepeatsUnderConcurrency) {
    // A key with no counter row yet gives 1, and MaxNo is left at 2: the row holds the next number
    // to hand out.
    EXPECT_EQ(client->ok("/v1/billNo", q({{u"key"_s, u"CGSH200805"_s}})).value(u"seq"_s).toInt(), 1);
    EXPECT_EQ(scalar(u"select MaxNo from MaxBillNo where TableName = 'CGSH200805'"_s), 2);
    // A row preset to MaxNo 0 also gives 1, and also leaves MaxNo at 2.
    client->ok("/v1/execute", q({{u"provider"_s, u"pTmp"_s},
                                 {u"sql"_s, u"insert into MaxBillNo(TableName, MaxNo) values ('XSKD200805', 0)"_s}}));
    EXPECT_EQ(client->ok("/v1/billNo", q({{u"key"_s, u"XSKD200805"_s}})).value(u"seq"_s).toInt(), 1);
    EXPECT_EQ(scalar(u"select MaxNo from MaxBillNo where TableName = 'XSKD200805'"_s), 2);

    // Eight tills drawing 100 numbers each: 800 in all.
    constexpr int kClients = 8, kEach = 100;
    // The tills never call ConnectAct, so each body names the account set itself.
    const Drawn numbers = drawAtOnce(server.port(), kClients, kEach, "/v1/billNo",
                                     q({{u"account"_s, u"001"_s}, {u"key"_s, u"PS202612"_s}}), u"seq"_s);
    ASSERT_EQ(numbers.answers, std::size_t(kClients * kEach));
    const std::set<qint64>& all = numbers.values;
    // 800 distinct values running from 1 to 800 means no number was repeated and none was skipped.
    EXPECT_EQ(all.size(), size_t(kClients * kEach));
    EXPECT_EQ(*all.begin(), 1);
    EXPECT_EQ(*all.rbegin(), kClients * kEach);
}

// Tills reserving blocks of numbers at once (for selling offline) get ranges
// that never overlap each other or a single number drawn meanwhile; a count
// out of range is refused and moves nothing.
TEST_P(ServerCalls, BillNumberBlocksDrawnAtOnceDoNotOverlap) {
    // Two tills each reserve 30 blocks of 25 numbers, 1500 in all, while a third draws 30 single
    // numbers: 1530 numbers.
    constexpr int kClients = 2, kEach = 30, kBlock = 25;
    const QJsonObject block = q({{u"account"_s, u"001"_s}, {u"key"_s, u"LSKD202612"_s}, {u"count"_s, kBlock}});
    std::vector<qint64> singles;
    // Draws single numbers while the blocks are being reserved, so the two kinds of draw
    // interleave.
    std::thread single([&] {
        HttpJson till(server.port(), "single");
        for (int i = 0; i < kEach; ++i)
            singles.push_back(till.ok("/v1/billNo", q({{u"account"_s, u"001"_s}, {u"key"_s, u"LSKD202612"_s}}))
                                  .value(u"seq"_s)
                                  .toInteger());
    });
    // Each block answer carries only the first number of its block.
    const Drawn firsts = drawAtOnce(server.port(), kClients, kEach, "/v1/billNo", block, u"seq"_s);
    single.join();
    ASSERT_EQ(firsts.answers, std::size_t(kClients * kEach));
    std::set<qint64> all(singles.begin(), singles.end());
    // Each block is expanded to its 25 numbers; an insert that finds the number already present
    // marks an overlap.
    for (qint64 first : firsts.values)
        for (qint64 n = first; n < first + kBlock; ++n) EXPECT_TRUE(all.insert(n).second) << n;
    // 2 × 30 × 25 + 30 = 1530.
    const std::size_t total = std::size_t(kClients * kEach * kBlock + kEach);
    EXPECT_EQ(all.size(), total);
    // The lowest number is 1 and the highest 1530, with 1530 distinct values, so the blocks and
    // singles cover 1 to 1530 with no gap.
    EXPECT_EQ(*all.begin(), 1);
    EXPECT_EQ(*all.rbegin(), qint64(total));

    // A count of 0, of 1001, a fraction and a count sent as text are each refused.
    for (const QJsonValue& bad : {QJsonValue(0), QJsonValue(1001), QJsonValue(2.5), QJsonValue(u"5"_s)})
        EXPECT_EQ(client->post("/v1/billNo", q({{u"key"_s, u"LSKD202612"_s}, {u"count"_s, bad}})).status, 400)
            << bad.toVariant().toString().toStdString();
    // MaxNo is 1531, the next number after 1530, so the refused calls moved nothing.
    EXPECT_EQ(scalar(u"select MaxNo from MaxBillNo where TableName = 'LSKD202612'"_s), double(total + 1));
}

// Workstations adding records at once draw their IDs from the table's counter:
// never the same one, and always above the rows the table holds (a set an
// older version filled, a row stored another way since).
TEST_P(ServerCalls, IdsDrawnAtOnceForOneTableAreDistinctAndAboveItsRows) {
    // A row written straight into CK with ID 5000, so the counter must start above it.
    client->ok("/v1/execute",
               q({{u"provider"_s, u"pTmp"_s}, {u"sql"_s, u"insert into CK(ID, MC, F1) values (5000, '旧仓', 1)"_s}}));
    // Four workstations drawing 40 IDs each: 160 IDs, expected to run from 5001 to 5160.
    constexpr int kClients = 4, kEach = 40;
    const Drawn ids = drawAtOnce(server.port(), kClients, kEach, "/v1/nextId",
                                 q({{u"account"_s, u"001"_s}, {u"table"_s, u"CK"_s}}), u"id"_s);
    ASSERT_EQ(ids.answers, std::size_t(kClients * kEach));
    const std::set<qint64>& all = ids.values;
    EXPECT_EQ(all.size(), std::size_t(kClients * kEach));
    EXPECT_EQ(*all.begin(), 5001);
    EXPECT_EQ(*all.rbegin(), 5000 + kClients * kEach);

    const auto next = [&](const QString& table) {
        return client->ok("/v1/nextId", q({{u"table"_s, table}})).value(u"id"_s).toInteger();
    };
    // Another row stored straight in CK at 6000, after the concurrent draws.
    client->ok("/v1/execute",
               q({{u"provider"_s, u"pTmp"_s}, {u"sql"_s, u"insert into CK(ID, MC, F1) values (6000, '导入仓', 1)"_s}}));
    // The counter rises above 6000 even though it had already handed out up to 5160. The table
    // name matches in any case: ck and CK draw from one counter, giving 6001 and then 6002.
    EXPECT_EQ(next(u"ck"_s), 6001);
    EXPECT_EQ(next(u"CK"_s), 6002);
    // Each table counts on its own.
    EXPECT_EQ(next(u"BM"_s), qint64(scalar(u"select iif(isnull(max(ID)), 0, max(ID)) from BM"_s)) + 1);
    // An unknown table, HPKC, which has no ID column, and an empty name are each refused.
    for (const char* table : {"NoSuchTable", "HPKC", ""}) {
        const auto refused = client->post("/v1/nextId", q({{u"table"_s, QLatin1String(table)}}));
        EXPECT_EQ(refused.status, 400) << table;
    }
}

// An import draws the IDs of its new rows as one block: every ID of it is
// reserved, it lies above the number the caller names (IDs rows elsewhere
// still refer to), and a resend under the same request id gets the same block.
TEST_P(ServerCalls, ABlockOfIdsIsReservedWholeAboveWhatTheCallerNames) {
    const auto draw = [&](const QJsonObject& body) {
        return client->ok("/v1/nextId", body).value(u"id"_s).toInteger();
    };
    // HP's highest ID, or 0 when the table is empty.
    const qint64 top = qint64(scalar(u"select iif(isnull(max(ID)), 0, max(ID)) from HP"_s));
    const QJsonObject block = q({{u"table"_s, u"HP"_s}, {u"count"_s, 50}, {u"requestId"_s, u"import-1"_s}});
    const qint64 first = draw(block);
    // The block starts right above the highest stored ID.
    EXPECT_EQ(first, top + 1);
    EXPECT_EQ(draw(block), first);
    // The next single ID follows the whole block: first + 50, so all 50 IDs stay reserved.
    EXPECT_EQ(draw(q({{u"table"_s, u"HP"_s}})), first + 50);
    // A floor of 900000 puts the block of 3 at 900001 to 900003, and the next single ID is 900004.
    EXPECT_EQ(draw(q({{u"table"_s, u"HP"_s}, {u"count"_s, 3}, {u"above"_s, 900000}})), 900001);
    EXPECT_EQ(draw(q({{u"table"_s, u"HP"_s}})), 900004);

    // Refused inputs for count and above. Cases that leave `above` as {} send it as JSON null, so
    // only their count is at fault.
    const struct {
        const char* what;
        QJsonValue count, above;
    } bad[] = {
        {"no IDs", 0, {}},
        {"a negative count", -5, {}},
        {"a count in text", u"5"_s, {}},
        {"half an ID", 2.5, {}},
        {"more than a sheet", 1e9, {}},
        {"a negative floor", 1, -1},
        {"a floor in text", 1, u"7"_s},
        {"a floor past a register's IDs", 1, 3e9},
    };
    for (const auto& b : bad) {
        const QJsonObject body = q({{u"table"_s, u"HP"_s}, {u"count"_s, b.count}, {u"above"_s, b.above}});
        EXPECT_EQ(client->post("/v1/nextId", body).status, 400) << b.what;
    }
    // 900005 follows directly on 900004, so none of the refused calls reserved an ID.
    EXPECT_EQ(draw(q({{u"table"_s, u"HP"_s}})), 900005);
}

// A write whose body lacks the protocol's form is refused whole: nothing of
// it is stored, and a fault in a batch item names the item.
TEST_P(ServerCalls, AMalformedWriteIsRefusedAndStoresNothing) {
    // A sound insert and a sound execute, each paired with a fault so the test can show that the
    // sound part is not stored either.
    const QJsonObject insert = q({{u"op"_s, u"insert"_s}, {u"values"_s, q({{u"ID"_s, 71}, {u"MC"_s, u"坏仓"_s}})}});
    const QJsonObject execute = q({{u"kind"_s, u"execute"_s},
                                   {u"provider"_s, u"pTmp"_s},
                                   {u"sql"_s, u"insert into CK(ID, MC, F1) values (71, '坏仓', 1)"_s}});
    // An item of -1 means the answer must carry no item field; toInt(-1) below reads a missing
    // field as -1.
    const struct {
        const char* name;
        const char* path;
        QJsonObject body;
        int item;
    } cases[] = {
        {"changes that are no list", "/v1/apply", q({{u"provider"_s, u"pCk"_s}, {u"changes"_s, insert}}), -1},
        {"a change of no known kind", "/v1/apply",
         q({{u"provider"_s, u"pCk"_s}, {u"changes"_s, QJsonArray{insert, q({{u"op"_s, u"upsert"_s}})}}}), -1},
        {"items that are no list", "/v1/batch", q({{u"items"_s, execute}}), -1},
        {"a batch item of no known kind", "/v1/batch",
         q({{u"items"_s, QJsonArray{execute, q({{u"kind"_s, u"merge"_s}})}}}), 1},
        {"rows that are no list", "/v1/batch",
         q({{u"items"_s, QJsonArray{execute, q({{u"kind"_s, u"execute"_s},
                                                {u"provider"_s, u"pTmp"_s},
                                                {u"sql"_s, u"delete from CK where ID = ?"_s},
                                                {u"rows"_s, 71}})}}}),
         1},
    };
    // Each malformed body gets 400 with code bad_request. Where a batch item is at fault, the
    // answer names its index.
    for (const auto& c : cases) {
        const auto r = client->post(c.path, c.body);
        EXPECT_EQ(r.status, 400) << c.name;
        EXPECT_EQ(r.json.value(u"code"_s).toString(), u"bad_request"_s) << c.name;
        EXPECT_EQ(r.json.value(u"item"_s).toInt(-1), c.item) << c.name;
        // The sound insert of ID 71 that came with each malformed body was never stored.
        EXPECT_EQ(scalar(u"select count(*) from CK where ID = 71"_s), 0) << c.name;
    }
}

// Two servers on one PostgreSQL schema: the counter's row lock keeps their
// numbers apart.
TEST(SeveralServers, BillNumbersStayDistinctAcrossServers) {
    // Runs only when a PostgreSQL connection is configured, since it needs one schema shared by
    // two servers.
    if (!PgTestSchema::conninfo()) GTEST_SKIP() << "PostgreSQL cases skipped: SHOPDESK_TEST_PG is not set";
    std::unique_ptr<PgTestSchema> schema;
    TestServer first, second;
    // The first server serves a PostgreSQL schema, and the second adopts an account set "001" on
    // the same location, so both draw from the same counter row.
    schema = serveFromPostgres(first);
    second.api().registry().adopt("001", std::make_shared<server::AccountSet>("001", schema->location()));
    constexpr int kClients = 8, kEach = 100;
    // Presized so each thread appends only to its own slot, as in drawAtOnce.
    std::vector<std::vector<int>> drawn(kClients);
    std::vector<std::thread> tills;
    for (int t = 0; t < kClients; ++t)
        tills.emplace_back([&, t] {
            // Odd-numbered tills call the second server and even-numbered ones the first.
            HttpJson till((t % 2 ? second : first).port(), "till-" + std::to_string(t));
            for (int i = 0; i < kEach; ++i)
                drawn[t].push_back(till.ok("/v1/billNo", q({{u"account"_s, u"001"_s}, {u"key"_s, u"XS202612"_s}}))
                                       .value(u"seq"_s)
                                       .toInt());
        });
    for (auto& t : tills) t.join();
    std::set<int> all;
    for (const auto& d : drawn) all.insert(d.begin(), d.end());
    // 800 distinct numbers from 1 to 800 across both servers.
    EXPECT_EQ(all.size(), std::size_t(kClients * kEach));
    EXPECT_EQ(*all.begin(), 1);
    EXPECT_EQ(*all.rbegin(), kClients * kEach);
}

TEST_P(ServerCalls, SetFilterNarrowsTheProvidersNextQueries) {
    const double all = scalar(u"select count(*) from HP"_s);
    // A filter of ID <= 3 leaves three rows, so HP must hold IDs 1 to 3.
    client->ok("/v1/method", q({{u"name"_s, u"SetFilter"_s}, {u"args"_s, QJsonArray{u"Hp"_s, u"ID <= 3"_s}}}));
    auto r = client->ok("/v1/open", q({{u"provider"_s, u"pHp"_s}, {u"sql"_s, u"select * from HP"_s}}));
    EXPECT_EQ(r.value(u"rows"_s).toArray().size(), 3);
    // An empty filter removes the filter, and all rows come back.
    client->ok("/v1/method", q({{u"name"_s, u"SetFilter"_s}, {u"args"_s, QJsonArray{u"Hp"_s, u""_s}}}));
    r = client->ok("/v1/open", q({{u"provider"_s, u"pHp"_s}, {u"sql"_s, u"select * from HP"_s}}));
    EXPECT_EQ(r.value(u"rows"_s).toArray().size(), int(all));
    // a filter is refused when it is set, not at every later query
    EXPECT_EQ(
        client->post("/v1/method", q({{u"name"_s, u"SetFilter"_s}, {u"args"_s, QJsonArray{u"Hp"_s, u"ID <= ?"_s}}}))
            .status,
        400);
    // The open after that refusal still succeeds, so the refused filter was not kept for later
    // queries.
    client->ok("/v1/open", q({{u"provider"_s, u"pHp"_s}, {u"sql"_s, u"select * from HP"_s}}));
}

}  // namespace

namespace {

// Not parameterized: it runs once, on the test server as it starts, with no engine chosen.
TEST(ServerProviders, OwnQueriesAddTheJoinedColumns) {
    TestServer server;
    HttpJson client(server.port());
    client.ok("/v1/method",
              QJsonObject{{u"name"_s, u"ConnectAct"_s}, {u"args"_s, QJsonArray{u""_s, u"001"_s, u""_s, u""_s}}});
    struct Case {
        const char* provider;
        const char* column;
    };
    // Each provider, paired with a joined column its own query must report among its fields.
    for (const Case& c :
         {Case{"pBm", "ParentName"}, Case{"pItemType", "ParentName"}, Case{"pPub_Project", "ParentName"},
          Case{"pAppUserGroup", "mc"}, Case{"pSfkfs", "aZHMC"}, Case{"pYhckqk", "aZRZHMC"}, Case{"pHp", "JQJ"}}) {
        // No sql is sent, so the provider runs its own query.
        auto r = client.ok("/v1/open", QJsonObject{{u"provider"_s, QLatin1String(c.provider)}});
        bool found = false;
        for (const auto& f : r.value(u"fields"_s).toArray())
            found = found || f.toObject().value(u"name"_s).toString() == QLatin1String(c.column);
        EXPECT_TRUE(found) << c.provider;
    }
    // Saving through such a provider writes its own table.
    auto rows = client.ok("/v1/open", QJsonObject{{u"provider"_s, u"pBm"_s}}).value(u"rows"_s).toArray();
    ASSERT_FALSE(rows.isEmpty());
    // The insert carries ParentName, a joined column; errorCount 0 shows it is passed over and not
    // refused.
    auto r = client.ok(
        "/v1/apply",
        QJsonObject{{u"provider"_s, u"pBm"_s},
                    {u"maxErrors"_s, -1},
                    {u"changes"_s, QJsonArray{QJsonObject{{u"op"_s, u"insert"_s},
                                                          {u"values"_s, QJsonObject{{u"ID"_s, 77},
                                                                                    {u"MC"_s, u"分部"_s},
                                                                                    {u"ParentCode"_s, 1},
                                                                                    {u"ParentName"_s, u"总部"_s}}}}}}});
    EXPECT_EQ(r.value(u"errorCount"_s).toInt(), 0);
}

}  // namespace
