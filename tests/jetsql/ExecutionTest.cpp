// Translated statements run on each engine: the places where the engines
// differ, with the same rows expected from both.
#include <gtest/gtest.h>

#include "EngineDb.h"
#include "SqliteFixture.h"
#include "TextOrder.h"
#include "jetsql/SqliteCatalog.h"

namespace jetsql {
namespace {

class Execution : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        SKIP_UNLESS_ENGINE(GetParam());
        db = test::openEngineDb(GetParam());
        translator = std::make_unique<Translator>(db->catalog(), GetParam());
        for (const char* jet : {
                 "create table T (ID int, MC text(20), N double, I int, ZT bit, RQ datetime, S text(20))",
                 // A bill list: headers, vendors, warehouses, payment methods.
                 "create table HZB (ID int, DJBH text(12), GYSID int, CKID int, SFKFSID int, uFlag int, JE double,"
                 " YSJE double, XSLX int)",
                 "create table GYS (ID int, MC text(20))",
                 "create table CK (ID int, MC text(16))",
                 "create table SFKFS (ID int, MC text(16))",
             })
            exec(jet);
        db->refreshCatalog();
        translator->clearCache();
        for (const char* jet : {
                 "insert into T values (1, 'Apple', 3.5, 7, -1, '2008-05-03', '12')",
                 "insert into T values (2, 'banana', Null, 2, 0, '2008-06-15 10:20:30', Null)",
                 "insert into T values (3, Null, 0, Null, 1, Null, '中文abc')",
                 "insert into GYS values (1, 'V1')",
                 "insert into GYS values (2, 'V2')",
                 "insert into CK values (1, 'W1')",
                 "insert into CK values (2, 'W2')",
                 "insert into SFKFS values (1, 'cash')",
                 "insert into HZB values (1, 'CS1', 1, 1, 1, 1, 100, 40, 2)",
                 "insert into HZB values (2, 'CS2', 2, 2, Null, 0, 50, 50, 1)",
                 "insert into HZB values (3, 'CS3', 9, 1, 1, 1, 10, 0, 2)",
             })
            exec(jet);
    }

    void exec(const std::string& jet) { db->exec(translator->translate(jet)->sql); }
    std::string run(const std::string& jet) { return db->rows(translator->translate(jet)->sql); }

    std::unique_ptr<test::EngineDb> db;
    std::unique_ptr<Translator> translator;
};

struct Case {
    const char* jet;
    const char* rows;
};

