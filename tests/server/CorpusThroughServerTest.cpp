// The client's statements sent as the client sends them, through HTTP to a
// real server with the demo account set, in the order of the corpus.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <sstream>
#include <vector>

#include "../jetsql/CorpusFile.h"
#include "CommandLine.h"
#include "EngineParam.h"
#include "HttpJson.h"
#include "TestServer.h"

using namespace Qt::StringLiterals;

namespace {

// Rows as "a|b;c|d", values as the engine stores them (yes/no as -1/0).
std::string rowsText(const QJsonArray& rows) {
    std::string out;
    for (int r = 0; r < rows.size(); ++r) {
        if (r) out += ';';
        const QJsonArray cells = rows.at(r).toArray();
        for (int c = 0; c < cells.size(); ++c) {
            if (c) out += '|';
            const QJsonValue v = cells.at(c);
            if (v.isBool())
                out += v.toBool() ? "-1" : "0";
            else if (v.isDouble())
                out += QString::number(v.toDouble(), 'g', 15).toStdString();
            else if (v.isNull())
                out += "NULL";
            else
                out += v.toString().toStdString();
        }
    }
    return out;
}

// Statements writing the tables the server keeps (users, groups, rights,
// audit items, the company record, the log): refused, the server's own
// calls and checked change logs write them.
bool writesKeptTable(const QString& sql) {
    static const QRegularExpression kept(
        u"^\\s*(insert\\s+into|update|delete\\s+from)\\s+\\[?(AppUser|AppUserGroup|Sys_GroupFuncRight|Sys_FuncItem|"
        "Sys_FuncTree_pos|AppGroupMenu|AppGroupAction|AppAction|CompanyInfo|AppLog)\\b"_s,
        QRegularExpression::CaseInsensitiveOption);
    return kept.match(sql).hasMatch();
}

// A refusal of the books' guard: the ledger, an audit counter, an audited
// bill, a paid sale, a bill's rows that name no bill. The corpus is what the
// client sent before the server kept the books; the server's own tool runs
// these statements now, so that the rows later statements read are there.
bool refusedForTheBooks(const HttpReply& r) {
    const QString error = r.json.value(u"error"_s).toString();
    return (r.status == 403 || r.status == 409) &&
           (error.contains(u"库存帐"_s) || error.contains(u"审核标志"_s) || error.contains(u"已审核"_s) ||
            error.contains(u"已收款"_s) || error.contains(u"必须指明所属单据"_s));
}

bool returnsRows(const std::string& sql) {
    const auto start = sql.find_first_not_of(" (\t");
    if (start == std::string::npos) return false;
    std::string word = sql.substr(start, 6);
    for (char& c : word) c = char(std::tolower(static_cast<unsigned char>(c)));
    return word == "select";
}

class CorpusThroughServer : public ::testing::TestWithParam<jetsql::Engine> {};
INSTANTIATE_TEST_SUITE_P(Engines, CorpusThroughServer, bothEngines(), engineParamName);

TEST_P(CorpusThroughServer, EveryClientStatementRunsOverHttp) {
    const auto corpus = readCorpus(SHOPDESK_CORPUS);
    ASSERT_GT(corpus.size(), 100u);
    std::unique_ptr<PgTestSchema> onPostgres;
    TestServer server;
    SERVE_ON_ENGINE(GetParam(), server, onPostgres);
    HttpJson client(server.port());
    client.ok("/v1/method",
              QJsonObject{{u"name"_s, u"ConnectAct"_s}, {u"args"_s, QJsonArray{u""_s, u"001"_s, u""_s, u""_s}}});
    for (const CorpusEntry& e : corpus) {
        SCOPED_TRACE("corpus.sql line " + std::to_string(e.line) + ": " + e.sql);
        const QString sql = QString::fromStdString(e.sql);
        // Passwords never travel through the data calls (the sign-in tests cover them).
        if (sql.contains(QLatin1String("uPassword"), Qt::CaseInsensitive)) continue;
        const QString provider =
            sql.contains(QLatin1String("Act_UJSys"), Qt::CaseInsensitive) ? u"dspAccounts"_s : u"pTmp"_s;
        const bool rows = returnsRows(e.sql);
        HttpReply r =
            client.post(rows ? "/v1/open" : "/v1/execute", QJsonObject{{u"provider"_s, provider}, {u"sql"_s, sql}});
        if (writesKeptTable(sql)) {
            EXPECT_EQ(r.status, 403) << r.body;
            continue;
        }
        if (!rows && refusedForTheBooks(r)) {
            std::ostringstream out, err;
            EXPECT_EQ(server::runSqlCommand(server.api(), "001", e.sql, out, err), 0) << err.str();
            continue;
        }
        ASSERT_EQ(r.status, 200) << r.body;
        if (e.hasExpected) {
            EXPECT_EQ(rowsText(r.json.value(u"rows"_s).toArray()), e.expected);
        }
    }
}

// Rows of a statement without ORDER BY come in no defined order.
std::string sortedRows(const QJsonArray& rows) {
    std::vector<std::string> lines;
    for (const QJsonValue& r : rows) lines.push_back(rowsText(QJsonArray{r}));
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const auto& l : lines) out += (out.empty() ? "" : ";") + l;
    return out;
}

