// Jet statement -> SQLite text, and the errors for what cannot be read.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "jetsql/Translator.h"

namespace jetsql {
namespace {

struct Case {
    const char* jet;
    const char* sql;
};

TEST(Translate, StatementsBecomeSqliteText) {
    const Case cases[] = {
        // the join-list form: one join tree; the trailing condition joins the last ON
        {"select Z.*, C.MC as aCKMC from LLZB Z, CK C, Z inner join C on Z.CKID = C.ID  and Z.CZY = 'll' order by "
         "Z.DJBH",
         "SELECT Z.*, C.MC AS aCKMC FROM LLZB AS Z INNER JOIN CK AS C ON ((Z.CKID = C.ID) AND (Z.CZY = 'll')) "
         "ORDER BY Z.DJBH COLLATE JET_ZH"},
        {"select Z.*, S.MC as aSFKFSMC from FYKZZB Z, SFKFS S, ZH H, Z left join S on Z.SFKFSID = S.ID, "
         "Z left join H on Z.ZHID = H.ID where Z.ID = 5",
         "SELECT Z.*, S.MC AS aSFKFSMC FROM FYKZZB AS Z LEFT JOIN SFKFS AS S ON (Z.SFKFSID = S.ID) "
         "LEFT JOIN ZH AS H ON (Z.ZHID = H.ID) WHERE (Z.ID = 5)"},
        {"select Z.* from LLZB Z, (select * from CK where F1 in (1,2)) C, Z inner join C on Z.CKID = C.ID",
         "SELECT Z.* FROM LLZB AS Z INNER JOIN (SELECT * FROM CK WHERE (F1 IN (1, 2))) AS C ON (Z.CKID = C.ID)"},
        // parenthesised joins and a derived table on the right
        {"select M.*, c.HaverefSL FROM ( CGSH  as M LEFT JOIN HP  H ON M.HPID=H.ID ) LEFT JOIN "
         "(select SRCNO,sum(SL) as HaverefSL from CGTH group by SRCNO) C on (C.SRCNO=M.DJBH)",
         "SELECT M.*, c.HaverefSL FROM CGSH AS M LEFT JOIN HP AS H ON (M.HPID = H.ID) LEFT JOIN "
         "(SELECT SRCNO, sum(SL) AS HaverefSL FROM CGTH GROUP BY SRCNO) AS C ON (C.SRCNO = M.DJBH)"},
        // booleans, TOP in a scalar sub-select, unnamed expressions named as the dialect names them
        {"select H.*, (select top 1 0 from HP ) as Tmp from HP H where H.ZT = true and not H.IsMaterial",
         "SELECT H.*, (SELECT 0 AS Expr1000 FROM HP LIMIT 1) AS Tmp FROM HP AS H "
         "WHERE ((H.ZT <> 0) AND (NOT H.IsMaterial))"},
        {"select iif(isnull(max(ID)), 1, max(ID)+1), count(*) from CK where ID > 0",
         "SELECT CASE WHEN (max(ID) IS NULL) THEN 1 ELSE jet_add(max(ID), 1) END AS Expr1000, "
         "count(*) AS Expr1001 FROM CK WHERE (ID > 0)"},
        // an earlier alias used in a later item is replaced by its expression
        {"select iif(XSLX=1, JE, YSJE) as YSJE1, JE - YSJE1 as MSJE from LSKDZB",
         "SELECT CASE WHEN (XSLX = 1) THEN JE ELSE YSJE END AS YSJE1, "
         "jet_sub(JE, (CASE WHEN (XSLX = 1) THEN JE ELSE YSJE END)) AS MSJE FROM LSKDZB"},
        // operators with the dialect's meaning; texts computed on both sides compare without case
        {"select 7/2, 7\\2, 7 mod 2, a & b & 1, a + b from t where a + b not in (select c from u)",
         "SELECT (CAST(7 AS REAL) / 2) AS Expr1000, jet_idiv(7, 2) AS Expr1001, jet_mod(7, 2) AS Expr1002, "
         "jet_concat(a, b, 1) AS Expr1003, jet_add(a, b) AS Expr1004 FROM t "
         "WHERE (jet_add(a, b) COLLATE NOCASE NOT IN (SELECT c FROM u))"},
        {"select a from t where b like 'x*?' and c like [d] and e between #1/2/2008# and #2008-1-3 4:05#",
         "SELECT a FROM t WHERE (((b LIKE 'x%_') AND (jet_like(c, d))) AND "
         "(e BETWEEN '2008-01-02' AND '2008-01-03 04:05:00'))"},
        // names: brackets, keywords of the engine, doubled quotes in texts, tokens without spaces
        {"select [Order], [group by] as \"x\" from [Key] k where k.[Order]='it''s'and\"a\"=k.Key",
         "SELECT \"Order\", \"group by\" AS x FROM \"Key\" AS k WHERE ((k.\"Order\" = 'it''s') AND ('a' = k.\"Key\"))"},
        // a compound select is ordered by its result columns
        {"select a from t union all select b from u union select c from v order by t.a desc",
         "SELECT a FROM t UNION ALL SELECT b FROM u UNION SELECT c FROM v ORDER BY a COLLATE JET_ZH DESC"},
        {"select distinct top 3 a from t order by 1", "SELECT DISTINCT a FROM t ORDER BY 1 COLLATE JET_ZH LIMIT 3"},
        // statements without rows
        {"INSERT into MaxBillNo(TableName,MaxNo) VALUES ('CS200805',True)",
         "INSERT INTO MaxBillNo (TableName, MaxNo) VALUES ('CS200805', -1)"},
        {" insert into Inv_Itemlist(RQ,Flag,SL)  select D.RQ,-1,D.SL from LSKD D where D.DJBH='x'",
         "INSERT INTO Inv_Itemlist (RQ, Flag, SL) SELECT D.RQ, (-1) AS Expr1000, D.SL FROM LSKD AS D "
         "WHERE (D.DJBH = 'x')"},
        {"update AppUser set uPassword = 'p'where uCode = 'SYS'",
         "UPDATE AppUser SET uPassword = 'p' WHERE (uCode = 'SYS')"},
        {" Delete FROM  LSKD  where DJBH= 'PS1'", "DELETE FROM LSKD WHERE (DJBH = 'PS1')"},
        {"delete * from AppLog where RQ <= #2008-05-03#;", "DELETE FROM AppLog WHERE (RQ <= '2008-05-03')"},
        {" create table rpt_Static_Month(keyid int ,Qty1 float,N text(8), B bit, D datetime, M memo)",
         "CREATE TABLE rpt_Static_Month (keyid INTEGER, Qty1 DOUBLE, N VARCHAR(8) COLLATE NOCASE, B BOOLEAN, "
         "D DATETIME, M TEXT COLLATE NOCASE)"},
        {"drop table rpt_Static_Month", "DROP TABLE rpt_Static_Month"},
    };
    Translator tr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.jet);
        try {
            EXPECT_EQ(tr.translate(c.jet)->sql, c.sql);
        } catch (const TranslateError& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

// The PostgreSQL text of the rules PostgreSQL's own SQL would read otherwise
// (run on a server by ExecutionTest and CorpusTest when one is configured).
TEST(Translate, StatementsBecomePostgresText) {
    const Case cases[] = {
        // names folded as PostgreSQL folds them; a stored boolean tested as non-zero; Null first
        {"select Z.DJBH, K.MC from HZB Z, GYS K, Z inner join K on Z.GYSID = K.ID where Z.ZT order by Z.DJBH desc, "
         "K.MC",
         "SELECT z.djbh, k.mc FROM hzb AS z INNER JOIN gys AS k ON (z.gysid = k.id) WHERE (z.zt <> 0) "
         "ORDER BY z.djbh DESC NULLS LAST, k.mc NULLS FIRST"},
        // conditions as values are -1/0
        {"select ID = 1, not ZT, True from T where ZT = True",
         "SELECT (-((id = 1))::integer) AS expr1000, (-((NOT (zt <> 0)))::integer) AS expr1001, -1 AS expr1002 "
         "FROM t WHERE (zt <> 0)"},
        // Like without regard to case and without an escape character; computed texts compare as citext
        {"select MC from T where MC like 'a*' and ucase(MC) = 'X' and MC & 'y' in (select MC from T)",
         "SELECT mc FROM t WHERE (((lower(jet_text(mc)) LIKE lower('a%') ESCAPE '') AND (jet_ci(upper(jet_text(mc))) = "
         "'X')) AND "
         "(jet_ci(concat(jet_text(mc), 'y')) IN (SELECT jet_ci(jet_in.v) FROM (SELECT mc FROM t) AS jet_in(v))))"},
        // reserved words quoted; a derived table gets a name; / by zero gives Null
        {"select [Order], N / 2 from (select [Order], N from T)",
         "SELECT \"order\", (CAST(n AS double precision) / NULLIF(CAST(2 AS double precision), 0)) AS expr1000 "
         "FROM (SELECT \"order\", n FROM t) AS jet_d1"},
        // TOP on a member of a union
        {"select top 1 a from t union select b from u", "(SELECT a FROM t LIMIT 1) UNION SELECT b FROM u"},
        {"create table rpt_X (keyid int, Qty float, Memo text(10), Ok bit, RQ date)",
         "CREATE TABLE rpt_x (keyid bigint, qty double precision, memo citext, ok smallint, rq varchar)"},
    };
    Translator tr(nullptr, Engine::Postgres);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.jet);
        EXPECT_EQ(tr.translate(c.jet)->sql, c.sql);
    }
}

TEST(Translate, KindAndTargetTable) {
    Translator tr;
    struct {
        const char* jet;
        StatementKind kind;
        const char* target;
    } cases[] = {
        {"select * from (select * from HP) H, KH K", StatementKind::Select, "HP"},
        {"select 1", StatementKind::Select, ""},
        {"select Z.* from CGSHZB Z, GYS K, Z inner join K on Z.GYSID = K.ID", StatementKind::Select, "CGSHZB"},
        {"insert into CK (ID) values (1)", StatementKind::Insert, "CK"},
        {"update CK set MC = 'a'", StatementKind::Update, "CK"},
        {"delete from CK", StatementKind::Delete, "CK"},
        {"create table X (a int)", StatementKind::CreateTable, "X"},
        {"drop table X", StatementKind::DropTable, "X"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jet);
        auto t = tr.translate(c.jet);
        EXPECT_EQ(t->kind, c.kind);
        EXPECT_EQ(t->targetTable, c.target);
    }
}

// ? marks a value bound when the statement runs: numbered in the order
// written, and for each the column it stores into, where it stores into one.
TEST(Translate, ParametersAreNumberedWithTheColumnTheyStoreInto) {
    struct {
        const char* jet;
        const char* sqlite;
        const char* postgres;
        std::vector<std::string> columns;
    } cases[] = {
        {"Insert Into hp(id,BH,PM)  Values(?,?,?)",
         "INSERT INTO hp (id, BH, PM) VALUES (?1, ?2, ?3)",
         "INSERT INTO hp (id, bh, pm) VALUES ($1, $2, $3)",
         {"id", "BH", "PM"}},
        {"update hp set PM=?, JJ=? * 2 where ID = ? and BH <> '?'",
         "UPDATE hp SET PM = ?1, JJ = (?2 * 2) WHERE ((ID = ?3) AND (BH <> '?'))",
         "UPDATE hp SET pm = $1, jj = ($2 * 2) WHERE ((id = $3) AND (bh <> '?'))",
         {"PM", "", ""}},
        {"delete from hp where BH = ?", "DELETE FROM hp WHERE (BH = ?1)", "DELETE FROM hp WHERE (bh = $1)", {""}},
        {"update hp set PM = 'x'", "UPDATE hp SET PM = 'x'", "UPDATE hp SET pm = 'x'", {}},
    };
    Translator sqlite, postgres(nullptr, Engine::Postgres);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jet);
        auto t = sqlite.translate(c.jet);
        EXPECT_EQ(t->sql, c.sqlite);
        EXPECT_EQ(t->parameters, int(c.columns.size()));
        EXPECT_EQ(t->parameterColumns, c.columns);
        EXPECT_EQ(postgres.translate(c.jet)->sql, c.postgres);
    }
}

