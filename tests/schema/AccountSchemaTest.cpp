// The account-set database as the client and the reports rely on it.

#include "jetsql/Translator.h"
#include "schema/AccountSchema.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

class Db {
public:
    Db() {
        if (sqlite3_open(":memory:", &db_) != SQLITE_OK) throw std::runtime_error("cannot open");
        jetsql::registerFunctions(db_);  // the text order some indexes are declared in
    }
    ~Db() { sqlite3_close(db_); }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    sqlite3* get() const { return db_; }

    // All rows of a query, every value as text ("<null>" for NULL).
    std::vector<std::vector<std::string>> rows(const std::string& sql) const {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            std::string msg = sqlite3_errmsg(db_);
            throw std::runtime_error(msg + " in " + sql);
        }
        std::vector<std::vector<std::string>> out;
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const auto* t = sqlite3_column_text(st, i);
                row.push_back(t ? reinterpret_cast<const char*>(t) : "<null>");
            }
            out.push_back(std::move(row));
        }
        sqlite3_finalize(st);
        return out;
    }
    std::string value(const std::string& sql) const {
        const auto r = rows(sql);
        return r.empty() || r[0].empty() ? std::string("<none>") : r[0][0];
    }
    int count(const std::string& sql) const { return std::stoi(value(sql)); }
    int exec(const std::string& sql) const { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }

private:
    sqlite3* db_ = nullptr;
};

class AccountSchema : public ::testing::Test {
protected:
    void SetUp() override {
        schema::createAccountTables(db.get());
        schema::seedTemplate(db.get());
        schema::seedDemo(db.get());
    }
    Db db;
};

using Columns = std::vector<std::pair<std::string, std::string>>;

Columns columnsOf(const Db& db, const std::string& table) {
    Columns out;
    for (const auto& r : db.rows("PRAGMA table_info(" + table + ")")) out.emplace_back(r[1], r[2]);
    return out;
}

const std::string kText8 = "VARCHAR(8)", kText20 = "VARCHAR(20)";

// Column names, order and declared types of representative tables, as the
// client declares them.
TEST_F(AccountSchema, RepresentativeTablesHaveTheDeclaredColumnsInOrder) {
    const std::vector<std::pair<std::string, Columns>> expected = {
        {"AppUser",
         {{"ID", "INTEGER"}, {"uCode", kText8}, {"uName", kText20}, {"gName", kText20}, {"uPassword", "VARCHAR(50)"}}},
        {"Sys_GroupFuncRight",
         {{"CompanyCode", "VARCHAR(10)"},
          {"UserGroupNo", "NVARCHAR(20)"},
          {"FuncNodeNo", kText20},
          {"ObjectName", "VARCHAR(50)"},
          {"FuncItems", "VARCHAR(255)"},
          {"GrantDate", "VARCHAR(10)"}}},
        {"CK",
         {{"MC", "VARCHAR(16)"},
          {"XH", "INTEGER"},
          {"ID", "INTEGER"},
          {"WZ", "VARCHAR(40)"},
          {"BZ", "VARCHAR(40)"},
          {"F1", "DOUBLE"},
          {"S1", "NVARCHAR(50)"},
          {"S2", "NVARCHAR(50)"},
          {"F2", "DOUBLE"}}},
        {"AppLog",
         {{"uName", kText20}, {"cName", kText20}, {"CZ", "VARCHAR(30)"}, {"RQ", "DATE"}, {"SJ", "VARCHAR(5)"}}},
        {"QTKCBDLX", {{"MC", kText20}, {"ID", "INTEGER"}, {"RKL", "BOOLEAN"}, {"THBZ", "BOOLEAN"}}},
        {"XSSK",
         {{"ZBID", "BIGINT"},
          {"HH", "INTEGER"},
          {"RQ", "DATETIME"},
          {"SRCBillNo", "NVARCHAR(255)"},
          {"SRCRQ", "DATETIME"},
          {"DDID", "BIGINT"},
          {"JE", "DOUBLE"},
          {"YSJE", "DOUBLE"},
          {"FKJE", "DOUBLE"},
          {"refSL", "INTEGER"},
          {"SRCNO", "NVARCHAR(20)"},
          {"SRCSEQ", "INTEGER"},
          {"DJBH", "NVARCHAR(14)"},
          {"S1", "NVARCHAR(50)"},
          {"S2", "NVARCHAR(50)"},
          {"F1", "DOUBLE"},
          {"F2", "DOUBLE"}}},
    };
    for (const auto& [table, cols] : expected) EXPECT_EQ(columnsOf(db, table), cols) << table;

    // Single columns of the wider tables: every type of the vocabulary.
    const std::vector<std::tuple<std::string, std::string, std::string>> probes = {
        {"LSKDZB", "DJBH", "NVARCHAR(14)"},
        {"CGSHZB", "ID", "BIGINT"},
        {"CGSHZB", "DJBH", "VARCHAR(14)"},
        {"LSKDZB", "RQ", "DATETIME"},
        {"LSKDZB", "SFKFSID", "SMALLINT"},
        {"CompanyInfo", "fTaxRate", "DECIMAL(19,4)"},
        {"CompanyInfo", "fIsAudit", "BOOLEAN"},
        {"YG", "YGIMAGE", "BLOB"},
        {"YG", "CSRQ", "DATE"},
        {"HP", "DW", "VARCHAR(4)"},
        {"HP", "GG", "NVARCHAR(50)"},
        {"CGTHZB", "ManualBillNo", "NVARCHAR(50)"},
        {"CGDD", "refSL", "NVARCHAR(20)"},
        {"VIP", "VIPAdress", "NVARCHAR(150)"},
    };
    for (const auto& [table, column, type] : probes) {
        std::string declared = "<missing>";
        for (const auto& [name, decl] : columnsOf(db, table))
            if (name == column) declared = decl;
        EXPECT_EQ(declared, type) << table << "." << column;
    }
    EXPECT_EQ(columnsOf(db, "HP").size(), 27u);
    EXPECT_EQ(columnsOf(db, "YG").size(), 65u);
    EXPECT_EQ(columnsOf(db, "VIP").size(), 35u);
}