TEST_P(Execution, OperatorsAndFunctionsKeepTheDialectsMeaning) {
    const Case cases[] = {
        // / divides as floating point, \ and Mod round their operands to whole numbers
        {"select 7/2, 7\\2, 7 mod 3, -7\\2, 7.6\\2, I/2 from T where ID=1", "3.5|3|1|-3|4|3.5"},
        // & treats Null as empty text and always gives text; + concatenates texts,
        // adds a number and a numeric text, and propagates Null
        {"select MC & N, MC + MC, I + S, 1 & 2 from T order by ID",
         "Apple3.5|AppleApple|19|12;banana|bananabanana|NULL|12;0|NULL|NULL|12"},
        {"select MC + N, N + '1.5' from T where ID = 2", "NULL|NULL"},
        {"select N + '1.5', '2' + I, S - 2, I - N from T where ID = 1", "5|9|10|3.5"},
        // a date and days give a date; two dates give the days between them
        {"select RQ + 1, RQ - 1, #2008-03-01# - #2008-02-01#, RQ - 0.5, 1 + #2008-12-31# from T where ID = 1",
         "2008-05-04|2008-05-02|29|2008-05-02 12:00:00|2009-01-01"},
        // iif takes the false branch on a Null condition; switch without a true condition is Null
        {"select iif(MC = 'x', 1, 2), switch(ID = 5, 'a'), switch(ID = 3, 'b') from T where ID = 3", "2|NULL|b"},
        // isnull with one argument, nz with and without a default
        {"select isnull(N), nz(N), nz(N, 0), nz(MC, 'none') from T where ID = 2", "-1||0|banana"},
        // booleans stored as -1/0 (and a stray 1) work in conditions, iif and Not
        {"select ID from T where ZT = True order by ID", "1;3"},
        {"select ID from T where ZT = False", "2"},
        {"select ID from T where not ZT", "2"},
        {"select ID from T where ZT order by ID", "1;3"},
        {"select iif(ZT, '是', '否'), not ZT, ZT <> True from T order by ID", "是|0|0;否|-1|-1;是|0|0"},
        // comparison results and True are -1 as values
        {"select ID = 1, True, False, isnull(MC) from T where ID = 1", "-1|-1|0|0"},
        // text compares without regard to case, also for computed texts
        {"select ID from T where MC = 'APPLE'", "1"},
        {"select ID from T where ucase(MC) in ('apple', 'BANANA') order by ID", "1;2"},
        {"select ID from T where MC & '' = 'BANANA'", "2"},
        {"select ID from T where lcase(MC) between 'A' and 'B'", "1"},
        // ... a column against a computed text, and a sub-select's computed values
        {"select ID from T where MC = lcase('APPLE') or MC in (select ucase(MC) from T where ID = 2) order by ID",
         "1;2"},
        // Like with both wildcard styles, character lists and digits
        {"select ID from T where MC like 'a*'", "1"},
        {"select ID from T where MC like '%AN_N%'", "2"},
        {"select ID from T where MC like '[!a]*'", "2"},
        {"select ID from T where S like '#?' or S like '中*'", "1;3"},
        {"select ID from T where MC not like 'b%' order by ID", "1"},
        // dates are texts yyyy-mm-dd[ hh:mm:ss]; date literals and date parts work on them
        {"select ID from T where RQ between #2008-05-01# and #5/31/2008#", "1"},
        {"select year(RQ), month(RQ), day(RQ), format(RQ, 'yyyy-mm'), format(RQ, 'hh:nn') from T where ID = 2",
         "2008|6|15|2008-06|10:20"},
        // format, val and the text functions
        {"select format(N, '0.00'), format(1234.5, '#,##0.00'), format(0.256, '0.0%'), val(format(N * 3, '0.00'))"
         " from T where ID = 1",
         "3.50|1,234.50|25.6%|10.5"},
        {"select val(' 12 3abc'), val('abc'), val('-1.5e2x'), val(S) from T where ID = 1", "123|0|-150|12"},
        {"select len(S), left(S, 2), right(S, 3), mid(S, 2, 2), ucase(S), trim('  a b  ') from T where ID = 3",
         "5|中文|abc|文a|中文ABC|a b"},
        {"select int(-2.5), fix(-2.5), int(7), round(2.5), round(3.5), round(2.345, 2), abs(-3) from T where ID = 1",
         "-3|-2|7|2|4|2.34|3"},
        // aggregates, Null ignored
        {"select count(*), count(N), sum(N), min(MC), max(I), avg(I) from T", "3|2|3.5|Apple|7|4.5"},
        {"select iif(isnull(max(ID)), 1, max(ID) + 1) from T where ID > 100", "1"},
        {"select iif(isnull(max(ID)), 1, max(ID) + 1) from T", "4"},
        // TOP, DISTINCT, ORDER BY by position and alias, UNION
        {"select top 2 ID from T order by ID desc", "3;2"},
        {"select distinct ZT <> 0 as B from T order by 1", "-1;0"},
        {"select ID * 10 as X from T order by X desc", "30;20;10"},
        {"select MC from T where ID = 1 union select MC from T where ID = 1 union all select 'x' from T where ID = 2",
         "Apple;x"},
        // sub-selects in FROM, IN and EXISTS
        {"select Q.M from (select max(I) as M from T) Q", "7"},
        {"select ID from T where ID in (select ID from HZB where uFlag = 1) order by ID", "1;3"},
        {"select ID from T where exists (select * from HZB where HZB.ID = T.ID and uFlag = 0)", "2"},
        // a zero divisor gives Null; dates in arithmetic and date parts of literals
        {"select 1/0, N/0, 7/2 from T where ID = 1", "NULL|NULL|3.5"},
        {"select year(#2008-05-03#), day(RQ + 30), month(RQ + 30) from T where ID = 1", "2008|2|6"},
        // conversions between numbers and texts
        {"select val('&H1F'), cstr(3.5) & 'x', len(N), left(MC, 2), instr(MC, 'PL') from T where ID = 1",
         "31|3.5x|3|Ap|3"},
        {"select format(-1234.5, '#,##0.00;(#,##0.00)'), format(0, '0.0;-0.0;\"zero\"'), format(RQ, 'yyyy年m月d日'),"
         " format(RQ, 'Long Time'), format(N, 'Percent') from T where ID = 2",
         "(1,234.50)|zero|2008年6月15日|10:20:30|NULL"},
        {"select round(1.005, 2), round(-2.5), cint(2.5), clng(3.5), int(N), fix(-N) from T where ID = 1",
         "1|-2|2|4|3|-3"},
        // Null sorts first; TOP on one member of a union
        {"select RQ from T order by RQ", "NULL;2008-05-03;2008-06-15 10:20:30"},
        {"select RQ from T order by RQ desc", "2008-06-15 10:20:30;2008-05-03;NULL"},
        {"select top 1 ID from T where ID = 3 union select ID from T where ID = 1 order by ID", "1;3"},
        // tokens without spaces between them
        {"select ID from T where MC='Apple'and(ID=1)or[S]='x'", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.jet);
        EXPECT_EQ(run(c.jet), c.rows);
    }
}