TEST(Translate, ErrorsNameThePositionAndToken) {
    struct {
        const char* jet;
        std::size_t position;
        const char* message;
    } cases[] = {
        {"select from T", 7, "'from'"},
        {"select a, from t", 10, "'from'"},
        {"select a from t where", 21, "end of statement"},
        {"select a from t where x = 'abc", 26, "unterminated"},
        {"select a from t where x = #2008-13-01#", 26, "invalid date"},
        {"select a from t where x = $", 26, "'$'"},
        {"select foo(a) from t", 7, "unsupported function foo"},
        {"select isnull(a, 0) from t", 7, "isnull"},
        {"select switch(a) from t", 7, "switch"},
        {"select top 10 percent a from t", 7, "PERCENT"},
        {"select a from t where a xor b", 24, "XOR"},
        {"select a from t t1 t2", 19, "'t2'"},
        {"select sum(*) from t", 7, "sum(*)"},
        {"select a from t where b.* = 1", 22, "'*'"},
        {"select count(distinct a) from t", 13, "DISTINCT"},
        {"insert into t (a, b) values (1)", 29, "number of values"},
        {"select a from t, u, t inner join u on t.x = u.x, t inner join u on t.y = u.y", 51, "already joined"},
        {"create table x (a widget)", 18, "'widget'"},
        {"selec a from t", 0, "'selec'"},
        {"select a from t order by a;x", 27, "'x'"},
    };
    Translator tr;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jet);
        try {
            tr.translate(c.jet);
            ADD_FAILURE() << "no error";
        } catch (const TranslateError& e) {
            EXPECT_EQ(e.position(), c.position) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(Translate, DeepNestingIsAnErrorNotACrash) {
    std::string deep = "select " + std::string(5000, '(') + "1" + std::string(5000, ')') + " from t";
    EXPECT_THROW(Translator().translate(deep), TranslateError);
    std::string nots = "select a from t where ";
    for (int i = 0; i < 5000; ++i) nots += "not ";
    EXPECT_THROW(Translator().translate(nots + "a"), TranslateError);
}

// Repeats "term sep term sep ..." n times.
std::string chain(const std::string& term, const std::string& sep, int n) {
    std::string s = term;
    for (int i = 1; i < n; ++i) s += sep + term;
    return s;
}

// Long chains are built without recursion but walked recursively: they are
// refused with a message, and everything below the limits still translates,
// on a thread with the stack a server worker has.
TEST(Translate, LongChainsAreRefusedNotACrash) {
    struct Long {
        std::string jet;
        const char* message;
    };
    const Long refused[] = {
        {"select " + chain("1", "+", 20000), "more than 1000 operators in a row"},
        {"select a from t where " + chain("a = 1", " or ", 20000), "joined by OR"},
        {"select a from t where " + chain("a = 1", " and ", 20000), "joined by AND"},
        {"select " + chain("'x'", " & ", 20000), "operators in a row"},
        {"select * from t " + chain("", "inner join t on 1 = 1 ", 20000), "joins in a row"},
        {"select * from " + chain("t", ", ", 20000), "tables in one FROM"},
        // chains below the limit, nested in parentheses: too deep as a whole
        {[] {
             std::string s = chain("1", "+", 900);
             for (int i = 0; i < 3; ++i) s = "(" + s + ") + " + chain("1", "+", 900);
             return "select " + s;
         }(),
         "nested too deeply"},
        // an alias used twice by the next item, forty times over
        {[] {
             std::string s = "select 1 as a0";
             for (int i = 1; i <= 40; ++i)
                 s += ", a" + std::to_string(i - 1) + " + a" + std::to_string(i - 1) + " as a" + std::to_string(i);
             return s;
         }(),
         "too long"},
    };
    std::thread worker([&] {
        for (const Long& c : refused) {
            try {
                Translator().translate(c.jet);
                ADD_FAILURE() << "translated: " << c.jet.substr(0, 80);
            } catch (const TranslateError& e) {
                EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            }
        }
        const std::string accepted[] = {
            "select " + chain("1", "+", 990),
            "select a from t where " + chain("(a = 1 or " + chain("a", " & ", 50) + " = 'x')", " and ", 900),
            "select * from t " + chain("", "left join t on 1 = 1 ", 200),
            // just under the depth the walkers take
            "select ((" + chain("1", "+", 900) + ") + " + chain("1", "+", 900) + ") + " + chain("1", "+", 900),
        };
        for (const std::string& jet : accepted) EXPECT_NO_THROW(Translator().translate(jet)) << jet.substr(0, 80);
    });
    worker.join();
}

// Joins chained in a row and wrapped in parentheses, level after level: each
// level is within the chain limit, the whole tree is thousands of levels deep.
std::string nestedJoins(int levels, int joins) {
    std::string from = "t";
    for (int level = 0; level < levels; ++level) {
        std::string chained = "(" + from;
        for (int j = 0; j < joins; ++j) chained += " inner join t on 1 = 1";
        from = chained + ")";
    }
    return from;
}

// The tree's depth is judged while it is built, before any walk recurses
// along it (join lists, binder, emitters, result columns): wherever the deep
// part sits, the statement is refused with a message, on a worker's stack.
TEST(Translate, TreesDeeperThanTheWalksTakeAreRefusedWhileParsed) {
    const std::string deep = nestedJoins(19, 999);
    const std::string refused[] = {
        "select * from " + deep,
        "select * from " + deep + ", x",  // the join-list form walks every item
        "select * from x where exists (select * from " + deep + ")",
        "select a from x union select * from " + deep,
        "select * from (select * from " + deep + ") as d",
        "update x set a = 1 where a in (select a from " + deep + ")",
        // many items whose joins name declared tables meet in one tree
        [] {
            std::string s = "select * from a0";
            for (int i = 1; i <= 8; ++i) s += ", a" + std::to_string(i);
            for (int i = 1; i <= 8; ++i) {
                s += ", (a" + std::to_string(i - 1) + " inner join a" + std::to_string(i) + " on 1 = 1)";
                for (int j = 0; j < 400; ++j) s += " inner join t" + std::to_string(i * 1000 + j) + " on 1 = 1";
            }
            return s;
        }(),
    };
    std::thread worker([&] {
        for (const std::string& jet : refused) {
            for (Engine engine : {Engine::Sqlite, Engine::Postgres}) {
                try {
                    Translator(nullptr, engine).translate(jet);
                    ADD_FAILURE() << "translated: " << jet.substr(0, 80);
                } catch (const TranslateError& e) {
                    EXPECT_NE(std::string(e.what()).find("nested too deeply"), std::string::npos) << e.what();
                }
            }
        }
        // Just within the budget the same shapes translate.
        EXPECT_NO_THROW(Translator().translate("select * from " + nestedJoins(2, 999) + ", x"));
    });
    worker.join();
}

TEST(Translate, StatementsOfTooManyTokensAreRefusedBeforeParsing) {
    auto inList = [](int values) {
        std::string list = "select a from t where a in (0";
        for (int i = 1; i < values; ++i) list += ",1";
        return list + ")";
    };
    try {
        Translator().translate(inList(120000));
        ADD_FAILURE() << "translated";
    } catch (const TranslateError& e) {
        EXPECT_NE(std::string(e.what()).find("too long"), std::string::npos) << e.what();
    }
    EXPECT_NO_THROW(Translator().translate(inList(60000)));  // a long but honest list
}

// A name is looked up among the select list's aliases and the sources'
// columns once each, not item by item: a long list of names that are
// neither costs no more than its length.
TEST(Translate, LongSelectListsOfUnknownNamesTranslateInLinearTime) {
    std::string jet = "select 1 as A0";
    for (int i = 0; i < 30000; ++i) jet += ", X";
    jet += " from t";
    for (int i = 0; i < 200; ++i) jet += ", t" + std::to_string(i);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_NO_THROW(Translator().translate(jet));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

TEST(Translate, TranslationsAreCachedByText) {
    Translator tr;
    auto a = tr.translate("select * from CK");
    EXPECT_EQ(tr.translate("select * from CK"), a);
    EXPECT_NE(tr.translate("select * from ck"), a);
    tr.clearCache();
    auto b = tr.translate("select * from CK");
    EXPECT_NE(b, a);
    EXPECT_EQ(b->sql, a->sql);

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&tr, t] {
            for (int i = 0; i < 200; ++i) {
                const std::string jet = "select a from t where b = " + std::to_string((i * 7 + t) % 50);
                EXPECT_EQ(tr.translate(jet)->sql,
                          "SELECT a FROM t WHERE (b = " + std::to_string((i * 7 + t) % 50) + ")");
                if (i % 64 == 0) tr.clearCache();
            }
        });
    for (auto& th : threads) th.join();
}

}  // namespace
}  // namespace jetsql
