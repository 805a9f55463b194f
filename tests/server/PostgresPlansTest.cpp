// The plans PostgreSQL makes for the statements a till and the goods and
// partner pickers send most, translated as the server translates them and
// declared as the server declares its cursors, on a schema with enough rows
// that reading a whole table would show: each must reach the big table
// through an index. A statement the translator writes so that no index fits
// (a cast on the column, a function around it) turns up here as a read of the
// whole table. Skipped without a test cluster.

#include "PgTestSchema.h"
#include "accounts/AccountSet.h"
#include "db/DbConnection.h"
#include "jetsql/Translator.h"

#include "data/SqlServices.h"
#include "pos/TillStatements.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <memory>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A shop with many goods and some trade: 50,000 goods with bar codes, 5,000
// customers, 5,000 till sales of 4 lines, 100,000 stock-ledger rows.
const char* const kFill[] = {
    "INSERT INTO hp (id, bh, hplbid, pm, gg, dw, jj, jjj, jqj, barcode, s1) "
    "SELECT i, 'G' || lpad(i::text, 7, '0'), i % 30, '货品' || i, 'G' || (i % 7), '个', 1, 2, 3, "
    "'69' || lpad(i::text, 11, '0'), 'HP' || i FROM generate_series(1, 50000) i",
    "INSERT INTO kh (id, bh, mc, zt) SELECT i, 'K' || lpad(i::text, 5, '0'), '客户' || i, 0 "
    "FROM generate_series(1, 5000) i",
    "INSERT INTO lskdzb (id, djbh, rq, ckid, je, czy) SELECT i, 'PS' || lpad(i::text, 8, '0'), "
    "'2025-06-01 10:00:00', 1 + i % 3, 10, 'SYS' FROM generate_series(1, 5000) i",
    "INSERT INTO lskd (zbid, hh, rq, ckid, hpid, sl, dj, nsl, djbh) SELECT i / 4 + 1, i % 4 + 1, '2025-06-01', "
    "1, 1 + (i * 7919) % 50000, 1, 3, 1, 'PS' || lpad((i / 4 + 1)::text, 8, '0') FROM generate_series(0, 19999) i",
    "INSERT INTO inv_itemlist (rq, billtype, flag, djbh, hpid, hh, sl, dj, je, ckid) "
    "SELECT '2025-' || lpad((1 + i % 12)::text, 2, '0') || '-15', '零售', -1, 'PS' || i, 1 + (i * 31) % 50000, 1, 1, "
    "3, 3, "
    "1 + i % 3 FROM generate_series(1, 100000) i",
    "ANALYZE",
};

struct HotStatement {
    const char* name;
    QString jet;
    std::vector<std::string> tables;  // the big tables it must not read whole
    int rows;                         // rows of the result
    // A contains-match: the planner may rightly read 50,000 goods whole
    // rather than through the trigram index, so the plan is asked for with
    // whole-table reads priced out; what is checked is that an index fits.
    bool indexFits = false;
};

// Every scan of `table` in the plan (JSON) that is not bounded by an index
// condition, as "<node type> on <table>".
void unboundedScans(const QJsonObject& node, const std::string& table, std::vector<std::string>& out) {
    const std::string type = node.value(u"Node Type"_s).toString().toStdString();
    if (node.value(u"Relation Name"_s).toString().toStdString() == table) {
        const bool bounded = type == "Bitmap Heap Scan" ||
                             ((type == "Index Scan" || type == "Index Only Scan") && node.contains(u"Index Cond"_s));
        if (!bounded) out.push_back(type + " on " + table);
    }
    for (const QJsonValue& child : node.value(u"Plans"_s).toArray()) unboundedScans(child.toObject(), table, out);
}