TEST_P(Execution, SelectItemsUseEarlierAliasesButColumnsWin) {
    const Case cases[] = {
        {"select iif(XSLX = 1, JE, YSJE) as YSJE1, JE - YSJE1 as MSJE from HZB order by ID", "40|60;50|0;0|10"},
        {"select N * 2 as A, A + 1 as B, b * 2 as C from T where ID = 1", "7|8|16"},
        // N is a column of T: it keeps meaning the column, not the alias
        {"select I as N, N + 1 as M from T where ID = 1", "7|4.5"},
        // a sum of a column that shares its name with an earlier item
        {"select ID, sum(N) as I_1, iif(isnull(I_1), 0, I_1) as I, sum(I) as IS_ from T group by ID order by ID",
         "1|3.5|3.5|7;2|NULL|0|2;3|0|0|NULL"},
        // columns of a derived table count as columns
        {"select Q.I * 10 as J, J + 1 as K from (select I * 2 as I, 5 as J from T where ID = 1) Q", "140|6"},
        // aliases in other letter case
        {"select N * 2 as Aa, aA + 1 as B from T t where T.ID = 1", "7|8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.jet);
        EXPECT_EQ(run(c.jet), c.rows);
    }
}

TEST_P(Execution, JoinListFormBuildsOneJoinTree) {
    const Case cases[] = {
        // one row per header, not a cross product with the declarations
        {"select Z.DJBH, K.MC as aGYSMC, C.MC as aCKMC, S.MC as aSFKFSMC from HZB Z,GYS K,CK C, SFKFS S,"
         " Z inner join K on Z.GYSID = K.ID, Z inner join C on Z.CKID = C.ID, Z left join S on Z.SFKFSID = S.ID"
         " order by Z.DJBH",
         "CS1|V1|W1|cash;CS2|V2|W2|NULL"},
        // a condition after the last join belongs to that join: on a left join it filters nothing
        {"select Z.DJBH, S.MC from HZB Z, CK C, SFKFS S, Z inner join C on Z.CKID = C.ID,"
         " Z left join S on Z.SFKFSID = S.ID  and uFlag=1 order by Z.DJBH",
         "CS1|cash;CS2|NULL;CS3|cash"},
        // ... and on an inner join it filters
        {"select Z.DJBH from HZB Z, CK C, Z inner join C on Z.CKID = C.ID and Z.uFlag = 0 order by Z.DJBH", "CS2"},
        // the same table twice under two aliases; aliases named in another letter case
        {"select Z.DJBH, DC.MC, dr.MC from HZB Z,CK DC,CK DR, z inner join dc on Z.CKID = DC.ID,"
         " Z inner join DR on Z.CKID = DR.ID where Z.ID = 1",
         "CS1|W1|W1"},
        // a derived table in the list, with a later join naming it
        {"select H.ID, J.N from T as H, (select ID, count(*) as N from HZB group by ID) J,"
         " H left join J on H.ID = J.ID order by H.ID",
         "1|1;2|1;3|1"},
        // a declared table that no join names stays a separate item
        {"select count(*) from HZB Z, SFKFS S, CK C, Z inner join C on Z.CKID = C.ID", "3"},
        // parenthesised and nested joins
        {"select Z.DJBH, K.MC from (HZB Z inner join GYS K on Z.GYSID = K.ID) left join CK C on Z.CKID = C.ID"
         " where C.MC = 'w1' order by 1",
         "CS1|V1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.jet);
        EXPECT_EQ(run(c.jet), c.rows);
    }
}

TEST_P(Execution, WritesStoreTheDialectsValues) {
    for (const char* jet : {
             "insert into T (ID, MC, ZT, RQ) values (9, 'it''s', True, #2009-01-02 03:04:05#)",
             "insert into T (ID, ZT) select ID + 10, False from HZB where uFlag = 1",
             "update T set N = 7 / 2, S = MC & '!' where ID = 9",
             "delete from T where ID = 11",
             "delete * from T where ID = 13",
         })
        exec(jet);
    EXPECT_EQ(run("select ID, MC, ZT, RQ, N, S from T where ID >= 9 order by ID"),
              "9|it's|-1|2009-01-02 03:04:05|3.5|it's!");
    EXPECT_EQ(run("select count(*) from T"), "4");
}

TEST_P(Execution, ScratchTableCanBeCreatedFilledAndDropped) {
    exec(" create table rpt_Static_Month(keyid int ,Qty1 float,Amount1 float, Memo text(10))");
    exec(" insert into rpt_Static_Month (keyid,Qty1,Amount1) values (5,2,3.5)");
    exec(" update  rpt_Static_Month   set Amount1 =iif(isnull(Amount1),0,Amount1)+iif(isnull(Qty1),0,Qty1)");
    db->refreshCatalog();
    translator->clearCache();
    EXPECT_EQ(run("select keyid, Amount1 from rpt_Static_Month"), "5|5.5");
    exec("drop table rpt_Static_Month");
    EXPECT_THROW(run("select keyid from rpt_Static_Month"), std::runtime_error);
}

TEST_P(Execution, RuntimeErrorsAreReportedNotGuessed) {
    EXPECT_THROW(run("select 1 \\ 0 from T"), std::runtime_error);
    EXPECT_THROW(run("select MC + N from T where ID = 1"), std::runtime_error);
    EXPECT_THROW(run("select MC + 1 from T where ID = 1"), std::runtime_error);
}

TEST_P(Execution, TextSortsLettersWithoutCaseThenChineseByPinyin) {
    exec("create table N (MC text(20))");
    for (const char* mc : {"张三", "阿明", "b", "李四", "A", "王五"})
        exec(std::string("insert into N values ('") + mc + "')");
    exec("insert into N values (Null)");
    EXPECT_EQ(run("select MC from N order by MC"), "NULL;A;b;阿明;李四;王五;张三");
    EXPECT_EQ(run("select MC from N order by 1 desc"), "张三;王五;李四;阿明;b;A;NULL");
    // computed texts and literals sort the same way
    EXPECT_EQ(run("select MC & '' as X from N where MC <> 'b' order by X desc"), "张三;王五;李四;阿明;A");
    EXPECT_EQ(run("select '王' as X from N where MC = 'A' union select '李' from N where MC = 'A' union select 'a'"
                  " from N where MC = 'A' order by X"),
              "a;李;王");
}

// Chains of up to the documented 1,000 terms run on the engine (whose own
// parser nests only so deep); one more term is refused by the translator.
TEST_P(Execution, ChainsOfAThousandTermsRunOneMoreIsRefused) {
    auto chain = [](const std::string& term, const std::string& sep, int n, const std::string& last) {
        std::string s;
        for (int i = 1; i < n; ++i) s += term + sep;
        return s + last;
    };
    struct Long {
        std::string jet;
        std::string rows;
    };
    const Long atLimit[] = {
        {"select ID from T where " + chain("ID = 9", " or ", 1000, "ID = 2"), "2"},
        {"select ID from T where " + chain("ID >= 1", " and ", 1000, "ID < 2"), "1"},
        {"select ID from T where ID < 3 and (" + chain("ID = 9", " or ", 1000, "I = 7") + ") and (" +
             chain("ID > 0", " and ", 1000, "ID <> 2") + ")",
         "1"},
        {"select " + chain("1", " + ", 1000, "1") + " from T where ID = 1", "1000"},
        {"select " + chain("2", " - ", 1000, "1") + " from T where ID = 1", "-1995"},
        {"select " + chain("1", " * ", 1000, "2") + " from T where ID = 1", "2"},
    };
    for (const Long& c : atLimit) {
        SCOPED_TRACE(c.jet.substr(0, 60));
        EXPECT_EQ(run(c.jet), c.rows);
    }
    // Sums of values that need not be numbers (a date moved day by day, texts
    // joined) keep the dialect's meaning term by term.
    std::string days = "select RQ", texts = "select MC";
    for (int i = 1; i < 1000; ++i) {
        days += i % 3 ? " + 2" : " - 1";
        texts += " + 'x'";
    }
    EXPECT_EQ(run(days + " from T where ID = 1"), "2011-01-27");
    EXPECT_EQ(run(texts + " from T where ID = 1"), "Apple" + std::string(999, 'x'));
    for (const std::string& jet : {"select ID from T where " + chain("ID = 9", " or ", 1001, "ID = 2"),
                                   "select ID from T where " + chain("ID = 9", " and ", 1001, "ID = 2"),
                                   "select " + chain("1", " + ", 1001, "1") + " from T"})
        EXPECT_THROW(run(jet), TranslateError) << jet.substr(0, 60);
}

INSTANTIATE_TEST_SUITE_P(Engines, Execution, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         test::engineParamName);

}  // namespace
}  // namespace jetsql

