// SQL services: the pool, bill numbers, stock, reference checks, helpers.

#include "DataFixture.h"

#include "data/TempDataSet.h"
#include "data/ValueHelpers.h"
#include "dataset/DataSetErrors.h"
#include "services/ScriptedDialogService.h"

#include <QSet>
#include <mutex>
#include <stdexcept>
#include <thread>

using namespace Qt::StringLiterals;

using namespace platform;

// PadDigits treats each run of digits on its own, padding it with leading zeros or keeping only
// its last digits up to the width. So "12345" at width 4 keeps "2345", and "A1B22C" at width 3
// becomes "A001B022C". BillNoToNumber drops the letter prefix and parses the rest, throwing when
// letters follow the digits or no digits remain.
TEST(BillNumberText, PadDigitsAndBillNoToNumber) {
    EXPECT_EQ(PadDigits(u"12345"_s, 4), u"2345"_s);
    EXPECT_EQ(PadDigits(u"7"_s, 4), u"0007"_s);
    EXPECT_EQ(PadDigits(u"A1B22C"_s, 3), u"A001B022C"_s);
    EXPECT_EQ(BillNoToNumber(u"CS2008050001"_s), 2008050001LL);
    EXPECT_THROW(BillNoToNumber(u"CS12A"_s), DataSetError);
    EXPECT_THROW(BillNoToNumber(u"CSXX"_s), DataSetError);

    // The scripted service must exist before the call so that it records the message box. An empty
    // bill number gives 0 and one message rather than an exception.
    ScriptedDialogService dialogs;
    EXPECT_EQ(BillNoToNumber(u""_s), 0);
    EXPECT_EQ(dialogs.messageTexts(), QStringList({QStringLiteral("单号格式错误！")}));
}

TEST(ValueHelpers, Conversions) {
    EXPECT_EQ(VarToFloatDef(QVariant()), 0);
    EXPECT_EQ(VarToFloatDef(QString()), 0);
    EXPECT_EQ(VarToFloatDef(u"2.5"_s), 2.5);
    // VarToIntDef rounds half away from zero (2.5 gives 3), while -2.4 goes toward zero to -2.
    EXPECT_EQ(VarToIntDef(2.5), 3);
    EXPECT_EQ(VarToIntDef(-2.4), -2);
    EXPECT_EQ(VarToNumStr(QVariant()), u"0"_s);
    // Trailing zeros are dropped, so 12.50 prints as "12.5".
    EXPECT_EQ(VarToNumStr(12.50), u"12.5"_s);
    EXPECT_EQ(MoneyStrToFloat(u"1,234.50"_s), 1234.5);
    EXPECT_EQ(MoneyStrToFloat(u""_s), 0);
    EXPECT_EQ(RoundFloat(2.345678, 2), 2.35);
    EXPECT_EQ(RoundFloat(2.5, 0), 3);
    EXPECT_TRUE(IsZeroText(u""_s));
    EXPECT_TRUE(IsZeroText(u"0.00"_s));
    EXPECT_FALSE(IsZeroText(u"0.01"_s));
    EXPECT_EQ(FirstDayOfMonth(QDate(2008, 2, 17)), QDate(2008, 2, 1));
    // 2008 is a leap year, so February ends on the 29th; the next check uses 2009 for the 28th.
    EXPECT_EQ(LastDayOfMonth(QDate(2008, 2, 17)), QDate(2008, 2, 29));
    EXPECT_EQ(LastDayOfMonth(QDate(2009, 2, 1)), QDate(2009, 2, 28));
    EXPECT_EQ(DigitToChinese(u"3"_s), QStringLiteral("三"));
    // Only a single digit from 1 up is turned into a character; "0" and a two-digit "12" both give
    // "0".
    EXPECT_EQ(DigitToChinese(u"0"_s), u"0"_s);
    EXPECT_EQ(DigitToChinese(u"12"_s), u"0"_s);
    // Audit states for any number of levels.
    const struct {
        int uFlag, levels;
        const char* text;
    } audits[] = {{0, 1, "草稿"},   {1, 1, "已审核"}, {1, 3, "一审"},     {2, 3, "二审"},
                  {3, 3, "已审核"}, {4, 3, "已审核"}, {12, 15, "十二审"}, {0, 0, "草稿"}};
    // Flag 0 gives the draft text, even with zero levels. A flag at or above the level count gives
    // the same final text as a one-level audit, so 4 of 3 is treated like 3 of 3. A flag in
    // between gives a numbered stage, as with 12 of 15.
    for (const auto& a : audits)
        EXPECT_EQ(AuditStatusText(a.uFlag, a.levels), QString::fromUtf8(a.text)) << a.uFlag << "/" << a.levels;

    ScriptedDialogService dialogs;
    QChar key(u'7');
    // NumberKeyPress leaves a digit key untouched, clears any other key to a null QChar and
    // records one beep.
    NumberKeyPress(key);
    EXPECT_EQ(key, QChar(u'7'));
    key = QChar(u'a');
    NumberKeyPress(key);
    EXPECT_TRUE(key.isNull());
    EXPECT_EQ(dialogs.prompts(ScriptedDialogService::Kind::Beep).size(), 1);
}

