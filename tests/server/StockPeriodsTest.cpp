// The ledger's sums by goods item, warehouse and month follow whatever a
// client's statements write into the ledger, on both engines, and the check
// finds them equal to the ledger.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <sstream>

#include "EngineParam.h"
#include "HttpJson.h"
#include "TestServer.h"
#include "api/AccountChecks.h"
#include "api/ServerApi.h"

using namespace Qt::StringLiterals;

namespace {

QJsonObject q(std::initializer_list<QPair<QString, QJsonValue>> args) { return QJsonObject(args); }

class StockPeriodsOnEngines : public ::testing::TestWithParam<jetsql::Engine> {};
INSTANTIATE_TEST_SUITE_P(Engines, StockPeriodsOnEngines, bothEngines(), engineParamName);

TEST_P(StockPeriodsOnEngines, MonthsFollowEveryLedgerWriteAndTheCheckFindsThemEqual) {
    std::unique_ptr<PgTestSchema> onPostgres;
    TestServer server;
    SERVE_ON_ENGINE(GetParam(), server, onPostgres);
    HttpJson client(server.port());
    client.ok("/v1/method", q({{u"name"_s, u"ConnectAct"_s}, {u"args"_s, QJsonArray{u""_s, u"001"_s, u""_s, u""_s}}}));
    const auto run = [&](const QString& sql) {
        client.ok("/v1/execute", q({{u"provider"_s, u"pTmp"_s}, {u"sql"_s, sql}}));
    };
    const auto months = [&] {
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
    };
    const auto ledger = u"insert into Inv_ItemList(RQ, BillType, Flag, DJBH, HPID, HH, SL, DJ, JE, CKID) values "_s;
    run(ledger + u"(#2025-02-10#, 'CS', 1, 'CS1', 1, 1, 10, 5, 50, 1)"_s);
    run(ledger + u"(#2025-02-20#, 'XS', -1, 'XS1', 1, 1, 4, 5, 20, 1)"_s);
    run(ledger + u"(#2025-03-01#, 'CS', 1, 'CS2', 1, 1, 3, 2, 6, 2)"_s);
    run(ledger + u"(#2025-03-02#, 'CS', 1, 'CS3', 2, 1, 2.5, 2, 5, 1)"_s);
    EXPECT_EQ(months(), (QStringList{u"1 1 202502 6 30 2"_s, u"1 2 202503 3 6 1"_s, u"2 1 202503 2.5 5 1"_s}));
    run(u"update Inv_ItemList set RQ = #2025-03-05# where DJBH = 'XS1'"_s);
    run(u"delete from Inv_ItemList where DJBH = 'CS2'"_s);
    EXPECT_EQ(months(), (QStringList{u"1 1 202502 10 50 1"_s, u"1 1 202503 -4 -20 1"_s, u"2 1 202503 2.5 5 1"_s}));

    std::ostringstream out, err;
    EXPECT_EQ(server::runCheckCommand(server.api().registry(), "001", out, err), 0) << out.str() << err.str();
    EXPECT_NE(out.str().find("stock periods: no difference"), std::string::npos) << out.str();
}

}  // namespace
