// The paid retail lines' sums by day and warehouse follow whatever a
// client's statements write into the sales (lines, payment, hold, delete),
// on both engines; the check finds them equal to the lines, and finds a sum
// written behind their back.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <sstream>

#include "CommandLine.h"
#include "EngineParam.h"
#include "HttpJson.h"
#include "TestServer.h"
#include "api/AccountChecks.h"
#include "api/ServerApi.h"

using namespace Qt::StringLiterals;

namespace {

QJsonObject q(std::initializer_list<QPair<QString, QJsonValue>> args) { return QJsonObject(args); }

class SaleDaysOnEngines : public ::testing::TestWithParam<jetsql::Engine> {};
INSTANTIATE_TEST_SUITE_P(Engines, SaleDaysOnEngines, bothEngines(), engineParamName);

TEST_P(SaleDaysOnEngines, DaysFollowEveryWriteOfTheSalesAndTheCheckFindsThemEqual) {
    std::unique_ptr<PgTestSchema> onPostgres;
    TestServer server;
    SERVE_ON_ENGINE(GetParam(), server, onPostgres);
    HttpJson client(server.port());
    client.ok("/v1/method", q({{u"name"_s, u"ConnectAct"_s}, {u"args"_s, QJsonArray{u""_s, u"001"_s, u""_s, u""_s}}}));
    const auto run = [&](const QString& sql) {
        // paid sales changed as no client may: the server's own tool
        std::ostringstream out, err;
        ASSERT_EQ(server::runSqlCommand(server.api(), "001", sql.toStdString(), out, err), 0) << err.str();
    };
    const auto days = [&] {
        const QJsonArray rows =
            client
                .ok("/v1/open",
                    q({{u"provider"_s, u"pTmp"_s},
                       {u"sql"_s, u"select RQ, CKID, SL, XSJE, CBJE, HS from Pos_SaleDay order by RQ, CKID"_s}}))
                .value(u"rows"_s)
                .toArray();
        QStringList out;
        for (const QJsonValue& r : rows) {
            QStringList cells;
            for (const QJsonValue& v : r.toArray())
                cells << (v.isString() ? v.toString().left(10) : QString::number(v.toDouble(), 'g', 12));
            out << cells.join(u' ');
        }
        return out;
    };
    const auto check = [&](std::string* printed) {
        std::ostringstream out, err;
        const int code = server::runCheckCommand(server.api().registry(), "001", out, err);
        *printed = out.str() + err.str();
        return code;
    };
    const auto header = u"insert into LSKDZB(ID, DJBH, RQ, CKID, JE, CZY, uFlag, BillType) values "_s;
    const auto line = u"insert into LSKD(ZBID, HH, RQ, CKID, HPID, SL, DJ, NSL, CBDJ, DJBH) values "_s;

    // a sale on hold counts nothing; paid, its lines count on their day, the
    // amount in cents (0.045 is 0.05) and a line without cost costs nothing
    run(header + u"(1, 'PS1', #2025-03-10 09:30:00#, 1, 6.8, 'SYS', 0, '1')"_s);
    run(line + u"(1, 1, #2025-03-10#, 1, 1, 3, 2.5, 0.9, 1.2, 'PS1')"_s);
    run(line + u"(1, 2, #2025-03-10#, 1, 2, 1, 0.05, 0.9, null, 'PS1')"_s);
    EXPECT_TRUE(days().isEmpty());
    run(u"update LSKDZB set BillType = '' where ID = 1"_s);
    EXPECT_EQ(days(), (QStringList{u"2025-03-10 1 4 6.8 3.6 2"_s}));

    // lines added to, changed in and moved within a paid sale
    run(line + u"(1, 3, #2025-03-11#, 2, 1, -1, 2.5, 1, 1.2, 'PS1')"_s);
    run(u"update LSKD set SL = 2 where ZBID = 1 and HH = 1"_s);
    // a sale whose line came before its header, paid from the start
    run(line + u"(2, 1, #2025-03-11#, 2, 1, 1, 10, null, 6, 'PS2')"_s);
    run(header + u"(2, 'PS2', #2025-03-11 10:00:00#, 2, 10, 'SYS', 0, null)"_s);
    EXPECT_EQ(days(), (QStringList{u"2025-03-10 1 3 4.55 2.4 2"_s, u"2025-03-11 2 0 7.5 4.8 2"_s}));

    // on hold again, a line deleted, a sale moved to another day
    run(u"update LSKDZB set BillType = '2' where ID = 2"_s);
    run(u"delete from LSKD where ZBID = 1 and HH = 2"_s);
    run(u"update LSKD set RQ = #2025-03-12# where ZBID = 1 and HH = 3"_s);
    EXPECT_EQ(days(), (QStringList{u"2025-03-10 1 2 4.5 2.4 1"_s, u"2025-03-12 2 -1 -2.5 -1.2 1"_s}));

    // paid again; the first sale deleted, header first and lines after
    run(u"update LSKDZB set BillType = null where ID = 2"_s);
    run(u"delete from LSKDZB where ID = 1"_s);
    EXPECT_EQ(days(), (QStringList{u"2025-03-11 2 1 10 6 1"_s}));
    run(u"delete from LSKD where ZBID = 1"_s);
    EXPECT_EQ(days(), (QStringList{u"2025-03-11 2 1 10 6 1"_s}));

    // sales written by hand have no ledger rows: "bill postings" finds them
    std::string printed;
    check(&printed);
    EXPECT_NE(printed.find("sale days: no difference"), std::string::npos) << printed;

    // written behind the lines' back: a changed sum and a day without lines
    server.runAsServer("001", "UPDATE Pos_SaleDay SET XSJE = XSJE + 1");
    server.runAsServer("001",
                       "INSERT INTO Pos_SaleDay(RQ, CKID, SL, XSJE, CBJE, HS) VALUES ('2025-01-02', 1, 1, 2, 1, 1)");
    EXPECT_EQ(check(&printed), 1) << printed;
    EXPECT_NE(printed.find("Pos_SaleDay RQ 2025-03-11 CKID 2: stored 1 / 11.00 / cost 6.00 (1 lines), from the lines 1 "
                           "/ 10.00 / cost 6.00 (1 lines)"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("Pos_SaleDay RQ 2025-01-02 CKID 1: stored 1 / 2.00 / cost 1.00 (1 lines), from the lines 0 "
                           "/ 0.00 / cost 0.00 (0 lines)"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("sale days: 2 difference(s)"), std::string::npos) << printed;
}

// Statements over many lines at once (a sale's lines copied, the cost
// written into every line, lines moved to another day and warehouse, a sale's
// lines deleted) move each day they touch by all of their lines; an update of
// nothing summed moves nothing.
TEST_P(SaleDaysOnEngines, OneStatementOverManyLinesMovesEachDayOnce) {
    std::unique_ptr<PgTestSchema> onPostgres;
    TestServer server;
    SERVE_ON_ENGINE(GetParam(), server, onPostgres);
    HttpJson client(server.port());
    client.ok("/v1/method", q({{u"name"_s, u"ConnectAct"_s}, {u"args"_s, QJsonArray{u""_s, u"001"_s, u""_s, u""_s}}}));
    const auto run = [&](const QString& sql) {
        // paid sales changed as no client may: the server's own tool
        std::ostringstream out, err;
        ASSERT_EQ(server::runSqlCommand(server.api(), "001", sql.toStdString(), out, err), 0) << err.str();
    };
    const auto days = [&] {
        const QJsonArray rows =
            client
                .ok("/v1/open",
                    q({{u"provider"_s, u"pTmp"_s},
                       {u"sql"_s, u"select RQ, CKID, SL, XSJE, CBJE, HS from Pos_SaleDay order by RQ, CKID"_s}}))
                .value(u"rows"_s)
                .toArray();
        QStringList out;
        for (const QJsonValue& r : rows) {
            QStringList cells;
            for (const QJsonValue& v : r.toArray())
                cells << (v.isString() ? v.toString().left(10) : QString::number(v.toDouble(), 'g', 12));
            out << cells.join(u' ');
        }
        return out;
    };
    const auto header = u"insert into LSKDZB(ID, DJBH, RQ, CKID, JE, CZY, uFlag, BillType) values "_s;
    run(header + u"(1, 'PS1', #2025-03-10 09:30:00#, 1, 10, 'SYS', 0, '')"_s);
    run(header + u"(2, 'PS2', #2025-03-10 10:30:00#, 1, 10, 'SYS', 0, '1')"_s);
    run(header + u"(3, 'PS3', #2025-03-10 11:30:00#, 1, 10, 'SYS', 0, '')"_s);
    const auto line = u"insert into LSKD(ZBID, HH, RQ, CKID, HPID, SL, DJ, NSL, CBDJ, DJBH) values "_s;
    run(line + u"(1, 1, #2025-03-10#, 1, 1, 2, 2.5, 1, 1, 'PS1')"_s);
    run(line + u"(1, 2, #2025-03-10#, 2, 2, 1, 4, 0.5, 1.5, 'PS1')"_s);
    run(line + u"(1, 3, #2025-03-11#, 1, 1, 1, 3, 1, 2, 'PS1')"_s);
    // the lines copied into a paid sale and into one on hold
    for (const QString& sale : {u"3"_s, u"2"_s})
        run(u"insert into LSKD(ZBID, HH, RQ, CKID, HPID, SL, DJ, NSL, CBDJ, DJBH) select %1, HH, RQ, CKID, HPID, SL, "
            "DJ, NSL, CBDJ, 'PS%1' from LSKD where ZBID = 1"_s.arg(sale));
    EXPECT_EQ(days(), (QStringList{u"2025-03-10 1 4 10 4 2"_s, u"2025-03-10 2 2 4 3 2"_s, u"2025-03-11 1 2 6 4 2"_s}));

    run(u"update LSKD set CBDJ = 3 where ZBID <> 2"_s);
    run(u"update LSKD set SL = SL, DJBH = DJBH"_s);
    EXPECT_EQ(days(), (QStringList{u"2025-03-10 1 4 10 12 2"_s, u"2025-03-10 2 2 4 6 2"_s, u"2025-03-11 1 2 6 6 2"_s}));

    run(u"update LSKD set RQ = #2025-03-12#, CKID = 2 where HH = 1"_s);
    run(u"delete from LSKD where ZBID = 3"_s);
    EXPECT_EQ(days(), (QStringList{u"2025-03-10 2 1 2 3 1"_s, u"2025-03-11 1 1 3 3 1"_s, u"2025-03-12 2 2 5 6 1"_s}));
    // the sale on hold paid: its copied lines count where they are now
    run(u"update LSKDZB set BillType = '' where ID = 2"_s);
    EXPECT_EQ(days(),
              (QStringList{u"2025-03-10 2 2 4 4.5 2"_s, u"2025-03-11 1 2 6 5 2"_s, u"2025-03-12 2 4 10 8 2"_s}));

    std::ostringstream out, err;
    server::runCheckCommand(server.api().registry(), "001", out, err);
    EXPECT_NE(out.str().find("sale days: no difference"), std::string::npos) << out.str() << err.str();
}

}  // namespace