TEST_F(AccountSchema, EveryTableTheClientNamesExists) {
    const char* tables[] = {"AppUser",
                            "AppUserGroup",
                            "AppLog",
                            "CompanyInfo",
                            "Sys_FuncTree_pos",
                            "Sys_FuncItem",
                            "Sys_GroupFuncRight",
                            "AppGroupMenu",
                            "AppAction",
                            "AppGroupAction",
                            "MaxBillNo",
                            "Inv_ItemList",
                            "HPKC",
                            "Pub_ItemType",
                            "Pub_Project",
                            "YG_Pict",
                            "AppSort",
                            "ExportCompTable",
                            "BM",
                            "CK",
                            "DQ",
                            "GYS",
                            "KH",
                            "HP",
                            "HPLB",
                            "HPHSFF",
                            "SFKFS",
                            "SRZCLB",
                            "ZH",
                            "YG",
                            "YGLB",
                            "QTKCBDLX",
                            "VIP",
                            "CGDDZB",
                            "CGDD",
                            "CGSHZB",
                            "CGSH",
                            "CGTHZB",
                            "CGTH",
                            "XSDDZB",
                            "XSDD",
                            "XSKDZB",
                            "XSKD",
                            "XSTHZB",
                            "XSTH",
                            "LSKDZB",
                            "LSKD",
                            "LLZB",
                            "LL",
                            "TLZB",
                            "TL",
                            "CPJCZB",
                            "CPJC",
                            "KCPDZB",
                            "KCPD",
                            "CKDBZB",
                            "CKDB",
                            "QTKCBDZB",
                            "QTKCBD",
                            "THGC",
                            "FYKZZB",
                            "FYKZ",
                            "QTSRZB",
                            "QTSR",
                            "CGFKZB",
                            "CGFK",
                            "XSSKZB",
                            "XSSK",
                            "YHCKQK"};
    for (const char* t : tables)
        EXPECT_EQ(db.count(std::string("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='") + t + "'"),
                  1)
            << t;
    // Columns only the later statements use.
    EXPECT_EQ(db.exec("SELECT ZRSystem FROM ExportCompTable; SELECT ZBID, HPID, SL, DJ, SRCNO, SRCSEQ FROM XSDD; "
                      "SELECT ZBID, HPID, DJ, SL FROM THGC"),
              SQLITE_OK);
}

TEST_F(AccountSchema, TextComparesWithoutRegardToCaseButKeysStayUnique) {
    EXPECT_EQ(db.value("SELECT uName FROM AppUser WHERE uCode = 'sys'"), "系统管理员");
    EXPECT_EQ(db.value("SELECT uPassword FROM AppUser WHERE uCode = 'Sys'"), "");
    // The stored kind "CKDB" is found by the lists' lower-case "ckdb".
    ASSERT_EQ(db.exec("INSERT INTO CKDBZB(ID, DJBH, RQ, DCCID, DRCID, DBTYPE) VALUES (1, 'DB2008050001', '2008-05-03', "
                      "1, 1, 'CKDB')"),
              SQLITE_OK);
    EXPECT_EQ(db.count("SELECT count(*) FROM CKDBZB WHERE DBtype = 'ckdb'"), 1);
    // A second user "sys" would make the login ambiguous.
    EXPECT_NE(db.exec("INSERT INTO AppUser(ID, uCode, uName, gName) VALUES (2, 'sys', 'x', 'y')"), SQLITE_OK);
    EXPECT_NE(db.exec("INSERT INTO MaxBillNo(TableName, MaxNo) VALUES ('CGSH200805', 2), ('cgsh200805', 3)"),
              SQLITE_OK);
    EXPECT_NE(db.exec("INSERT INTO HP(ID, BH, PM) VALUES (1, 'X1', 'dup')"), SQLITE_OK);
}

TEST_F(AccountSchema, EveryMenuItemAndRightsWindowHasAFunctionNode) {
    const char* objects[] = {"mnuQcData", "mnuDataIn", "mnuDataIn_HP", "mnuBackup", "mnuRestore", "mnuUser",
                             "mnuPopedom", "mnuAcount", "mnuSystemSet", "mnuBm", "mnuYg", "mnuCk", "mnuGys", "mnuHplb",
                             "mnuHp", "mnuSrzclb", "mnuSfkfs", "mnuZh", "mnuProject", "mnuVIP", "mnuBbVIPMX", "mnuCgsh",
                             "mnuBbHpCgHz", "mnuBbHpCgMx", "mnu_CG_Static_Month", "mnuXXKD", "mnuPOS", "mnuBbHpXsMlHz",
                             "mnuBbHpXsMlMx", "mnuBbLsbc", "mnuKcpd", "mnuCkdb", "mnuKctz", "mnuBbCkkcHz",
                             "mnuBbCkkcMx", "mnuBbCkbj", "mnuFykz", "mnuYhckqk", "mnuQtsr", "mnuXjyhBb", "mnuBbSzLsz",
                             "mnuBbSzHz", "mnuBbSzMx", "mnuLog",
                             // windows and navigation items that carry rights
                             "mnuLskd", "mnuCgth", "mnuXskd", "mnuXsth", "mnuLl", "mnuTl", "mnuCpjc", "mnuQtkcbd",
                             "mnuCgfk", "mnuXssk", "mnuPassword"};
    for (const char* o : objects) {
        const std::string q = std::string("='") + o + "'";
        // Compared exactly, as the client compares component names.
        EXPECT_EQ(db.count("SELECT count(*) FROM Sys_FuncTree_pos WHERE ObjectName = '" + std::string(o) +
                           "' COLLATE BINARY"),
                  1)
            << o;
        // The administrators hold it, under the fixed company code.
        EXPECT_EQ(db.count("SELECT count(*) FROM Sys_GroupFuncRight WHERE CompanyCode='" +
                           std::string(schema::kRightsCompanyCode) + "' AND UserGroupNo='" + schema::kAdminGroupName +
                           "' AND ObjectName" + q),
                  1)
            << o;
    }
    // Every node hangs under an existing grouping node or at the top.
    EXPECT_EQ(db.count("SELECT count(*) FROM Sys_FuncTree_pos F WHERE PrevNodeNo <> '' AND NOT EXISTS "
                       "(SELECT 1 FROM Sys_FuncTree_pos P WHERE P.FuncNodeNo = F.PrevNodeNo AND P.ObjectName = '')"),
              0);
    EXPECT_EQ(std::string(schema::kRightsCompanyCode).size(), 2u);
    EXPECT_EQ(std::string(schema::kCompanyCode).size(), 36u);
}

