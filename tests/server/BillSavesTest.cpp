// The save of a draft bill as a hand-made client meets it: the server tells
// the lines sent from the stored ones by their number and writes only those
// that differ, and refuses a stale reading, a caller without the kind's
// right and lines it cannot store, writing nothing then.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QStringList>
#include <atomic>
#include <thread>
#include <vector>

#include "BillActCall.h"
#include "BillSaveCall.h"
#include "EngineParam.h"
#include "HttpJson.h"
#include "TestServer.h"

using namespace Qt::StringLiterals;

namespace {

namespace save = shopdesk::bills;

QJsonObject q(std::initializer_list<QPair<QString, QJsonValue>> args) { return QJsonObject(args); }

// A purchase receipt's line: goods, quantity, price (no tax).
struct Line {
    int goods;
    double sl;
    double dj;
};

const qint64 kBill = 2008050001;

// The receipt as its window sends it; `version` < 0 for a new one.
QJsonObject receipt(const std::vector<Line>& lines, int version, const QString& remark = u""_s) {
    QJsonObject body{{save::kKind, u"CGSH"_s},
                     {save::kId, kBill},
                     {save::kHeader, q({{u"ID"_s, kBill},
                                        {u"DJBH"_s, u"CS2008050001"_s},
                                        {u"RQ"_s, u"2008-05-03"_s},
                                        {u"GYSID"_s, 1},
                                        {u"CKID"_s, 1},
                                        {u"BZ"_s, remark},
                                        {u"JE"_s, 999},  // the server sums it
                                        {u"uFlag"_s, 3},
                                        {u"aGYSMC"_s, u"joined"_s}})},
                     {save::kColumns, QJsonArray{u"HH"_s, u"HPID"_s, u"SL"_s, u"DJ"_s, u"NSL"_s, u"aBH"_s}}};
    QJsonArray rows;
    for (const Line& l : lines) rows.append(QJsonArray{99, l.goods, l.sl, l.dj, 0, u"x"_s});
    body.insert(save::kLines, rows);
    if (version >= 0) body.insert(save::kVersion, version);
    return body;
}

// What a save answers: version, total, lines inserted/updated/deleted.
std::string written(const QJsonObject& a) {
    return u"version %1, total %2, %3/%4/%5"_s.arg(a.value(save::kVersion).toInt())
        .arg(a.value(save::kTotal).toDouble())
        .arg(a.value(save::kInserted).toInt())
        .arg(a.value(save::kUpdated).toInt())
        .arg(a.value(save::kDeleted).toInt())
        .toStdString();
}

class BillSaves : public ::testing::TestWithParam<jetsql::Engine> {
protected:
    void SetUp() override {
        SERVE_ON_ENGINE(GetParam(), server, onPostgres);
        client = std::make_unique<HttpJson>(server.port());
        client->ok("/v1/method",
                   q({{u"name"_s, u"ConnectAct"_s}, {u"args"_s, QJsonArray{u""_s, u"001"_s, u""_s, u""_s}}}));
    }

    bool postgres() const { return GetParam() == jetsql::Engine::Postgres; }

    // The rows of a query, each as its cells joined by commas, rows by ';'.
    std::string rows(const QString& sql) {
        const QJsonArray found =
            client->ok("/v1/open", q({{u"provider"_s, u"pTmp"_s}, {u"sql"_s, sql}})).value(u"rows"_s).toArray();
        QStringList out;
        for (const QJsonValue& r : found) {
            QStringList cells;
            for (const QJsonValue& v : r.toArray())
                cells << (v.isString() ? v.toString()
                          : v.isNull() ? u"null"_s
                                       : QString::number(v.toDouble(), 'g', 15));
            out << cells.join(u',');
        }
        return out.join(u';').toStdString();
    }

    // The bill as stored: header, then its lines with what the server copied in.
    std::string stored() {
        return rows(u"select uFlag, uVersion, JE, BZ from CGSHZB where ID = 2008050001"_s) + "|" +
               rows(
                   u"select HH, HPID, SL, DJ, ZBID, DJBH, RQ, CKID, S1 from CGSH where ZBID = 2008050001 order by HH"_s);
    }

