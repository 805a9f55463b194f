// The shared data module: its data sets open on the server, the before-open
// chains, calculated fields, display texts and number formats.

#include "DataFixture.h"

#include "data/TDataBb.h"
#include "dataset/DataSource.h"

using namespace Qt::StringLiterals;

using namespace platform;

class DataModule : public DataFixture {};

TEST_F(DataModule, EverySharedDataSetHasItsProviderAndOpens) {
    EXPECT_EQ(data->Tmp->packetRecords(), -1);
    EXPECT_EQ(data->Tmpf->packetRecords(), 50);
    EXPECT_EQ(data->Tmpl->providerName(), u"pTmpl"_s);
    EXPECT_EQ(data->GysHelp->providerName(), u"pGys"_s);
    EXPECT_EQ(data->QProducts->providerName(), u"pPub"_s);
    EXPECT_EQ(data->sHp->dataSet(), data->Hp);
    EXPECT_EQ(data->findChild<DataSource*>(u"sCgshzb"_s)->dataSet(), data->Cgshzb);

    // the lookups without a table of their own are opened with the windows' SQL
    const QStringList windowSql{u"XskdHelp"_s, u"CgshHelp"_s, u"Thgc"_s};
    // Every shared set must fetch in packets of 50, which is why Tmp and Tmpf, checked above with
    // other values, are not expected among them. The sets named in windowSql still have their
    // packet size checked and are only left unopened. Each opened set is closed again at once so
    // the next one starts alone.
    for (ClientDataSet* ds : data->sharedDataSets()) {
        EXPECT_EQ(ds->packetRecords(), 50) << ds->objectName().toStdString();
        if (windowSql.contains(ds->objectName())) continue;
        EXPECT_NO_THROW(ds->open()) << ds->objectName().toStdString();
        ds->close();
    }
    // QProducts is opened again after the loop because the loop closed every shared set it opened;
    // its PM label and BH size come from the set's own field definitions.
    data->QProducts->open();
    EXPECT_EQ(data->QProducts->fieldByName(u"PM"_s)->displayLabel(), QStringLiteral("货品名称"));
    EXPECT_EQ(data->QProducts->fieldByName(u"BH"_s)->size(), 10);
}

TEST_F(DataModule, HeaderSetsOpenTheirLookupsFirst) {
    // The where 1=0 query returns no rows, so opening Cgshzb exercises only its before-open chain.
    data->Cgshzb->setCommandText(u"select * from CGSHZB where 1=0"_s);
    data->Cgshzb->open();
    EXPECT_TRUE(data->Sfkfs->isActive());
    EXPECT_TRUE(data->Ck->isActive());
    EXPECT_TRUE(data->Zh->isActive());  // through Sfkfs
    // Qtkcbdlx stays closed until its own header Qtkcbdzb opens, so each header opens only its own
    // lookups.
    EXPECT_FALSE(data->Qtkcbdlx->isActive());
    data->Qtkcbdzb->open();
    EXPECT_TRUE(data->Qtkcbdlx->isActive());
}

TEST_F(DataModule, LineAmountsOfEveryKind) {
    struct Case {
        ClientDataSet* ds;
        const char* table;
        const char* field;
        double expected;
    } cases[] = {
        {data->Cgsh, "CGSH", "cJE", 2 * 10 * 1.17},  // with tax
        {data->Xsth, "XSTH", "cJE", 2 * 10 * 1.17},
        {data->Ll, "LL", "cJE", 20},  // quantity times price
        {data->Kcpd, "KCPD", "cJE", 20},
        {data->Lskd, "LSKD", "cJE", 2 * 10 * 0.9},  // discount factor
    };
    // SL 2 and DJ 10 give these results. Where a set has an NSL field it gets 17, or 0.9 on Lskd.
    // With NSL 17 on Cgsh, cJE is 2 × 10 × 1.17 = 23.4. On Lskd the 0.9 acts as a factor, giving
    // 18.
    for (const Case& c : cases) {
        c.ds->setCommandText(QStringLiteral("select * from %1 where 1=0").arg(QLatin1String(c.table)));
        c.ds->open();
        c.ds->append();
        c.ds->setValue(u"SL"_s, 2);
        c.ds->setValue(u"DJ"_s, 10);
        if (c.ds->findField(u"NSL"_s)) c.ds->setValue(u"NSL"_s, c.ds == data->Lskd ? 0.9 : 17);
        // cJE is checked before and after post, so the calculated value must hold both while
        // editing and after the row is posted.
        EXPECT_NEAR(c.ds->fieldByName(QLatin1String(c.field))->asFloat(), c.expected, 1e-9) << c.table;
        c.ds->post();
        EXPECT_NEAR(c.ds->fieldByName(QLatin1String(c.field))->asFloat(), c.expected, 1e-9) << c.table;
        // cancelUpdates drops the appended row, so nothing is sent to the server and the next case
        // starts from an empty set.
        c.ds->cancelUpdates();
        c.ds->close();
    }

    data->Cgfk->setCommandText(u"select * from CGFK where 1=0"_s);
    data->Cgfk->open();
    data->Cgfk->append();
    data->Cgfk->setValue(u"JE"_s, 100);
    data->Cgfk->setValue(u"YFJE"_s, 30);
    // aWFJE is JE minus YFJE: 100 − 30 = 70, displayed with two decimals.
    EXPECT_DOUBLE_EQ(data->Cgfk->fieldByName(u"aWFJE"_s)->asFloat(), 70);
    EXPECT_EQ(data->Cgfk->fieldByName(u"aWFJE"_s)->displayText(), u"70.00"_s);
}