bool ordered(std::string sql) {
    for (char& c : sql) c = char(std::tolower(static_cast<unsigned char>(c)));
    return sql.find("order by") != std::string::npos || sql.find("order  by") != std::string::npos;
}

// Fields as "name:type(size)[table.column]". A computed number is typed by
// its first value on SQLite (a whole number from an integer literal is an
// integer) and by the expression on PostgreSQL: shown as "number" (the
// client's data set widens an integer field when a fraction comes).
std::string fieldsText(const QJsonArray& fields) {
    std::string out;
    for (const QJsonValue& v : fields) {
        const QJsonObject f = v.toObject();
        QString type = f.value(u"type"_s).toString();
        const QString table = f.value(u"table"_s).toString();
        if (table.isEmpty() && (type == u"integer"_s || type == u"float"_s)) type = u"number"_s;
        if (!out.empty()) out += ", ";
        out += f.value(u"name"_s).toString().toStdString() + ":" + type.toStdString() + "(" +
               std::to_string(f.value(u"size"_s).toInt()) + ")";
        if (!table.isEmpty())
            out += "[" + table.toStdString() + "." + f.value(u"column"_s).toString().toStdString() + "]";
    }
    return out;
}

// One demo account set served by two servers: from SQLite and from PostgreSQL.
struct TwinServers {
    TestServer lite;
    TestServer pg;
    std::unique_ptr<PgTestSchema> onPostgres = serveFromPostgres(pg);
    HttpJson liteClient{lite.port()};
    HttpJson pgClient{pg.port()};

    TwinServers() {
        for (HttpJson* c : {&liteClient, &pgClient})
            c->ok("/v1/method",
                  QJsonObject{{u"name"_s, u"ConnectAct"_s}, {u"args"_s, QJsonArray{u""_s, u"001"_s, u""_s, u""_s}}});
    }

    // Runs the statement on both; a query's fields and rows must be the same.
    // Returns the fields as fieldsText writes them ("" for other statements).
    std::string same(const std::string& statement) {
        const QString sql = QString::fromStdString(statement);
        const QString provider =
            sql.contains(QLatin1String("Act_UJSys"), Qt::CaseInsensitive) ? u"dspAccounts"_s : u"pTmp"_s;
        const bool rows = returnsRows(statement);
        const QJsonObject call{{u"provider"_s, provider}, {u"sql"_s, sql}};
        HttpReply a = liteClient.post(rows ? "/v1/open" : "/v1/execute", call);
        HttpReply b = pgClient.post(rows ? "/v1/open" : "/v1/execute", call);
        // tables the server keeps to itself are refused alike on both engines
        if (a.status == 403 && b.status == 403 && a.json.value(u"code"_s) == b.json.value(u"code"_s)) return {};
        EXPECT_EQ(a.status, 200) << a.body;
        EXPECT_EQ(b.status, 200) << b.body;
        if (!rows || a.status != 200 || b.status != 200) return {};
        const std::string fields = fieldsText(a.json.value(u"fields"_s).toArray());
        EXPECT_EQ(fieldsText(b.json.value(u"fields"_s).toArray()), fields);
        const QJsonArray ra = a.json.value(u"rows"_s).toArray(), rb = b.json.value(u"rows"_s).toArray();
        if (ordered(statement)) {
            EXPECT_EQ(rowsText(rb), rowsText(ra));
        } else {
            EXPECT_EQ(sortedRows(rb), sortedRows(ra));
        }
        return fields;
    }
};