    // Every write of a line row from now on, noted by the engine itself ("U3": line 3 updated).
    void noteLineWrites() {
        if (postgres()) {
            server.runAsServer("001",
                               "CREATE TABLE line_writes (w text);"
                               "CREATE FUNCTION note_line_write() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                               "IF TG_OP = 'DELETE' THEN INSERT INTO line_writes VALUES ('D' || OLD.hh); RETURN OLD; "
                               "END IF; INSERT INTO line_writes VALUES (left(TG_OP, 1) || NEW.hh); RETURN NEW; END $$;"
                               "CREATE TRIGGER note_line_write AFTER INSERT OR UPDATE OR DELETE ON cgsh FOR EACH ROW "
                               "EXECUTE FUNCTION note_line_write();");
        } else {
            server.runAsServer(
                "001",
                "CREATE TABLE line_writes (w TEXT);"
                "CREATE TRIGGER line_i AFTER INSERT ON CGSH BEGIN INSERT INTO line_writes VALUES ('I' || NEW.HH); END;"
                "CREATE TRIGGER line_u AFTER UPDATE ON CGSH BEGIN INSERT INTO line_writes VALUES ('U' || NEW.HH); END;"
                "CREATE TRIGGER line_d AFTER DELETE ON CGSH BEGIN INSERT INTO line_writes VALUES ('D' || OLD.HH); "
                "END;");
        }
    }
    // The writes noted since the last call, in order of kind and line.
    std::string lineWrites() {
        const std::string all =
            server.scalarAsServer("001", postgres() ? "SELECT string_agg(w, ',' ORDER BY w) FROM line_writes"
                                                    : "SELECT group_concat(w, ',') FROM (SELECT w FROM line_writes "
                                                      "ORDER BY w)");
        server.runAsServer("001", "DELETE FROM line_writes");
        return all;
    }