TEST(PostgresPlans, HotLookupsUseAnIndex) {
    if (!PgTestSchema::conninfo())
        GTEST_SKIP() << "PostgreSQL cases skipped: SHOPDESK_TEST_PG is not set (scripts/test.sh starts a cluster "
                        "and sets it)";
    PgTestSchema schema;
    auto set = std::make_shared<server::AccountSet>("001", schema.location());
    server::ConnectionLease lease = set->acquire();
    server::DbConnection& db = lease.db();
    for (const char* sql : kFill) db.exec(sql);

    const HotStatement statements[] = {
        {"till goods by code", TillGoodsSql(u"G0012345"_s), {"hp"}, 1},
        {"till goods by code in other case", TillGoodsSql(u"g0012345"_s), {"hp"}, 1},
        {"till goods by bar code", TillGoodsSql(u"6900000012345"_s), {"hp"}, 1},
        {"till goods, unknown code", TillGoodsSql(u"HP12345"_s), {"hp"}, 0},
        {"till sale lines", TillLinesSql(1234), {"lskd", "hp"}, 4},
        {"till sale header", TillHeaderSql(1234), {"lskdzb", "kh"}, 1},
        {"stock of an item in a warehouse", StockQtySql(31, u"2025-12-31"_s, 2), {"inv_itemlist"}, 1},
        {"goods by code", u"select * from HP where BH = 'G0012345'"_s, {"hp"}, 1},
        {"goods picker, code prefix",
         u"select H.*, 0  as Tmp, iif(H.ZT,'是','否') as aZT, L.TypeName as aHPLBMC  from HP H Left outer join "
         "Pub_ItemType L on H.HPLBID=L.ItemType where 1=1  and BH like 'g001234%' and H.ZT = true  order by H.BH "_s,
         {"hp"},
         10},
        {"goods picker, name prefix", u"select BH, PM from HP where PM like '货品4999*' order by BH"_s, {"hp"}, 11},
        {"goods by bar code prefix", u"select ID from HP where BARCODE like '690000004999%'"_s, {"hp"}, 10},
        {"goods picker, name contains",
         u"select BH, PM from HP where PM like '*4999*' order by BH"_s,
         {"hp"},
         15,
         true},
        {"goods picker, code contains", u"select ID from HP where BH like '%12345%'"_s, {"hp"}, 1, true},
        {"goods picker, mnemonic contains", u"select ID from HP where S1 like '*p4999*'"_s, {"hp"}, 11, true},
        {"customer by code", u"select * from KH where BH = 'k00042'"_s, {"kh"}, 1},
        {"customer picker, name prefix",
         u"select ID, BH, MC from KH where MC like '客户499%' order by BH"_s,
         {"kh"},
         11},
    };
    for (const HotStatement& s : statements) {
        SCOPED_TRACE(s.name);
        const std::string sql = set->translator().translate(s.jet.toStdString())->sql;
        SCOPED_TRACE(sql);
        // Declared as a cursor, as the server runs a client's query: the
        // planner weighs the first rows more than for a whole statement.
        db.begin();
        if (s.indexFits) db.exec("SET LOCAL enable_seqscan = off");
        auto plan = db.prepareOnce("EXPLAIN (FORMAT JSON) DECLARE c NO SCROLL CURSOR FOR " + sql);
        ASSERT_TRUE(plan->step());
        const QJsonArray doc = QJsonDocument::fromJson(QByteArray::fromStdString(plan->columnText(0))).array();
        plan.reset();
        db.rollback();
        std::vector<std::string> whole;
        for (const std::string& table : s.tables)
            unboundedScans(doc.at(0).toObject().value(u"Plan"_s).toObject(), table, whole);
        EXPECT_TRUE(whole.empty()) << (whole.empty() ? std::string() : whole.front()) << "\n"
                                   << QJsonDocument(doc).toJson().toStdString();

        auto rows = db.prepareOnce(sql);
        int n = 0;
        while (rows->step()) ++n;
        EXPECT_EQ(n, s.rows);
    }
}

}  // namespace