TEST_F(AccountSchema, AdministratorsHoldEveryItemOfEachNode) {
    // Each granted list equals the items of the node's type, in IndexNo order.
    const auto rows = db.rows(
        "SELECT R.ObjectName, R.FuncItems, F.ObjectType FROM Sys_GroupFuncRight R "
        "JOIN Sys_FuncTree_pos F ON F.FuncNodeNo = R.FuncNodeNo");
    ASSERT_FALSE(rows.empty());
    for (const auto& r : rows) {
        std::string items;
        for (const auto& i :
             db.rows("SELECT FuncItemNo FROM Sys_FuncItem WHERE ObjectType='" + r[2] + "' ORDER BY IndexNo"))
            items += (items.empty() ? "" : ",") + i[0];
        EXPECT_EQ(r[1], items) << r[0];
    }
    EXPECT_EQ(db.value("SELECT FuncItems FROM Sys_GroupFuncRight WHERE ObjectName='mnuCgsh'"),
              "Insert,Delete,Auditing1,UnAudit,Print");
    EXPECT_EQ(db.value("SELECT FuncItems FROM Sys_GroupFuncRight WHERE ObjectName='mnuHp'"), "Insert,Delete,Print");
    EXPECT_EQ(db.value("SELECT gName FROM AppUser WHERE uCode='SYS'"), schema::kAdminGroupName);

    // Raising the audit levels deletes the items numbered "04..." of every
    // type; the seed's own items must survive that.
    const int before = db.count("SELECT count(*) FROM Sys_FuncItem");
    ASSERT_EQ(db.exec("DELETE FROM Sys_FuncItem WHERE IndexNo LIKE '04%'"), SQLITE_OK);
    EXPECT_EQ(db.count("SELECT count(*) FROM Sys_FuncItem"), before);
    EXPECT_EQ(db.value("SELECT fAuditNum FROM CompanyInfo"), "1");
}

TEST_F(AccountSchema, EveryOptionGroupOfThePickListsHasValues) {
    const char* groups[] = {"计量单位", "民族",     "学历", "职务",     "技术职称",
                            "聘用形式", "录用来源", "专业", "学历类别", "政治面貌"};
    for (const char* g : groups)
        EXPECT_GE(db.count(std::string("SELECT count(*) FROM Pub_Project WHERE ParentCode = "
                                       "(SELECT ItemType FROM Pub_Project WHERE TypeName='") +
                           g + "')"),
                  4)
            << g;
    // The option register refuses a name that exists anywhere in the table.
    EXPECT_EQ(db.count("SELECT count(*) FROM (SELECT TypeName FROM Pub_Project GROUP BY TypeName HAVING count(*) > 1)"),
              0);
    // Groups sit at depth 2 (below an information category), where options may be added.
    EXPECT_EQ(db.count("SELECT count(*) FROM Pub_Project G JOIN Pub_Project C ON G.ParentCode = C.ItemType "
                       "WHERE G.TypeName = '学历' AND C.ParentCode = 0"),
              1);
}

TEST_F(AccountSchema, TemplateRegistersAndDemoCatalogueHangTogether) {
    // Goods kinds 1..5 and the costing method of new goods.
    EXPECT_EQ(db.rows("SELECT LB FROM HPHSFF ORDER BY LB").size(), 5u);
    EXPECT_EQ(db.value("SELECT LB FROM HPHSFF WHERE ID = 1"), "1");
    EXPECT_EQ(db.value("SELECT ID FROM CK LIMIT 1"), "1");
    EXPECT_EQ(db.value("SELECT M.MC FROM SFKFS S JOIN ZH M ON M.ID = S.ZHID"), "现金");
    // The warehouse belongs to the administrators' department.
    EXPECT_EQ(db.count("SELECT count(*) FROM CK C JOIN AppUserGroup G ON C.F1 = G.bmid"), 1);

    const int goods = db.count("SELECT count(*) FROM HP");
    EXPECT_GE(goods, 20);
    EXPECT_LE(goods, 30);
    EXPECT_EQ(db.count("SELECT count(*) FROM HP WHERE ZT = -1 AND JQJ > JJ AND JJJ > JJ AND BH <> '' AND DW <> ''"),
              goods);
    EXPECT_EQ(
        db.count(
            "SELECT count(*) FROM HP H JOIN Pub_ItemType L ON H.HPLBID = L.ItemType JOIN HPLB B ON B.ID = H.HPLBID"),
        goods);
    EXPECT_EQ(db.count("SELECT count(*) FROM (SELECT BH FROM HP GROUP BY BH HAVING count(*) > 1)"), 0);
    EXPECT_GE(db.count("SELECT count(*) FROM Pub_ItemType WHERE ParentCode <> 0"), 2);
    EXPECT_GE(db.count("SELECT count(*) FROM GYS"), 1);
    EXPECT_GE(db.count("SELECT count(*) FROM KH"), 1);
    EXPECT_GE(db.count("SELECT count(*) FROM VIP"), 1);
    EXPECT_GE(db.count("SELECT count(*) FROM YG WHERE YWYBZ = -1 AND NOT LZ"), 1);

    // A yes/no column never holds null.
    ASSERT_EQ(db.exec("INSERT INTO KH(ID, BH, MC, ZT) VALUES (98, 'K098', 'x', NULL)"), SQLITE_OK);
    EXPECT_EQ(db.value("SELECT ZT FROM KH WHERE ID = 98"), "0");

    // Imported goods (only the mapped columns) are usable stock goods.
    ASSERT_EQ(db.exec("INSERT INTO HP(ID, BH, PM) VALUES (99, '990001', '导入货品')"), SQLITE_OK);
    EXPECT_EQ(db.rows("SELECT ZT, IsMaterial, IsProduct, HPHSFFID, HPSXID FROM HP WHERE ID = 99")[0],
              (std::vector<std::string>{"-1", "-1", "-1", "1", "1"}));
    EXPECT_EQ(db.value("SELECT Code FROM ExportCompTable WHERE Type='hp' AND ZRSystem='office' ORDER BY OrderIndex"),
              "BH");
}