class Services : public DataFixture {};

// The outer data set holds one pooled set. SqlToFields takes a second and keeps it open while it
// writes MC, so MC's handler sees both as active and its own query needs a third.
TEST_F(Services, PooledServicesNestedThreeDeepUseThreeSetsAndFreeThem) {
    // a target whose field change asks the server again, from inside SqlToFields
    ClientDataSet target;
    target.addFieldDef({u"MC"_s, FieldType::WideString, 50});
    target.addFieldDef({u"N"_s, FieldType::Integer});
    target.createDataSet();
    target.append();
    QStringList openSets;
    target.fieldByName(u"MC"_s)->onChange = [&](Field&) {
        for (ClientDataSet* ds : data->pool())
            if (ds->isActive()) openSets << ds->objectName();
        // GetSqlValue has already returned, and so freed its set, before setValue fires N's
        // handler. The SqlHasRecord in that handler can therefore reuse the third set instead of
        // adding a fourth.
        target.setValue(u"N"_s, GetSqlValue(u"select count(*) from HP"_s));
    };
    target.fieldByName(u"N"_s)->onChange = [&](Field&) {
        for (ClientDataSet* ds : data->pool())
            if (ds->isActive()) openSets << ds->objectName();
        EXPECT_TRUE(SqlHasRecord(u"select * from CK"_s));
    };
    ClientDataSet* outer = GetTempDataSet();
    outer->setCommandText(u"select * from DQ"_s);
    outer->open();
    ASSERT_TRUE(SqlToFields(u"select MC from CK"_s, target, u"MC"_s));
    outer->close();

    // Exactly three sets means the pool grew only to the deepest nesting. Every set being inactive
    // afterwards shows that each helper closed its set before returning.
    ASSERT_EQ(data->pool().size(), 3u);
    EXPECT_TRUE(openSets.contains(u"TMP0"_s) && openSets.contains(u"TMP1"_s));
    for (ClientDataSet* ds : data->pool()) EXPECT_FALSE(ds->isActive()) << ds->objectName().toStdString();
    // With all sets free, the pool again hands out its first set.
    EXPECT_EQ(GetTempDataSet(), data->pool()[0]);
    EXPECT_EQ(target.fieldByName(u"MC"_s)->asString(), QStringLiteral("总仓"));
}

