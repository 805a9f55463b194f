// The ledger's sums by goods item, warehouse and month follow whatever a
// client's statements write into the ledger, on both engines, and the check
// finds them equal to the ledger.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <atomic>
#include <sstream>
#include <thread>

#include "CommandLine.h"
#include "EngineParam.h"
#include "HttpJson.h"
#include "TestServer.h"
#include "api/AccountChecks.h"
#include "api/ServerApi.h"
#include "api/StockPeriods.h"
#include "db/DbConnection.h"
#include "db/DbLocation.h"
#include "schema/AccountSchema.h"

using namespace Qt::StringLiterals;

namespace {

QJsonObject q(std::initializer_list<QPair<QString, QJsonValue>> args) { return QJsonObject(args); }

// Every kept month as "HPID CKID YM SL JE HS".
QStringList monthsOf(HttpJson& client) {
    const QJsonArray rows =
        client
            .ok("/v1/open",
                q({{u"provider"_s, u"pTmp"_s},
                   {u"sql"_s, u"select HPID, CKID, YM, SL, JE, HS from Inv_ItemMonth order by HPID, CKID, YM"_s}}))
            .value(u"rows"_s)
            .toArray();
    QStringList out;
    for (const QJsonValue& r : rows) {
        QStringList cells;
        for (const QJsonValue& v : r.toArray()) cells << QString::number(v.toDouble());
        out << cells.join(u' ');
    }
    return out;
}

class StockPeriodsOnEngines : public ::testing::TestWithParam<jetsql::Engine> {};
INSTANTIATE_TEST_SUITE_P(Engines, StockPeriodsOnEngines, bothEngines(), engineParamName);

TEST_P(StockPeriodsOnEngines, MonthsFollowEveryLedgerWriteAndTheCheckFindsThemEqual) {
    std::unique_ptr<PgTestSchema> onPostgres;
    TestServer server;
    SERVE_ON_ENGINE(GetParam(), server, onPostgres);
    HttpJson client(server.port());
    client.ok("/v1/method", q({{u"name"_s, u"ConnectAct"_s}, {u"args"_s, QJsonArray{u""_s, u"001"_s, u""_s, u""_s}}}));
    const auto run = [&](const QString& sql) {
        // the ledger is the server's: written here by its own tool
        std::ostringstream out, err;
        ASSERT_EQ(server::runSqlCommand(server.api(), "001", sql.toStdString(), out, err), 0) << err.str();
    };
    const auto months = [&] { return monthsOf(client); };
    const auto ledger = u"insert into Inv_ItemList(RQ, BillType, Flag, DJBH, HPID, HH, SL, DJ, JE, CKID) values "_s;
    run(ledger + u"(#2025-02-10#, 'CS', 1, 'CS1', 1, 1, 10, 5, 50, 1)"_s);
    run(ledger + u"(#2025-02-20#, 'XS', -1, 'XS1', 1, 1, 4, 5, 20, 1)"_s);
    run(ledger + u"(#2025-03-01#, 'CS', 1, 'CS2', 1, 1, 3, 2, 6, 2)"_s);
    run(ledger + u"(#2025-03-02#, 'CS', 1, 'CS3', 2, 1, 2.5, 2, 5, 1)"_s);
    EXPECT_EQ(months(), (QStringList{u"1 1 202502 6 30 2"_s, u"1 2 202503 3 6 1"_s, u"2 1 202503 2.5 5 1"_s}));
    run(u"update Inv_ItemList set RQ = #2025-03-05# where DJBH = 'XS1'"_s);
    run(u"delete from Inv_ItemList where DJBH = 'CS2'"_s);
    EXPECT_EQ(months(), (QStringList{u"1 1 202502 10 50 1"_s, u"1 1 202503 -4 -20 1"_s, u"2 1 202503 2.5 5 1"_s}));

    // rows written by hand belong to no bill: "ledger rows" finds them
    std::ostringstream out, err;
    server::runCheckCommand(server.api().registry(), "001", out, err);
    EXPECT_NE(out.str().find("stock periods: no difference"), std::string::npos) << out.str() << err.str();
}

// What an audit, an un-audit or a statement of the administrator writes at
// once: each month, warehouse and goods item it touches moves by all of its
// rows, rows moved by one update leave their months and join others, and an
// update of nothing summed moves nothing.
TEST_P(StockPeriodsOnEngines, OneStatementOverSeveralMonthsAndWarehousesMovesEachOnce) {
    std::unique_ptr<PgTestSchema> onPostgres;
    TestServer server;
    SERVE_ON_ENGINE(GetParam(), server, onPostgres);
    HttpJson client(server.port());
    client.ok("/v1/method", q({{u"name"_s, u"ConnectAct"_s}, {u"args"_s, QJsonArray{u""_s, u"001"_s, u""_s, u""_s}}}));
    const auto run = [&](const QString& sql) {
        // the ledger is the server's: written here by its own tool
        std::ostringstream out, err;
        ASSERT_EQ(server::runSqlCommand(server.api(), "001", sql.toStdString(), out, err), 0) << err.str();
    };
    run(u"insert into Inv_ItemList(RQ, BillType, Flag, DJBH, HPID, HH, SL, DJ, JE, CKID) values "
        "(#2025-01-31#, 'CS', 1, 'CS0', 1, 1, 1, 1, 1, 1)"_s);
    // a receipt's lines: two in one month, others in other months, goods and
    // warehouses, one without a warehouse (in no month)
    const auto line = u"insert into CGSH(ZBID, HH, RQ, CKID, HPID, SL, DJ, DJBH) values "_s;
    run(line + u"(7, 1, #2025-01-05#, 1, 1, 2, 1.5, 'CS1')"_s);
    run(line + u"(7, 2, #2025-01-20#, 1, 1, 3, 0.5, 'CS1')"_s);
    run(line + u"(7, 3, #2025-02-03#, 2, 1, 4, 0.25, 'CS1')"_s);
    run(line + u"(7, 4, #2025-03-09#, 1, 2, 1.5, 2, 'CS1')"_s);
    run(line + u"(7, 5, #2025-03-10#, null, 2, 9, 1, 'CS1')"_s);
    const auto post = [&](const QString& billNo, int flag) {
        run(u"insert into Inv_ItemList(RQ, BillType, Flag, DJBH, HPID, HH, SL, DJ, JE, CKID) select RQ, 'CS', %1, "
            "'%2', HPID, HH, SL, DJ, SL * DJ, CKID from CGSH where ZBID = 7"_s.arg(flag)
                .arg(billNo));
    };
    post(u"CS1"_s, 1);
    post(u"XS1"_s, -1);
    post(u"CS2"_s, 1);
    EXPECT_EQ(monthsOf(client), (QStringList{u"1 1 202501 6 5.5 7"_s, u"1 2 202502 4 1 3"_s, u"2 1 202503 1.5 3 3"_s}));

    // nothing summed changes: the months stay as they are
    run(u"update Inv_ItemList set Employee = '张伟' where DJBH <> 'CS0'"_s);
    run(u"update Inv_ItemList set SL = SL, RQ = RQ"_s);
    EXPECT_EQ(monthsOf(client), (QStringList{u"1 1 202501 6 5.5 7"_s, u"1 2 202502 4 1 3"_s, u"2 1 202503 1.5 3 3"_s}));

    // one update moves a bill's rows out of three months into one, another
    // its February row into the other warehouse's March
    run(u"update Inv_ItemList set RQ = #2025-04-02# where DJBH = 'CS2'"_s);
    run(u"update Inv_ItemList set CKID = 1, RQ = #2025-03-15# where DJBH = 'XS1' and CKID = 2"_s);
    EXPECT_EQ(monthsOf(client), (QStringList{u"1 1 202501 1 1 5"_s, u"1 1 202503 -4 -1 1"_s, u"1 1 202504 5 4.5 2"_s,
                                             u"1 2 202502 4 1 1"_s, u"1 2 202504 4 1 1"_s, u"2 1 202503 0 0 2"_s,
                                             u"2 1 202504 1.5 3 1"_s}));

    // an un-audit takes a bill's rows out of every month at once; months left
    // without rows go
    run(u"delete from Inv_ItemList where DJBH = 'CS1' or DJBH = 'CS2'"_s);
    EXPECT_EQ(monthsOf(client),
              (QStringList{u"1 1 202501 -4 -3.5 3"_s, u"1 1 202503 -4 -1 1"_s, u"2 1 202503 -1.5 -3 1"_s}));

    // rows written by hand belong to no bill: "ledger rows" finds them
    std::ostringstream out, err;
    server::runCheckCommand(server.api().registry(), "001", out, err);
    EXPECT_NE(out.str().find("stock periods: no difference"), std::string::npos) << out.str() << err.str();
}

// Two clerks audit and un-audit receipts of the same goods at once, their
// lines in opposite orders, on two servers of one PostgreSQL database: each
// statement takes the months it moves in one order, so neither waits for the
// other in a circle (the database would end one of them as a deadlock).
TEST(StockPeriodsOnPostgres, AuditsOfTheSameGoodsInOppositeOrdersAtOnceBothGoThrough) {
    if (!PgTestSchema::conninfo()) GTEST_SKIP() << "PostgreSQL cases skipped: SHOPDESK_TEST_PG is not set";
    PgTestSchema schema;
    auto setup = server::openDb(schema.location());
    setup->begin();
    schema::ensureStockPeriods(*setup);
    setup->exec(
        "INSERT INTO cgsh (zbid, hh, rq, ckid, hpid, sl, dj) SELECT 1, g, '2025-03-0' || (1 + g % 3), 1, g, 1, 2 FROM "
        "generate_series(1, 400) g; INSERT INTO cgsh (zbid, hh, rq, ckid, hpid, sl, dj) SELECT 2, g, '2025-03-0' || "
        "(1 + g % 3), 1, 401 - g, 2, 3 FROM generate_series(1, 400) g");
    setup->commit();
    std::atomic<int> failures{0};
    std::string failure;
    const auto clerk = [&](int receipt) {
        try {
            auto db = server::openDb(schema.location());
            const std::string no = "'CS" + std::to_string(receipt) + "'";
            for (int round = 0; round < 8; ++round) {
                db->begin();
                db->exec(
                    "INSERT INTO inv_itemlist (rq, billtype, flag, djbh, hpid, hh, sl, dj, je, ckid) SELECT rq, "
                    "'CS', 1, " +
                    no + ", hpid, hh, sl, dj, sl * dj, ckid FROM cgsh WHERE zbid = " + std::to_string(receipt) +
                    " ORDER BY hh");
                db->commit();
                db->begin();
                db->exec("DELETE FROM inv_itemlist WHERE djbh = " + no);
                db->commit();
            }
        } catch (const std::exception& e) {
            if (failures++ == 0) failure = e.what();
        }
    };
    std::thread first(clerk, 1), second(clerk, 2);
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0) << failure;
    EXPECT_TRUE(server::stockPeriodDifferences(*setup).empty());
}

}  // namespace