TEST(AccountSchemaSetup, RunningTwiceIsHarmlessAndAFailureLeavesNothing) {
    Db db;
    schema::createAccountTables(db.get());
    schema::seedTemplate(db.get());
    schema::seedDemo(db.get());
    const int users = db.count("SELECT count(*) FROM AppUser"), goods = db.count("SELECT count(*) FROM HP");
    const int nodes = db.count("SELECT count(*) FROM Sys_FuncTree_pos");
    EXPECT_NO_THROW(schema::createAccountTables(db.get()));
    EXPECT_NO_THROW(schema::seedTemplate(db.get()));
    EXPECT_NO_THROW(schema::seedDemo(db.get()));
    EXPECT_EQ(db.count("SELECT count(*) FROM AppUser"), users);
    EXPECT_EQ(db.count("SELECT count(*) FROM HP"), goods);
    EXPECT_EQ(db.count("SELECT count(*) FROM Sys_FuncTree_pos"), nodes);

    // A database whose counters break the unique key cannot take the schema:
    // the error names the cause and no table is left behind.
    Db bad;
    ASSERT_EQ(bad.exec("CREATE TABLE MaxBillNo(TableName TEXT, MaxNo INTEGER);"
                       "INSERT INTO MaxBillNo VALUES ('CGSH200805', 2), ('CGSH200805', 3)"),
              SQLITE_OK);
    try {
        schema::createAccountTables(bad.get());
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("UNIQUE"), std::string::npos) << e.what();
    }
    EXPECT_EQ(bad.count("SELECT count(*) FROM sqlite_master WHERE name = 'HP'"), 0);
}

TEST(RegistrySchema, ListRowsGetTheFixedCompanyCode) {
    Db db;
    schema::createRegistryTables(db.get());
    schema::createRegistryTables(db.get());
    EXPECT_EQ(columnsOf(db, "Act_UJSys"), (Columns{{"CompanyCode", "NVARCHAR(50)"},
                                                   {"AccountNo", "NVARCHAR(50)"},
                                                   {"AccountName", "NVARCHAR(50)"},
                                                   {"CompanyName", "NVARCHAR(50)"}}));
    // The restore names only number and name.
    ASSERT_EQ(db.exec("insert into Act_UJSys(AccountNo,AccountName) values('002','分店')"), SQLITE_OK);
    EXPECT_EQ(db.value("SELECT CompanyCode FROM Act_UJSys WHERE AccountNo='002'"), schema::kCompanyCode);
    EXPECT_NE(db.exec("insert into Act_UJSys(AccountNo,AccountName) values('002','again')"), SQLITE_OK);
}

}  // namespace

// The goods' search table follows every write of the goods, and an account
// set made before it had one gets it, filled, when opened.
TEST(AccountSchemaSetup, GoodsSearchTableFollowsTheGoodsAndIsAddedToOlderSets) {
    Db db;
    schema::createAccountTables(db.get());
    auto found = [&](const char* column, const char* text) {
        return db.value(
            std::string("SELECT group_concat(rowid) FROM (SELECT rowid FROM HP_Search WHERE HP_Search MATCH '{") +
            column + "} : \"" + text + "\"' ORDER BY rowid)");
    };
    ASSERT_EQ(db.exec("INSERT INTO HP(ID, BH, PM, S1) VALUES (1, 'A001', '康师傅薯片', 'KSFSP'), (2, 'A002', "
                      "'乐事薯片', 'LSSP')"),
              SQLITE_OK);
    EXPECT_EQ(found("PM", "事薯片"), "2");
    ASSERT_EQ(db.exec("UPDATE HP SET PM = '乐事薯条' WHERE ID = 2; UPDATE HP SET ID = 7 WHERE ID = 1"), SQLITE_OK);
    EXPECT_EQ(found("PM", "事薯片"), "<null>");
    EXPECT_EQ(found("PM", "事薯条"), "2");
    EXPECT_EQ(found("S1", "ksf"), "7");
    ASSERT_EQ(db.exec("DELETE FROM HP WHERE ID = 7"), SQLITE_OK);
    EXPECT_EQ(found("BH", "A00"), "2");

    // an older set: no search table, no index in the text order
    ASSERT_EQ(db.exec("DROP TABLE HP_Search; DROP INDEX ix_HPBH_COLLATE_JET_ZH; ANALYZE"), SQLITE_OK);
    schema::ensureAccountIndexes(db.get());
    EXPECT_EQ(found("PM", "事薯条"), "2");
    EXPECT_EQ(db.count("SELECT count(*) FROM sqlite_stat1 WHERE idx = 'ix_HPBH_COLLATE_JET_ZH'"), 1);
    EXPECT_NO_THROW(schema::ensureAccountIndexes(db.get()));
    EXPECT_EQ(db.count("SELECT count(*) FROM HP_Search"), 1);
}