TEST_F(Services, SqlValueRules) {
    EXPECT_EQ(GetSqlValue(u"select MC from CK where ID = 1"_s).toString(), QStringLiteral("总仓"));
    const QVariant text = GetSqlValue(u"select MC from CK where ID = -1"_s);
    // A query with no row gives an empty QString for a text column but 0 for the numeric ID
    // column.
    EXPECT_TRUE(text.typeId() == QMetaType::QString && text.toString().isEmpty());
    EXPECT_EQ(GetSqlValue(u"select ID from CK where ID = -1"_s), QVariant(0));
    // QuotedStr must escape the apostrophe for the statement to run at all. No warehouse has that
    // name, so the result is false.
    EXPECT_FALSE(SqlHasRecord(u"select * from CK where MC = "_s + QuotedStr(u"O'Neil"_s)));
    QStringList names;
    // SqlToStrings adds one entry per row, read through the data set passed in, so the count
    // matches count(*).
    SqlToStrings(names, u"select MC from CK order by ID"_s, *data->Tmp);
    EXPECT_EQ(names.size(), GetSqlValue(u"select count(*) from CK"_s).toInt());
    EXPECT_EQ(names.value(0), QStringLiteral("总仓"));
    QStringList units;
    FillProjectItems(units, QStringLiteral("计量单位"), *data->Tmp);
    EXPECT_FALSE(units.isEmpty());
    // A combo code maps to its project group, and an unknown code gives an empty group.
    EXPECT_EQ(ProjectGroupOfCombo(u"ZZMM"_s), QStringLiteral("政治面貌"));
    EXPECT_EQ(ProjectGroupOfCombo(u"Other"_s), u""_s);
    EXPECT_EQ(GetItemTypeCode(QStringLiteral("饮料")), u"101"_s);
    // A type name holding an apostrophe still runs as a query and simply finds no code.
    EXPECT_EQ(GetItemTypeCode(QStringLiteral("没有'这类")), u""_s);
    EXPECT_FALSE(GetLocalComputerName().isEmpty());
}

TEST_F(Services, MakeBillNoNumbersPerKindAndMonth) {
    // A bill number is the prefix, the year and month of the date, and a four-digit sequence. One
    // MaxBillNo row is kept per kind and month, named like CGSH200805.
    EXPECT_EQ(MakeBillNo(u"CS"_s, u"2008-05-03"_s, u"CGSH"_s), u"CS2008050001"_s);
    // MaxNo holds the next number to hand out, not the last one issued, so it reads 2 after 0001.
    EXPECT_EQ(GetSqlValue(u"select MaxNo from MaxBillNo where TableName = 'CGSH200805'"_s).toInt(), 2);
    EXPECT_EQ(MakeBillNo(u"CS"_s, u"2008-05-31"_s, u"CGSH"_s), u"CS2008050002"_s);
    // A new month gets its own row and starts again at 0001.
    EXPECT_EQ(MakeBillNo(u"CS"_s, u"2008-06-01"_s, u"CGSH"_s), u"CS2008060001"_s);
    QString number;
    // This overload writes the number into its out parameter and works through the data set it is
    // given.
    MakeBillNo(u"XS"_s, u"2008-05-03"_s, u"XSKD"_s, number, *data->Tmp);
    EXPECT_EQ(number, u"XS2008050001"_s);

    ExecSql(u"insert into MaxBillNo(TableName, MaxNo) values ('CGTH200805', 0)"_s);
    // A stored MaxNo of 0 is treated like a missing row: the first number is still 0001 and MaxNo
    // ends at 2.
    EXPECT_EQ(MakeBillNo(u"CT"_s, u"2008-05-03"_s, u"CGTH"_s), u"CT2008050001"_s);
    EXPECT_EQ(GetSqlValue(u"select MaxNo from MaxBillNo where TableName = 'CGTH200805'"_s).toInt(), 2);

    // four digits, a fifth past 9,999, then a clear refusal instead of a repeated number
    ExecSql(u"insert into MaxBillNo(TableName, MaxNo) values ('LL200805', 9999)"_s);
    EXPECT_EQ(MakeBillNo(u"LL"_s, u"2008-05-03"_s, u"LL"_s), u"LL2008059999"_s);
    // From MaxNo 9999 the first call issues 9999, and the next one widens to five digits with
    // 10000.
    EXPECT_EQ(MakeBillNo(u"LL"_s, u"2008-05-04"_s, u"LL"_s), u"LL20080510000"_s);
    ExecSql(u"update MaxBillNo set MaxNo = 99999 where TableName = 'LL200805'"_s);
    EXPECT_EQ(MakeBillNo(u"LL"_s, u"2008-05-04"_s, u"LL"_s), u"LL20080599999"_s);
    try {
        MakeBillNo(u"LL"_s, u"2008-05-04"_s, u"LL"_s);
        FAIL() << "a number past 99999";
    } catch (const DataSetError& e) {
        EXPECT_TRUE(e.message().contains(u"99999"_s));
    }
    // A date not written as yyyy-mm-dd is refused with an exception.
    EXPECT_THROW(MakeBillNo(u"CS"_s, u"05/03/2008"_s, u"CGSH"_s), DataSetError);
}