namespace jetsql {
namespace {

// An integer key sorts alike under any collation: its ORDER BY follows the
// key's index (a long list shows its first rows without sorting them all),
// while a text column keeps the pinyin order.
TEST(Ordering, IntegerColumnsFollowTheirIndex) {
    test::Db db;
    db.exec(
        "create table B (ID integer, DJBH varchar(12) collate nocase, MC varchar(20) collate nocase);"
        "create unique index ix_BID on B(ID);"
        "insert into B values (2025030002, 'CS2025030002', '张三'), (2025030001, 'CS2025030001', 'b'),"
        " (2025020009, 'CS2025020009', '阿明')");
    Translator tr(std::make_shared<SqliteCatalog>(db.handle()));
    const std::string byId = tr.translate("select Z.* from B Z where Z.MC <> '' order by Z.ID")->sql;
    EXPECT_EQ(byId.find("COLLATE JET_ZH"), std::string::npos) << byId;
    EXPECT_EQ(db.rows("select ID from (" + byId + ")"), "2025020009;2025030001;2025030002");
    EXPECT_NE(db.rows("EXPLAIN QUERY PLAN " + byId).find("ix_BID"), std::string::npos);
    EXPECT_EQ(db.rows(tr.translate("select MC from B order by MC desc, ID")->sql), "张三;阿明;b");
    // a name that is no integer column of the query's tables keeps the collation
    EXPECT_NE(tr.translate("select MC as ID from B order by ID")->sql.find("COLLATE JET_ZH"), std::string::npos);
}

}  // namespace
}  // namespace jetsql