// Bill headers carry a version, and a bill numbers each line once. A set made
// before gets the version column when it is opened, and the unique line index
// where its rows allow it; rows that repeat a line number keep the plain
// index, and the set keeps working.
TEST(AccountSchemaSetup, BillVersionsAndUniqueLineNumbersReachOlderSets) {
    Db db;
    schema::createAccountTables(db.get());
    for (const char* header : {"CGSHZB", "XSKDZB", "LSKDZB", "CGDDZB", "XSSKZB"})
        EXPECT_EQ(
            db.count(std::string("SELECT count(*) FROM pragma_table_info('") + header + "') WHERE name = 'uVersion'"),
            1)
            << header;
    EXPECT_EQ(db.count("SELECT count(*) FROM pragma_table_info('CGSH') WHERE name = 'uVersion'"), 0);
    ASSERT_EQ(db.exec("INSERT INTO CGSHZB(ID, DJBH, uFlag) VALUES (1, 'CS1', 0)"), SQLITE_OK);
    EXPECT_EQ(db.value("SELECT uVersion FROM CGSHZB"), "0");
    ASSERT_EQ(db.exec("INSERT INTO CGSH(ZBID, HH) VALUES (1, 1)"), SQLITE_OK);
    EXPECT_NE(db.exec("INSERT INTO CGSH(ZBID, HH) VALUES (1, 1)"), SQLITE_OK);

    // as an older version made them
    ASSERT_EQ(
        db.exec("DROP TABLE CGSHZB; CREATE TABLE CGSHZB(ID INTEGER, DJBH VARCHAR(12), uFlag INTEGER); "
                "INSERT INTO CGSHZB(ID, DJBH, uFlag) VALUES (1, 'CS1', 0); DROP INDEX ix_CGSHZBID_HH; "
                "CREATE INDEX ix_CGSHZBID_HH ON CGSH(ZBID, HH); DROP INDEX ix_XSKDZBID_HH; "
                "CREATE INDEX ix_XSKDZBID_HH ON XSKD(ZBID, HH); INSERT INTO XSKD(ZBID, HH) VALUES (1, 1), (1, 1)"),
        SQLITE_OK);
    schema::ensureAccountIndexes(db.get());
    EXPECT_EQ(db.value("SELECT uVersion FROM CGSHZB"), "0");
    EXPECT_NE(db.exec("INSERT INTO CGSH(ZBID, HH) VALUES (1, 1)"), SQLITE_OK);
    EXPECT_EQ(db.exec("INSERT INTO XSKD(ZBID, HH) VALUES (1, 1)"), SQLITE_OK);  // repeated already: left plain
    EXPECT_EQ(db.count("SELECT count(*) FROM sqlite_master WHERE name = 'ix_XSKDZBID_HH'"), 1);
    EXPECT_NO_THROW(schema::ensureAccountIndexes(db.get()));
}

// The company's "使用现金管理" came later: an older set has it, on, when opened.
TEST(AccountSchemaSetup, AddedColumnsReachOlderSetsWithTheirDefault) {
    Db db;
    schema::createAccountTables(db.get());
    ASSERT_EQ(db.exec("DROP TABLE CompanyInfo; CREATE TABLE CompanyInfo(fCompanyName NVARCHAR(50), fAuditNum INTEGER); "
                      "INSERT INTO CompanyInfo VALUES ('老帐套', 1)"),
              SQLITE_OK);
    schema::ensureAccountIndexes(db.get());
    EXPECT_EQ(db.value("SELECT fUseCash FROM CompanyInfo"), "-1");
    ASSERT_EQ(db.exec("UPDATE CompanyInfo SET fUseCash = NULL"), SQLITE_OK);  // a yes/no column holds no null
    EXPECT_EQ(db.value("SELECT fUseCash FROM CompanyInfo"), "-1");
    EXPECT_NO_THROW(schema::ensureAccountIndexes(db.get()));
}

// A set made before the till had items beside selling: its till node gets
// them, the administrators every one, a group that sold keeps selling only;
// its company record gets the till's settings with their defaults.
TEST(AccountSchemaSetup, OlderSetsGetTheTillItemsAndOnlyTheAdministratorsHoldThemAll) {
    Db db;
    schema::createAccountTables(db.get());
    schema::seedTemplate(db.get());
    ASSERT_EQ(
        db.exec("DELETE FROM Sys_FuncItem WHERE ObjectType = 'Till';"
                "UPDATE Sys_FuncTree_pos SET ObjectType = 'Function' WHERE ObjectName = 'mnuXXKD';"
                "UPDATE Sys_GroupFuncRight SET FuncItems = 'Run' WHERE ObjectName = 'mnuXXKD';"
                "INSERT INTO Sys_GroupFuncRight VALUES ('SD', '收银组', '0501', 'mnuXXKD', 'Run', '2026-01-01');"),
        SQLITE_OK);
    for (int run = 0; run < 2; ++run) {  // idempotent
        schema::ensureTillRights(db.get());
        EXPECT_EQ(db.value("SELECT group_concat(FuncItemNo, ',') FROM (SELECT FuncItemNo FROM Sys_FuncItem "
                           "WHERE ObjectType = 'Till' ORDER BY IndexNo)"),
                  "Run,PriceChange,LineDiscount,SaleDiscount,Refund,RemoveLine,RemoveSale,Return,AllSales");
        EXPECT_EQ(db.value("SELECT ObjectType FROM Sys_FuncTree_pos WHERE ObjectName = 'mnuXXKD'"), "Till");
        EXPECT_EQ(db.value(std::string("SELECT FuncItems FROM Sys_GroupFuncRight WHERE ObjectName = 'mnuXXKD' AND "
                                       "UserGroupNo = '") +
                           schema::kAdminGroupName + "'"),
                  "Run,PriceChange,LineDiscount,SaleDiscount,Refund,RemoveLine,RemoveSale,Return,AllSales");
        EXPECT_EQ(db.value("SELECT FuncItems FROM Sys_GroupFuncRight WHERE UserGroupNo = '收银组'"), "Run");
    }
    EXPECT_EQ(db.value("SELECT fMinDiscount || '/' || fStockMode FROM CompanyInfo"), "1.0/0");

    // A set that had the till's items before returns: it gets the new item,
    // the administrators get it beside what they hold, no other group does.
    ASSERT_EQ(db.exec("DELETE FROM Sys_FuncItem WHERE ObjectType = 'Till' AND FuncItemNo = 'Return';"
                      "UPDATE Sys_GroupFuncRight SET FuncItems = 'Run,Refund' WHERE ObjectName = 'mnuXXKD';"),
              SQLITE_OK);
    for (int run = 0; run < 2; ++run) {
        schema::ensureTillRights(db.get());
        EXPECT_EQ(db.value("SELECT FuncItemName FROM Sys_FuncItem WHERE ObjectType = 'Till' AND FuncItemNo = 'Return'"),
                  "原单退货");
        EXPECT_EQ(db.value(std::string("SELECT FuncItems FROM Sys_GroupFuncRight WHERE ObjectName = 'mnuXXKD' AND "
                                       "UserGroupNo = '") +
                           schema::kAdminGroupName + "'"),
                  "Run,Refund,Return");
        EXPECT_EQ(db.value("SELECT FuncItems FROM Sys_GroupFuncRight WHERE UserGroupNo = '收银组'"), "Run,Refund");
    }
}