TEST_F(Services, TwoTillsNeverShareABillNumber) {
    auto a = secondClient();
    auto b = secondClient();
    QSet<QString> numbers;
    // The mutex guards only the shared QSet. Any uniqueness of the numbers has to come from
    // MakeBillNoOn across the two connections.
    std::mutex m;
    auto till = [&](ServerConnection* c) {
        for (int i = 0; i < 40; ++i) {
            // Each thread passes its own client connection, so the two tills hit the server
            // concurrently.
            const QString n = MakeBillNoOn(*c, u"PS"_s, u"2026-12-12"_s, u"LSKD"_s);
            std::lock_guard lock(m);
            numbers.insert(n);
        }
    };
    std::thread t1(till, a.get()), t2(till, b.get());
    t1.join();
    t2.join();
    // Eighty distinct numbers from 40 calls each means no number was issued twice. Finding 0001
    // and 0080 shows the run starts at 0001 and reaches 0080.
    EXPECT_EQ(numbers.size(), 80);
    EXPECT_TRUE(numbers.contains(u"PS2026120001"_s) && numbers.contains(u"PS2026120080"_s));
}

TEST_F(Services, StockQuantityUpToADate) {
    EXPECT_EQ(GetStockQty(1, u"2008-05-31"_s, 1, *data->Tmp), 0);
    // Ledger rows go in through the server's tool, as in the ledger case of the reference checks.
    // Flag 1 adds SL and Flag -1 subtracts it.
    server->runTool("001",
                    u"insert into Inv_ItemList(RQ, BillType, Flag, DJBH, HPID, HH, SL, DJ, JE, CKID) "
                    "values (#2008-05-01#, 'CS', 1, 'CS2008050001', 1, 1, 10, 2, 20, 1)"_s);
    server->runTool("001",
                    u"insert into Inv_ItemList(RQ, BillType, Flag, DJBH, HPID, HH, SL, DJ, JE, CKID) "
                    "values (#2008-05-10#, 'XS', -1, 'XS2008050001', 1, 1, 3, 2, 6, 1)"_s);
    server->runTool("001",
                    u"insert into Inv_ItemList(RQ, BillType, Flag, DJBH, HPID, HH, SL, DJ, JE, CKID) "
                    "values (#2008-06-01#, 'XS', -1, 'XS2008060001', 1, 1, 4, 2, 8, 1)"_s);
    server->runTool("001",
                    u"insert into Inv_ItemList(RQ, BillType, Flag, DJBH, HPID, HH, SL, DJ, JE, CKID) "
                    "values (#2008-05-02#, 'CS', 1, 'CS2008050002', 1, 1, 100, 2, 200, 2)"_s);
    // Warehouse 1 up to 05-31 gives +10 - 3 = 7. The 06-01 sale is later, and warehouse 2's 100 is
    // never counted.
    EXPECT_EQ(GetStockQty(1, u"2008-05-31"_s, 1, *data->Tmp), 7);
    // By 06-30 the 06-01 sale of 4 is included, giving 7 - 4 = 3.
    EXPECT_EQ(GetStockQty(1, u"2008-06-30"_s, 1, *data->Tmp), 3);
    EXPECT_EQ(GetStockQty(1, u"2008-04-30"_s, 1, *data->Tmp), 0);
    // The data set passed in is left closed after the count.
    EXPECT_FALSE(data->Tmp->isActive());
}