    std::unique_ptr<PgTestSchema> onPostgres;
    TestServer server;
    std::unique_ptr<HttpJson> client;
};

INSTANTIATE_TEST_SUITE_P(Engines, BillSaves, bothEngines(), engineParamName);

TEST_P(BillSaves, AReSaveWritesOnlyTheLinesThatDiffer) {
    std::vector<Line> lines{{1, 1, 2}, {2, 2, 2}, {3, 3, 2}, {4, 4, 2}, {5, 5, 2}};
    EXPECT_EQ(written(client->ok(save::kSaveRoute, receipt(lines, -1))), "version 0, total 30, 5/0/0");
    // numbered 1..n, the header's columns copied into each line, the header
    // stored as a draft at version 0 with the total of its lines
    EXPECT_EQ(stored(),
              "0,0,30,|1,1,1,2,2008050001,CS2008050001,2008-05-03,1,null;2,2,2,2,2008050001,CS2008050001,2008-05-03,1,"
              "null;3,3,3,2,2008050001,CS2008050001,2008-05-03,1,null;4,4,4,2,2008050001,CS2008050001,2008-05-03,1,"
              "null;5,5,5,2,2008050001,CS2008050001,2008-05-03,1,null");
    noteLineWrites();

    const struct {
        const char* what;
        std::vector<Line> lines;
        const char* writes;
        double total;
    } saves[] = {
        {"one line changed", {{1, 1, 2}, {2, 2, 2}, {3, 7, 2}, {4, 4, 2}, {5, 5, 2}}, "U3", 38},
        {"saved again as it is", {{1, 1, 2}, {2, 2, 2}, {3, 7, 2}, {4, 4, 2}, {5, 5, 2}}, "", 38},
        {"a line added", {{1, 1, 2}, {2, 2, 2}, {3, 7, 2}, {4, 4, 2}, {5, 5, 2}, {6, 1, 10}}, "I6", 48},
        {"the last line removed", {{1, 1, 2}, {2, 2, 2}, {3, 7, 2}, {4, 4, 2}, {5, 5, 2}}, "D6", 38},
        // the lines after it move up one number each
        {"a line removed in between", {{1, 1, 2}, {3, 7, 2}, {4, 4, 2}, {5, 5, 2}}, "D5,U2,U3,U4", 34},
    };
    int version = 0;
    for (const auto& s : saves) {
        SCOPED_TRACE(s.what);
        const QJsonObject answer = client->ok(save::kSaveRoute, receipt(s.lines, version, u"第%1次"_s.arg(version)));
        ++version;
        EXPECT_EQ(answer.value(save::kVersion).toInt(), version);
        EXPECT_EQ(answer.value(save::kTotal).toDouble(), s.total);
        EXPECT_EQ(lineWrites(), s.writes);
        QStringList expected;
        for (std::size_t i = 0; i < s.lines.size(); ++i)
            expected << u"%1,%2,%3"_s.arg(i + 1).arg(s.lines[i].goods).arg(s.lines[i].sl);
        EXPECT_EQ(rows(u"select HH, HPID, SL from CGSH where ZBID = 2008050001 order by HH"_s),
                  expected.join(u';').toStdString());
        EXPECT_EQ(rows(u"select uVersion, JE, BZ from CGSHZB where ID = 2008050001"_s),
                  u"%1,%2,第%3次"_s.arg(version).arg(s.total).arg(version - 1).toStdString());
    }

    // Lines stored by another way, not numbered 1..n: the bill's lines are written anew.
    client->ok("/v1/execute", q({{u"provider"_s, u"pTmp"_s},
                                 {u"sql"_s, u"update CGSH set HH = 9 where ZBID = 2008050001 and HH = 2"_s}}));
    lineWrites();
    EXPECT_EQ(written(client->ok(save::kSaveRoute, receipt({{1, 1, 2}, {3, 7, 2}}, version))),
              "version 6, total 16, 2/0/4");
    EXPECT_EQ(rows(u"select HH, HPID, SL from CGSH where ZBID = 2008050001 order by HH"_s), "1,1,1;2,3,7");
}

// Whatever is refused stores nothing: a reading another save made stale, an
// audited bill, a new bill under a number taken, a line without goods, a
// value its column cannot hold, a copy beyond its source line.
TEST_P(BillSaves, ARefusedSaveWritesNothing) {
    client->ok(save::kSaveRoute, receipt({{1, 1, 2}, {2, 2, 2}}, -1));
    client->ok(save::kSaveRoute, receipt({{1, 3, 2}, {2, 2, 2}}, 0));  // version 1 now
    // a purchase order of 5 of goods 1, 4 of them already copied into another receipt
    client->ok("/v1/batch",
               q({{u"items"_s,
                   QJsonArray{q({{u"kind"_s, u"execute"_s},
                                 {u"provider"_s, u"pTmp"_s},
                                 {u"sql"_s,
                                  u"insert into CGDD(ZBID, HH, HPID, SL, DJ, DJBH) values (2008040001, 1, 1, 5, 2, "
                                  "'CD2008040001')"_s}}),
                              q({{u"kind"_s, u"execute"_s},
                                 {u"provider"_s, u"pTmp"_s},
                                 {u"sql"_s,
                                  u"insert into CGSH(ZBID, HH, HPID, SL, DJ, SRCNO, SRCSEQ) values (2008050009, 1, "
                                  "1, 4, 2, 'CD2008040001', 1)"_s}})}}}));
    const std::string before = stored();

    QJsonObject withoutGoods = receipt({{1, 3, 2}, {0, 2, 2}}, 1);
    QJsonObject tooLong = receipt({{1, 3, 2}}, 1, QString(41, u'长'));
    QJsonObject copied = receipt({{1, 3, 2}}, 1);
    copied.insert(save::kColumns, QJsonArray{u"HPID"_s, u"SL"_s, u"DJ"_s, u"SRCNO"_s, u"SRCSEQ"_s});
    copied.insert(save::kLines, QJsonArray{QJsonArray{1, 2, 2, u"CD2008040001"_s, 1}});
    QJsonObject shortLine = receipt({{1, 3, 2}}, 1);
    shortLine.insert(save::kLines, QJsonArray{QJsonArray{1, 2}});
    const struct {
        const char* what;
        QJsonObject body;
        int status;
        const char* code;
        QString error;  // "" when not compared
    } refusals[] = {
        {"saved elsewhere", receipt({{1, 9, 2}}, 0), 409, "row_changed",
         u"本单据已被其他用户修改、审核或删除，请重新打开本单据后再操作！"_s},
        {"a new bill under a number taken", receipt({{1, 9, 2}}, -1), 400, "duplicate_key", u""_s},
        {"a line without goods", withoutGoods, 400, "bad_request",
         u"明细的第2行没有货品（货品编号不存在），不能保存（采购入库单）。"_s},
        {"a remark too long", tooLong, 400, "value_too_long", u""_s},
        {"a line short of values", shortLine, 400, "bad_request", u""_s},
        {"a copy beyond its source line", copied, 409, "bad_request",
         u"引用数量超过了源单据 CD2008040001 第1行的数量，不能保存！"_s},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.what);
        const HttpReply reply = client->post(save::kSaveRoute, r.body);
        EXPECT_EQ(reply.status, r.status) << reply.body;
        EXPECT_EQ(reply.json.value(u"code"_s).toString().toStdString(), r.code);
        if (!r.error.isEmpty()) {
            EXPECT_EQ(reply.json.value(u"error"_s).toString(), r.error);
        }
        EXPECT_EQ(stored(), before);
    }
    // the header's failure names the header, a line's the line
    EXPECT_EQ(client->post(save::kSaveRoute, refusals[1].body).json.value(u"item"_s).toInt(-1), save::kItemHeader);
    EXPECT_EQ(client->post(save::kSaveRoute, tooLong).json.value(u"item"_s).toInt(-1), save::kItemHeader);