// Stock takes and adjustments of older versions kept their kind in CZY: an
// older set has it in BillType when opened; other rows stay as they are.
TEST(AccountSchemaSetup, OlderStockBillsGetTheirKindInItsOwnColumn) {
    Db db;
    schema::createAccountTables(db.get());
    ASSERT_EQ(db.exec("INSERT INTO KCPDZB(ID, DJBH, CZY, BillType) VALUES (1, 'PD1', 'KCPD', NULL), "
                      "(2, 'PD2', 'KCTZ', ''), (3, 'PD3', '王芳', 'KCTZ'), (4, 'PD4', '王芳', NULL)"),
              SQLITE_OK);
    schema::ensureAccountIndexes(db.get());
    EXPECT_EQ(db.value("SELECT group_concat(DJBH || ':' || CZY || ':' || ifnull(BillType, '-'), ' ') FROM "
                       "(SELECT * FROM KCPDZB ORDER BY ID)"),
              "PD1:KCPD:KCPD PD2:KCTZ:KCTZ PD3:王芳:KCTZ PD4:王芳:-");
}

// Bill numbers take a fifth digit in a month of more than 9,999 bills, and
// their IDs (the number after the prefix) go past 32 bits. A set made before
// gets the wider declarations when opened, its rows and indexes as they were.
TEST(AccountSchemaSetup, OlderSetsTakeBillNumbersOfFiveDigitsAndTheirWideIds) {
    Db db;
    schema::createAccountTables(db.get());
    const std::string now = db.value("SELECT sql FROM sqlite_master WHERE name = 'CGSHZB'");
    std::string older = now;
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{{"(ID BIGINT", "(ID INTEGER"},
                                                                                   {"VARCHAR(14)", "VARCHAR(12)"},
                                                                                   {"than 14 char", "than 12 char"},
                                                                                   {"<= 14)", "<= 12)"}})
        older.replace(older.find(from), from.size(), to);
    ASSERT_EQ(db.exec("DROP TABLE CGSHZB; " + older +
                      "; CREATE UNIQUE INDEX ix_CGSHZBID ON CGSHZB(ID); "
                      "INSERT INTO CGSHZB(ID, DJBH, JE, uFlag) VALUES (2008059999, 'CS2008059999', 2.5, 1)"),
              SQLITE_OK);
    ASSERT_NE(db.exec("INSERT INTO CGSHZB(ID, DJBH, uFlag) VALUES (20080510000, 'CS20080510000', 0)"), SQLITE_OK);
    const std::string lines = db.value("SELECT sql FROM sqlite_master WHERE name = 'CGSH'");
    ASSERT_EQ(
        db.exec("DROP TABLE CGSH; " + std::string(lines).replace(lines.find("(ZBID BIGINT"), 12, "(ZBID INTEGER")),
        SQLITE_OK);

    schema::ensureAccountIndexes(db.get());
    EXPECT_EQ(db.value("SELECT sql FROM sqlite_master WHERE name = 'CGSHZB'"), now);
    EXPECT_EQ(db.value("SELECT type FROM pragma_table_info('CGSH') WHERE name = 'ZBID'"), "BIGINT");
    EXPECT_EQ(db.value("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(db.rows("SELECT ID, DJBH, JE, uFlag FROM CGSHZB")[0],
              (std::vector<std::string>{"2008059999", "CS2008059999", "2.5", "1"}));
    EXPECT_EQ(db.exec("INSERT INTO CGSHZB(ID, DJBH, uFlag) VALUES (20080510000, 'CS20080510000', 0)"), SQLITE_OK);
    EXPECT_NE(db.exec("INSERT INTO CGSHZB(ID, DJBH, uFlag) VALUES (20080510000, 'CS20080510001', 0)"), SQLITE_OK);
    EXPECT_NE(db.exec("INSERT INTO CGSHZB(ID, DJBH, uFlag) VALUES (1, 'CS2008051000001', 0)"), SQLITE_OK);  // 15
    EXPECT_NO_THROW(schema::ensureAccountIndexes(db.get()));
    EXPECT_EQ(db.value("SELECT sql FROM sqlite_master WHERE name = 'CGSHZB'"), now);
}