namespace jetsql {
namespace {

// A contains-match on a column the table's search table covers is narrowed
// through that table of trigrams; the LIKE still decides, so the rows are the
// same as without it. Needles under three characters, other wildcards and
// NOT LIKE scan as before.
TEST(Search, ContainsMatchesGoThroughTheSearchTable) {
    test::Db db;
    db.exec(
        "create table G (ID integer, BH varchar(20) collate nocase, PM varchar(40) collate nocase,"
        " S1 varchar(50) collate nocase, GG varchar(50) collate nocase);"
        "create unique index ix_G_ID on G(ID);"
        "create virtual table G_Search using fts5(BH, PM, S1, tokenize = 'trigram');"
        "insert into G values (1, 'A001', '康师傅薯片12号', 'KSFSP', '12号'), (2, 'A002', '乐事薯片', 'LSSP', NULL),"
        " (3, 'B003', '可乐', 'KL', NULL), (4, 'C004', 'ab\"c''d', 'ABCD', NULL);"
        "insert into G_Search(rowid, BH, PM, S1) select ID, BH, PM, S1 from G");
    Translator tr(std::make_shared<SqliteCatalog>(db.handle()));
    const struct {
        const char* where;
        const char* ids;
        bool searched;
    } cases[] = {
        {"H.PM like '%薯片12%'", "1", true},
        {"S1 like '%fsp%'", "1", true},  // letters without regard to case, as LIKE
        {"H.PM like '%b\"c''d%'", "4", true},
        {"H.PM like '*薯片1*'", "1", true},  // the dialect's own wildcard
        {"H.BH like '%00%' and H.PM like '%事薯片%'", "2", true},
        {"H.PM like '%薯片%'", "1;2", false},  // two characters: no trigram
        {"H.PM like '薯片%'", "", false},
        {"H.PM like '%薯_12%'", "1", false},
        {"H.PM not like '%薯片12%'", "2;3;4", false},
        {"H.GG like '%12号%'", "1", false},  // not covered
    };
    for (const auto& c : cases) {
        const std::string sql =
            tr.translate(std::string("select H.ID from G H where ") + c.where + " order by H.ID")->sql;
        EXPECT_EQ(db.rows(sql), c.ids) << c.where;
        EXPECT_EQ(sql.find("G_Search") != std::string::npos, c.searched) << sql;
        if (c.searched) {
            EXPECT_NE(db.rows("EXPLAIN QUERY PLAN " + sql).find("VIRTUAL TABLE"), std::string::npos) << sql;
        }
    }
    // the same match inside a subquery, on the inner table
    EXPECT_EQ(
        db.rows(tr.translate("select ID from G where ID in (select X.ID from G X where X.PM like '%薯片12%')")->sql),
        "1");
}

}  // namespace
}  // namespace jetsql