    // sent again after a lost answer: stored once
    QJsonObject once = receipt({{1, 4, 2}, {2, 2, 2}}, 1);
    once.insert(u"requestId"_s, u"save-retry-1"_s);
    EXPECT_EQ(client->ok(save::kSaveRoute, once), client->ok(save::kSaveRoute, once));
    EXPECT_EQ(rows(u"select uVersion from CGSHZB where ID = 2008050001"_s), "2");

    // audited, it is the audit's: no save until it is un-audited
    client->ok(save::kActRoute, q({{save::kKind, u"CGSH"_s},
                                   {save::kId, kBill},
                                   {save::kAct, save::kActAudit},
                                   {save::kFlag, 0},
                                   {save::kVersion, 2}}));
    const std::string audited = stored();
    const HttpReply reply = client->post(save::kSaveRoute, receipt({{1, 9, 2}}, 3));
    EXPECT_EQ(reply.status, 409) << reply.body;
    EXPECT_EQ(stored(), audited);
}

// Two clerks copying the same order line at once, each within it alone and
// beyond it together: one is stored, the other refused, on either engine
// (on PostgreSQL the second takes the line's lock and then sees the first).
TEST_P(BillSaves, TwoClerksCopyingOneSourceLineAtOnceNeverExceedIt) {
    constexpr int kRounds = 10;
    for (int round = 1; round <= kRounds; ++round)
        client->ok("/v1/execute",
                   q({{u"provider"_s, u"pTmp"_s},
                      {u"sql"_s,
                       u"insert into CGDD(ZBID, HH, HPID, SL, DJ, DJBH) values (2008040001, %1, 1, 5, 2, "
                       "'CD2008040001')"_s.arg(round)}}));
    for (int round = 1; round <= kRounds; ++round) {
        std::atomic<int> stored{0}, ready{0};
        std::vector<std::thread> clerks;
        for (int clerk = 0; clerk < 2; ++clerk)
            clerks.emplace_back([&, clerk] {
                HttpJson mine(server.port(), "clerk" + std::to_string(clerk));
                mine.ok("/v1/method",
                        q({{u"name"_s, u"ConnectAct"_s}, {u"args"_s, QJsonArray{u""_s, u"001"_s, u""_s, u""_s}}}));
                const qint64 id = kBill + 100 * round + clerk;
                QJsonObject body = receipt({}, -1);
                QJsonObject header = body.value(save::kHeader).toObject();
                header.insert(u"DJBH"_s, u"CS%1"_s.arg(id));
                body.insert(save::kId, id);
                body.insert(save::kHeader, header);
                body.insert(save::kColumns, QJsonArray{u"HPID"_s, u"SL"_s, u"DJ"_s, u"SRCNO"_s, u"SRCSEQ"_s});
                body.insert(save::kLines, QJsonArray{QJsonArray{1, 4, 2, u"CD2008040001"_s, round}});
                ++ready;
                while (ready.load() < 2) std::this_thread::yield();
                const HttpReply r = mine.post(save::kSaveRoute, body);
                if (r.status == 200)
                    ++stored;
                else
                    EXPECT_EQ(r.json.value(u"error"_s).toString(),
                              u"引用数量超过了源单据 CD2008040001 第%1行的数量，不能保存！"_s.arg(round));
            });
        for (std::thread& t : clerks) t.join();
        EXPECT_EQ(stored.load(), 1) << "round " << round;
        EXPECT_EQ(rows(u"select sum(SL) from CGSH where SRCNO = 'CD2008040001' and SRCSEQ = %1"_s.arg(round)), "4")
            << "round " << round;
    }
}