// A goods code names one goods item (in any letter case), and so does a bar
// code that is set; goods without a bar code are many. A set made before
// whose goods repeat a code still opens, its rows as they are, and gets the
// unique index at the first opening after they are mended.
TEST(AccountSchemaSetup, GoodsCodesAndSetBarCodesAreUniqueWhereTheRowsAllow) {
    Db db;
    schema::createAccountTables(db.get());
    ASSERT_EQ(db.exec("INSERT INTO HP(ID, BH, BARCODE) VALUES (1, 'A01', '690001'), (2, 'A02', ''), (3, 'A03', ''), "
                      "(4, 'A04', NULL), (5, 'A05', NULL), (6, 'A06', ' ')"),
              SQLITE_OK);
    for (const char* repeat :
         {"INSERT INTO HP(ID, BH) VALUES (7, 'a01')", "INSERT INTO HP(ID, BH, BARCODE) VALUES (7, 'A07', '690001')",
          "UPDATE HP SET BH = 'A01' WHERE ID = 2", "UPDATE HP SET BARCODE = '690001' WHERE ID = 3"})
        EXPECT_NE(db.exec(repeat), SQLITE_OK) << repeat;

    // as an older version kept them
    ASSERT_EQ(db.exec("DROP INDEX ix_HPBH; CREATE INDEX ix_HPBH ON HP(BH); DROP INDEX ix_HPBARCODE_set; "
                      "INSERT INTO HP(ID, BH, BARCODE) VALUES (7, 'A01', '690001'), (8, 'A08', '690001')"),
              SQLITE_OK);
    EXPECT_NO_THROW(schema::ensureAccountIndexes(db.get()));
    EXPECT_EQ(db.count("SELECT count(*) FROM HP WHERE BH = 'A01' OR BARCODE = '690001'"), 3);
    EXPECT_EQ(db.count("SELECT count(*) FROM sqlite_master WHERE name IN ('ix_HPBH', 'ix_HPBARCODE_set')"), 1);
    ASSERT_EQ(
        db.exec("UPDATE HP SET BH = 'A07', BARCODE = '690007' WHERE ID = 7; UPDATE HP SET BARCODE = NULL WHERE ID = 8"),
        SQLITE_OK);
    schema::ensureAccountIndexes(db.get());
    EXPECT_NE(db.exec("INSERT INTO HP(ID, BH) VALUES (9, 'A01')"), SQLITE_OK);
    EXPECT_NE(db.exec("INSERT INTO HP(ID, BH, BARCODE) VALUES (9, 'A09', '690007')"), SQLITE_OK);
    EXPECT_EQ(db.exec("INSERT INTO HP(ID, BH) VALUES (9, 'A09')"), SQLITE_OK);
}

// The ledger's sums by goods item, warehouse and month follow every write of
// the ledger; a set made before them, or a restored file (which comes
// without triggers), has them made from its ledger when opened.
TEST(AccountSchemaSetup, LedgerMonthsFollowEveryLedgerWriteAndAreMadeForOlderSets) {
    Db db;
    schema::createAccountTables(db.get());
    const std::string kept = "SELECT HPID, CKID, YM, SL, JE, HS FROM Inv_ItemMonth ORDER BY 1, 2, 3";
    const std::string fromLedger = "SELECT * FROM (" + schema::stockPeriodsFromLedgerSql() + ") ORDER BY 1, 2, 3";
    using Rows = std::vector<std::vector<std::string>>;
    ASSERT_EQ(
        db.exec("INSERT INTO Inv_ItemList(RQ, BillType, Flag, DJBH, HPID, SL, DJ, JE, CKID) VALUES "
                "('2025-02-10', 'CS', 1, 'CS1', 1, 10, 5, 50, 1), ('2025-02-20', 'XS', -1, 'XS1', 1, 4, 5, 20, 1), "
                "('2025-03-01', 'CS', 1, 'CS2', 1, 3, 2, 6, 2), ('2025-03-05', 'CS', 1, 'CS3', 2, 1, 1, 1, NULL), "
                "('2025-12-31', 'KCPD', 1, 'PD1', 2, -1.5, 2, -3, 1)"),
        SQLITE_OK);
    EXPECT_EQ(db.rows(kept), (Rows{{"1", "1", "202502", "6.0", "30.0", "2"},
                                   {"1", "2", "202503", "3.0", "6.0", "1"},
                                   {"2", "1", "202512", "-1.5", "-3.0", "1"}}));
    // moved into another month, a bill's rows deleted, a quantity changed
    ASSERT_EQ(
        db.exec(
            "UPDATE Inv_ItemList SET RQ = '2025-03-02' WHERE DJBH = 'XS1'; "
            "DELETE FROM Inv_ItemList WHERE DJBH = 'CS2'; UPDATE Inv_ItemList SET SL = 2, JE = 4 WHERE DJBH = 'PD1'"),
        SQLITE_OK);
    EXPECT_EQ(db.rows(kept), (Rows{{"1", "1", "202502", "10.0", "50.0", "1"},
                                   {"1", "1", "202503", "-4.0", "-20.0", "1"},
                                   {"2", "1", "202512", "2.0", "4.0", "1"}}));
    EXPECT_EQ(db.rows(kept), db.rows(fromLedger));

    std::vector<std::string> notes;
    const auto note = [&](const std::string& text) { notes.push_back(text); };
    schema::ensureStockPeriods(db.get(), note);
    EXPECT_TRUE(notes.empty());  // kept already: nothing to make

    // an older set: no table, no triggers, a ledger written meanwhile
    ASSERT_EQ(
        db.exec(
            "DROP TABLE Inv_ItemMonth; DROP TRIGGER Inv_ItemMonth_Insert; DROP TRIGGER Inv_ItemMonth_Delete; "
            "DROP TRIGGER Inv_ItemMonth_Update; "
            "INSERT INTO Inv_ItemList(RQ, Flag, DJBH, HPID, SL, JE, CKID) VALUES ('2025-02-11', 1, 'CS4', 1, 1, 7, 1)"),
        SQLITE_OK);
    schema::ensureAccountIndexes(db.get());
    schema::ensureStockPeriods(db.get(), note);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_NE(notes[0].find("summing 5 ledger rows"), std::string::npos) << notes[0];
    EXPECT_EQ(db.rows(kept), db.rows(fromLedger));
    EXPECT_EQ(db.value("SELECT JE FROM Inv_ItemMonth WHERE HPID = 1 AND CKID = 1 AND YM = 202502"), "57.0");

    // a restored file: its own sums are not trusted, they are made again
    ASSERT_EQ(db.exec("DROP TRIGGER Inv_ItemMonth_Insert; UPDATE Inv_ItemMonth SET SL = 99; "
                      "INSERT INTO Inv_ItemMonth VALUES (9, 9, 202501, 1, 1, 1)"),
              SQLITE_OK);
    schema::ensureStockPeriods(db.get(), note);
    EXPECT_EQ(db.rows(kept), db.rows(fromLedger));
    ASSERT_EQ(db.exec("INSERT INTO Inv_ItemList(RQ, Flag, DJBH, HPID, SL, JE, CKID) VALUES ('2025-02-12', -1, 'XS2', "
                      "1, 1, 7, 1)"),
              SQLITE_OK);
    EXPECT_EQ(db.value("SELECT SL FROM Inv_ItemMonth WHERE HPID = 1 AND CKID = 1 AND YM = 202502"), "10.0");
}