TEST_F(DataModule, OrderNumberOfAPurchaseLine) {
    // Only the first CGSH line points at this order through DDID. The second line has DDID 0,
    // finds no order and shows an empty cDDBH. Ordering by HH fixes which line is read first.
    ExecSql(u"insert into CGDDZB(ID, DJBH, RQ, uFlag) values (2008050007, 'CD2008050007', #2008-05-03#, 0)"_s);
    ExecSql(u"insert into CGSH(ZBID, HH, HPID, SL, DJ, NSL, DDID) values (1, 1, 1, 1, 1, 0, 2008050007)"_s);
    ExecSql(u"insert into CGSH(ZBID, HH, HPID, SL, DJ, NSL, DDID) values (1, 2, 1, 1, 1, 0, 0)"_s);
    data->Cgsh->setCommandText(u"select * from CGSH order by HH"_s);
    data->Cgsh->open();
    EXPECT_EQ(data->Cgsh->fieldByName(u"cDDBH"_s)->asString(), u"CD2008050007"_s);
    data->Cgsh->next();
    EXPECT_EQ(data->Cgsh->fieldByName(u"cDDBH"_s)->asString(), u""_s);
}

TEST_F(DataModule, DisplayTextsKeepTheStoredValue) {
    ClientDataSet* h = data->Xskdzb;
    h->setCommandText(u"select * from XSKDZB where 1=0"_s);
    h->open();
    Field* flag = h->fieldByName(u"uFlag"_s);
    // One audit level in the demo set: any step reached is the final audit.
    const std::pair<int, const char*> flags[] = {{0, "草稿"}, {1, "已审核"}, {2, "已审核"}};
    h->append();
    // Each flag is checked through both displayText and asInteger, so the shown text never
    // replaces the stored number.
    for (const auto& [value, text] : flags) {
        flag->setValue(value);
        EXPECT_EQ(flag->displayText(), QString::fromUtf8(text));
        EXPECT_EQ(flag->asInteger(), value);
    }
    h->cancel();

    data->Cgsh->setCommandText(u"select * from CGSH where 1=0"_s);
    data->Cgsh->open();
    data->Cgsh->append();
    data->Cgsh->setValue(u"NSL"_s, 17);
    // The tax rate shows a percent sign for display but edits as the bare number.
    EXPECT_EQ(data->Cgsh->fieldByName(u"NSL"_s)->displayText(), u"17%"_s);
    EXPECT_EQ(data->Cgsh->fieldByName(u"NSL"_s)->editText(), u"17"_s);
    data->Cgsh->cancel();

    data->Zh->open();  // the demo cash account
    EXPECT_EQ(data->Zh->fieldByName(u"YHL"_s)->displayText(), QStringLiteral("现金类"));
    data->Srzclb->open();
    QStringList kinds;
    for (data->Srzclb->first(); !data->Srzclb->eof(); data->Srzclb->next())
        kinds << data->Srzclb->fieldByName(u"SRL"_s)->displayText();
    EXPECT_TRUE(kinds.contains(QStringLiteral("收入类")) && kinds.contains(QStringLiteral("支出类")));
    data->Hphsff->open();
    // locate must find the row with LB 2 before its display text can be read.
    EXPECT_TRUE(data->Hphsff->locate(u"LB"_s, {2}));
    EXPECT_EQ(data->Hphsff->fieldByName(u"LB"_s)->displayText(), QStringLiteral("服务/劳务"));
    data->Qtkcbdlx->open();
    EXPECT_TRUE(data->Qtkcbdlx->fieldByName(u"RKL"_s)->displayText().endsWith(QStringLiteral("库类")));
}

TEST_F(DataModule, NumbersShowSeparatorsAndEditWithout) {
    data->Cgsh->setCommandText(u"select * from CGSH where 1=0"_s);
    data->Cgsh->open();
    data->Cgsh->append();
    // With NSL 0 the tax factor is 1, so cJE is 1234.5 × 1000 = 1234500.
    data->Cgsh->setValue(u"SL"_s, 1234.5);
    data->Cgsh->setValue(u"DJ"_s, 1000);
    data->Cgsh->setValue(u"NSL"_s, 0);
    EXPECT_EQ(data->Cgsh->fieldByName(u"SL"_s)->displayText(), u"1,234.5"_s);
    EXPECT_EQ(data->Cgsh->fieldByName(u"SL"_s)->editText(), u"1234.5"_s);
    EXPECT_EQ(data->Cgsh->fieldByName(u"cJE"_s)->displayText(), u"1,234,500.00"_s);
    EXPECT_EQ(data->Cgsh->fieldByName(u"cJE"_s)->editText(), u"1234500.00"_s);
}

// The fixture signs in only data->cn, yet the report module's sets are bound to CnBb and still
// read ZH rows through it.
TEST_F(DataModule, ReportModuleUsesTheReportConnection) {
    TDataBb bb(*data);
    EXPECT_EQ(bb.XjyhMx->connection(), data->CnBb.get());
    EXPECT_EQ(bb.SzMx->providerName(), u"pSzMx"_s);
    EXPECT_EQ(bb.sXjyhMx->dataSet(), bb.XjyhMx);
    bb.XjyhMx->setCommandText(u"select * from ZH"_s);
    bb.XjyhMx->open();
    EXPECT_FALSE(bb.XjyhMx->isEmpty());
}