namespace jetsql {
namespace {

// Totals over a sorted list (a report's footer) do not sort the list; a list
// read as rows keeps its order, and so does a TOP that needs it.
TEST(Ordering, TotalsOverASortedListSkipItsSort) {
    test::Db db;
    db.exec(
        "create table N (MC varchar(20) collate nocase, JE double);"
        "insert into N values ('b', 1), ('A', 2), ('张三', 4)");
    Translator tr(std::make_shared<SqliteCatalog>(db.handle()));
    const struct {
        const char* jet;
        const char* rows;
        bool sorted;
    } cases[] = {
        {"select sum(T.JE) as JE, count(*) as N from (select MC, JE from N order by MC) T", "7|3", false},
        {"select sum(JE) as JE from (select top 2 MC, JE from N order by MC desc) T", "5", true},
        {"select MC from (select MC from N order by MC) T", "A;b;张三", true},
        {"select sum(JE) + 1 as JE from (select MC, JE from N order by MC) T", "8", true},
    };
    for (const auto& c : cases) {
        const std::string sql = tr.translate(c.jet)->sql;
        EXPECT_EQ(db.rows(sql), c.rows) << sql;
        EXPECT_EQ(sql.find("ORDER BY") != std::string::npos, c.sorted) << sql;
    }
}

// The server's collation and the client's text order are one: every pair of
// a table of awkward texts compares alike through SQLite and on the client,
// and the client's order that tells case apart never contradicts it.
TEST(Ordering, ServerCollationComparesAsTheClient) {
    const char* texts[] = {"",
                           "abc",
                           "ABC",
                           "Abc",
                           "\xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\xA3" /* full width */,
                           "\xC3\xA9t\xC3\xA9",
                           "e\xCC\x81te\xCC\x81",
                           "ete",
                           "章三",
                           "张三",
                           "李",
                           "里",
                           "10",
                           "9",
                           "\xEF\xBC\x99",
                           "阿",
                           "\xCF\x89",
                           "Zebra",
                           "z"};
    test::Db db;
    for (const char* a : texts) {
        for (const char* b : texts) {
            const std::string x(a), y(b);
            const std::string server = db.rows("select ('" + x + "' > '" + y + "' COLLATE JET_ZH) - ('" + x + "' < '" +
                                               y + "' COLLATE JET_ZH)");
            const int client = shopdesk::compareText(QString::fromStdString(x), QString::fromStdString(y), true);
            EXPECT_EQ(server, std::to_string(client)) << x << " | " << y;
            const int caseSensitive =
                shopdesk::compareText(QString::fromStdString(x), QString::fromStdString(y), false);
            if (client != 0) {
                EXPECT_EQ(caseSensitive, client) << x << " | " << y;
            }
        }
    }
}

}  // namespace
}  // namespace jetsql