// A retail sale's payments came later: an older set gets their table, a
// payment's order once per sale, when it is opened.
TEST(AccountSchemaSetup, OlderSetsGetTheRetailPaymentsTable) {
    Db db;
    schema::createAccountTables(db.get());
    ASSERT_EQ(db.exec("DROP TABLE LSKDFK"), SQLITE_OK);
    for (int run = 0; run < 2; ++run) schema::ensureAccountIndexes(db.get());  // idempotent
    ASSERT_EQ(db.exec("INSERT INTO LSKDFK(ID, ZBID, XH, SFKFSID, ZHID, JE, SSJE, ZL) VALUES "
                      "(20261200010001, 202612000100, 1, 1, 1, 18, 100, 82)"),
              SQLITE_OK);
    EXPECT_NE(db.exec("INSERT INTO LSKDFK(ID, ZBID, XH) VALUES (20261200010002, 202612000100, 1)"), SQLITE_OK);
    EXPECT_EQ(db.value("SELECT ZBID FROM LSKDFK"), "202612000100");
}

// Indexes that came later (goods by name in the sort's order, purchase lines
// by goods and date) are made when an older set is opened, named in one
// line; a set that has them makes none and says nothing.
TEST(AccountSchemaSetup, OlderSetsGetTheIndexesThatCameLater) {
    Db db;
    schema::createAccountTables(db.get());
    ASSERT_EQ(db.exec("DROP INDEX ix_HPPM_COLLATE_JET_ZH; DROP INDEX ix_CGSHHPID_RQ; DROP INDEX ix_CGTHHPID_RQ"),
              SQLITE_OK);
    std::vector<std::string> notes;
    for (int run = 0; run < 2; ++run)
        schema::ensureAccountIndexes(db.get(), [&](const std::string& text) { notes.push_back(text); });
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("made 3 missing (ix_CGSHHPID_RQ, ix_CGTHHPID_RQ, ix_HPPM_COLLATE_JET_ZH)"),
              std::string::npos)
        << notes[0];
    EXPECT_EQ(db.value("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name IN "
                       "('ix_HPPM_COLLATE_JET_ZH', 'ix_CGSHHPID_RQ', 'ix_CGTHHPID_RQ')"),
              "3");
}

namespace {

// The paid retail lines' sums by day and warehouse: a header's ID changed
// moves its lines, and a set made before them (or a restored file) has them
// made from its lines when opened.
TEST(AccountSchemaSetup, SaleDaysFollowTheSalesAndAreMadeForOlderSets) {
    Db db;
    schema::createAccountTables(db.get());
    const std::string kept = "SELECT RQ, CKID, SL, XSJE, CBJE, HS FROM Pos_SaleDay ORDER BY 1, 2";
    using Rows = std::vector<std::vector<std::string>>;
    ASSERT_EQ(db.exec("INSERT INTO LSKDZB(ID, DJBH, BillType) VALUES (1, 'PS1', NULL), (2, 'PS2', '1'); "
                      "INSERT INTO LSKD(ZBID, HH, RQ, CKID, HPID, SL, DJ, NSL, CBDJ) VALUES "
                      "(1, 1, '2025-03-10', 1, 1, 2, 1.5, NULL, 1), (2, 1, '2025-03-10', 1, 1, 1, 4, 1, 2), "
                      "(3, 1, '2025-03-11', 1, 1, 1, 9, 1, 5)"),
              SQLITE_OK);
    EXPECT_EQ(db.rows(kept), (Rows{{"2025-03-10", "1", "2.0", "3.0", "2.0", "1"}}));
    // sale 1 renumbered 3: its line no longer names a sale, line 3 now does
    ASSERT_EQ(db.exec("UPDATE LSKDZB SET ID = 3 WHERE ID = 1"), SQLITE_OK);
    EXPECT_EQ(db.rows(kept), (Rows{{"2025-03-11", "1", "1.0", "9.0", "5.0", "1"}}));

    // an older set: no table, no triggers, a sale paid meanwhile
    ASSERT_EQ(db.exec("DROP TABLE Pos_SaleDay; DROP TRIGGER Pos_SaleDay_SaleUpdate; "
                      "UPDATE LSKDZB SET BillType = '' WHERE ID = 2"),
              SQLITE_OK);
    schema::ensureAccountIndexes(db.get());
    std::vector<std::string> notes;
    schema::ensureSaleDays(db.get(), [&](const std::string& text) { notes.push_back(text); });
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_NE(notes[0].find("summing 3 retail lines"), std::string::npos) << notes[0];
    EXPECT_EQ(db.rows(kept),
              (Rows{{"2025-03-10", "1", "1.0", "4.0", "2.0", "1"}, {"2025-03-11", "1", "1.0", "9.0", "5.0", "1"}}));
    // kept from now on
    ASSERT_EQ(db.exec("UPDATE LSKDZB SET BillType = '1' WHERE ID = 3"), SQLITE_OK);
    EXPECT_EQ(db.rows(kept), (Rows{{"2025-03-10", "1", "1.0", "4.0", "2.0", "1"}}));
    schema::ensureSaleDays(db.get(), [&](const std::string& text) { notes.push_back(text); });
    EXPECT_EQ(notes.size(), 2u);  // made already: nothing to do
}

}  // namespace