// The kind's right: a new bill needs its Insert, a stored draft a row for
// the kind; a cashier whose group holds only the till's right has neither.
TEST(BillSaveRights, EachCallerNeedsTheKindsRight) {
    TestServer server;
    server.runAsServer(
        "001",
        "insert into AppUserGroup(gName, gMemo, bmid) values ('采购组', '', 1);"
        "insert into AppUserGroup(gName, gMemo, bmid) values ('收银组', '', 1);"
        "insert into Sys_GroupFuncRight values ('SD', '采购组', '0401', 'mnuCgsh', 'Auditing1', '2026-01-01');"
        "insert into Sys_GroupFuncRight values ('SD', '收银组', '0901', 'mnuXXKD', 'Run', '2026-01-01');"
        "insert into AppUser(ID, uCode, uName, gName, uPassword) values (7, 'C1', '采购员', '采购组', '');"
        "insert into AppUser(ID, uCode, uName, gName, uPassword) values (8, 'P1', '收银员', '收银组', '');");
    HttpJson sys(server.port());
    sys.ok("/v1/method", q({{u"name"_s, u"ConnectAct"_s}, {u"args"_s, QJsonArray{u""_s, u"001"_s, u""_s, u""_s}}}));
    sys.ok(save::kSaveRoute, receipt({{1, 1, 2}}, -1));
    const std::string before = server.scalarAsServer("001", "SELECT uVersion FROM CGSHZB WHERE ID = 2008050001");
    const struct {
        const char* who;
        const char* user;
        QJsonObject body;
        int status;
    } attempts[] = {
        {"a cashier, a new receipt", "P1", receipt({{1, 9, 2}}, -1), 403},
        {"a cashier, the stored draft", "P1", receipt({{1, 9, 2}}, 0), 403},
        {"a clerk without Insert, a new receipt", "C1", receipt({{1, 9, 2}}, -1), 403},
        {"the clerk, the stored draft", "C1", receipt({{1, 9, 2}}, 0), 200},
    };
    for (const auto& a : attempts) {
        SCOPED_TRACE(a.who);
        HttpJson caller(server.port(), a.user, HttpJson::SignIn::None);
        caller.signIn("001", a.user);
        caller.ok("/v1/method",
                  q({{u"name"_s, u"ConnectAct"_s}, {u"args"_s, QJsonArray{u""_s, u"001"_s, u""_s, u""_s}}}));
        const HttpReply r = caller.post(save::kSaveRoute, a.body);
        EXPECT_EQ(r.status, a.status) << r.body;
        if (a.status == 403) {
            EXPECT_EQ(r.json.value(u"error"_s).toString().left(3), u"您没有"_s) << r.body;
            EXPECT_EQ(server.scalarAsServer("001", "SELECT uVersion FROM CGSHZB WHERE ID = 2008050001"), before);
            EXPECT_EQ(server.scalarAsServer("001", "SELECT count(*) FROM CGSH WHERE ZBID = 2008050001 AND SL = 1"),
                      "1");
        }
    }
}

}  // namespace