TEST_F(Services, CheckDataReferencedPerKind) {
    struct Case {
        const char* kind;
        QVariant id;
        const char* reference;  // a statement that makes the record used
        const char* message;
        bool asServer = false;  // users and groups: no client statement writes them
        bool byTool = false;    // the stock ledger: the server's own tool
    } cases[] = {
        {"HP", 1, "insert into KCPD(ZBID, HH, HPID, SL) values (1, 1, 1, 1)", "该数据已被引用,不能删除！"},
        {"hplb", 101, nullptr, "该数据已被引用,不能删除！"},  // demo goods use the category
        {"CUST", 5, "insert into XSTHZB(ID, DJBH, KHID) values (1, 'XT1', 5)", "该数据已被引用,不能删除！"},
        {"ck", 7, "insert into CKDBZB(ID, DJBH, DCCID, DRCID) values (1, 'DB1', 1, 7)",
         "仓库可能被单据引用,不能删除！"},
        {"Pur", 6, "insert into CGTHZB(ID, DJBH, GYSID) values (1, 'CT1', 6)", "该数据已被引用,不能删除！"},
        {"ITEMTYPE", 102, nullptr, "该数据已被引用,不能删除！"},
        // the group's department column, not its memo
        {"DEPT", 9, "insert into AppUserGroup(gName, gMemo, bmid) values ('G9', '1', 9)",
         "部门可能被【仓库，员工，用户组】引用,不能删除！", true},
        // a goods item only in the stock ledger, a warehouse only in retail sales
        {"HP", 77,
         "insert into Inv_ItemList(RQ, BillType, Flag, DJBH, HPID, CKID) values (#2024-01-02#, 'PS', -1, 'PS1', 77, 1)",
         "该数据已被引用,不能删除！", false, true},
        {"CK", 8, "insert into LSKDZB(ID, DJBH, CKID, BillType) values (1, 'PS1', 8, '1')",
         "仓库可能被单据引用,不能删除！"},
        {"ZH", 4, "insert into YHCKQK(ID, ZCZHID, ZRZHID) values (1, 3, 4)", "该数据已被引用,不能删除！"},
        {"yhz", QStringLiteral("店员组"),
         "insert into AppUser(ID, uCode, uName, gName) values (50, 'U50', 'u', '店员组')",
         "用户组被【用户管理】引用,不能删除！", true},
    };
    ScriptedDialogService dialogs;
    // Each case must first read as unused with no box shown. The reference is then written through
    // the path its flags choose, and afterwards the record must read as used with exactly one
    // warning box carrying the case's text and the shared caption. A null reference marks a record
    // that demo data already uses, so only the second half runs.
    for (const Case& c : cases) {
        const bool demoUsed = c.reference == nullptr;
        if (!demoUsed) {
            dialogs.clear();
            EXPECT_FALSE(CheckDataReferenced(QLatin1String(c.kind), c.id)) << c.kind;
            EXPECT_TRUE(dialogs.messageTexts().isEmpty()) << c.kind;
            if (c.asServer)
                server->runAsServer("001", c.reference);
            else if (c.byTool)
                server->runTool("001", QString::fromUtf8(c.reference));
            else
                ExecSql(QString::fromUtf8(c.reference));
        }
        dialogs.clear();
        EXPECT_TRUE(CheckDataReferenced(QLatin1String(c.kind), c.id)) << c.kind;
        ASSERT_EQ(dialogs.prompts().size(), 1) << c.kind;
        EXPECT_EQ(dialogs.prompts()[0].message.text, QString::fromUtf8(c.message)) << c.kind;
        EXPECT_EQ(dialogs.prompts()[0].message.caption, QStringLiteral("资料删除失败"));
        EXPECT_EQ(dialogs.prompts()[0].message.icon, MsgIcon::Warning);
    }
    dialogs.clear();
    // An unknown kind reads as unused and shows nothing.
    EXPECT_FALSE(CheckDataReferenced(u"NOSUCHKIND"_s, 1));
    EXPECT_TRUE(dialogs.prompts().isEmpty());
    EXPECT_FALSE(RecordInUse(data->Hp, u"HP"_s, u"1"_s));
}

// A data set held for a scope is free again when the scope ends, also when
// an error leaves it.
TEST_F(Services, ATempDataSetIsFreeAgainWhenItsScopeEndsEvenByAnError) {
    ClientDataSet* held = nullptr;
    try {
        // TempDataSet takes a free pooled set for the lifetime of its scope.
        TempDataSet tmp;
        held = tmp.get();
        tmp->setCommandText(u"select * from CK"_s);
        tmp->open();
        EXPECT_NE(GetTempDataSet(), held);  // in use: the pool gives another
        // The throw leaves the scope early, so the destructor alone must close the set and hand it
        // back.
        throw std::runtime_error("stopped while reading");
    } catch (const std::runtime_error&) {}
    ASSERT_NE(held, nullptr);
    EXPECT_FALSE(held->isActive());
    // The set is closed and is the first one the pool hands out again.
    EXPECT_EQ(GetTempDataSet(), held);
}