// Every statement of the client gives the same field names, types, sizes and
// rows on a server serving the demo set from PostgreSQL as from SQLite.
TEST(CorpusOnBothEngines, PostgresAnswersAsSqlite) {
    if (!PgTestSchema::conninfo()) GTEST_SKIP() << "PostgreSQL cases skipped: SHOPDESK_TEST_PG is not set";
    TwinServers twins;
    for (const CorpusEntry& e : readCorpus(SHOPDESK_CORPUS)) {
        SCOPED_TRACE("corpus.sql line " + std::to_string(e.line) + ": " + e.sql);
        // A client reading the password column gets Nulls (the sign-in tests cover it).
        if (e.sql.find("uPassword =") != std::string::npos) continue;
        twins.same(e.sql);
    }
}

// Where the engines could differ, statement after statement: report work
// tables keep their columns' declared types, sizes and names; names keep the
// statement's case; a derived UNION's columns show its last select's; whole
// numbers stay whole. The fields must be these on both engines.
TEST(CorpusOnBothEngines, RulesThatCouldDiffer) {
    if (!PgTestSchema::conninfo()) GTEST_SKIP() << "PostgreSQL cases skipped: SHOPDESK_TEST_PG is not set";
    TwinServers twins;
    const struct {
        const char* sql;
        const char* fields;  // nullptr: not a query
    } cases[] = {
        {"create table rpt_Rules (Code text(8), Name varchar, Note memo, RQ date, SJ datetime, Ok bit, Qty int, "
         "Amount float, Price currency)",
         nullptr},
        {"insert into rpt_Rules (Code, Name, Note, RQ, SJ, Ok, Qty, Amount, Price) values "
         "('A1', '可口可乐', 'x', #2025-03-05#, #2025-03-05 10:30:00#, true, 3, 4.5, 1.25)",
         nullptr},
        {"insert into rpt_Rules (Code, RQ, Ok, Qty) values ('b2', #2025-03-06#, false, 4)", nullptr},
        {"select * from rpt_Rules order by Code",
         "Code:string(8)[rpt_Rules.Code], Name:string(255)[rpt_Rules.Name], Note:memo(0)[rpt_Rules.Note], "
         "RQ:date(0)[rpt_Rules.RQ], SJ:datetime(0)[rpt_Rules.SJ], Ok:boolean(0)[rpt_Rules.Ok], "
         "Qty:integer(0)[rpt_Rules.Qty], Amount:float(0)[rpt_Rules.Amount], Price:float(0)[rpt_Rules.Price]"},
        {"select code, rq as BillDate, sum(Qty) as TotalQty, count(*), max(Qty) + 1 from rpt_Rules group by Code, RQ "
         "order by code",
         "Code:string(8)[rpt_Rules.Code], BillDate:date(0)[rpt_Rules.RQ], TotalQty:number(0), Expr1000:number(0), "
         "Expr1001:number(0)"},
        {"select max(Qty) + 1 as NextQty, min(Qty) - 1 from rpt_Rules", "NextQty:number(0), Expr1000:number(0)"},
        {"select R.Code, H.PM, H.IsMaterial, H.BARCODE from rpt_Rules R, HP H where H.ID = 1 and R.Ok order by R.Code",
         "Code:string(8)[rpt_Rules.Code], PM:string(40)[HP.PM], IsMaterial:boolean(0)[HP.IsMaterial], "
         "BARCODE:wstring(20)[HP.BARCODE]"},
        // A derived UNION: named by its first select, typed by its last.
        {"select M.RQ, M.DJBH, M.Code from (select RQ, DJBH, '' as Code from CGSHZB union all "
         "select RQ, Code as DJBH, Code from rpt_Rules) M order by M.DJBH",
         "RQ:date(0)[rpt_Rules.RQ], DJBH:string(8)[rpt_Rules.Code], Code:string(8)[rpt_Rules.Code]"},
        {"select RQ, DJBH from CGSHZB where 1 = 0 union all select RQ, Code from rpt_Rules order by 2",
         "RQ:date(0)[CGSHZB.RQ], DJBH:string(14)[CGSHZB.DJBH]"},
        {"select count(*) as N from rpt_Rules where RQ = #2025-03-05# and SJ > #2025-03-05# and Code = 'a1'",
         "N:number(0)"},
        {"select * from rpt_Rules where Ok = false", nullptr},
        {"drop table rpt_Rules", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        const std::string fields = twins.same(c.sql);
        if (c.fields) {
            EXPECT_EQ(fields, c.fields);
        }
    }
}

}  // namespace
