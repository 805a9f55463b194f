// The shared data module: its data sets open on the server, the before-open
// chains, calculated fields, display texts and number formats.

#include "DataFixture.h"

#include "data/TDataBb.h"
#include "dataset/DataSource.h"

using namespace platform;

class DataModule : public DataFixture {};

TEST_F(DataModule, EverySharedDataSetHasItsProviderAndOpens) {
    EXPECT_EQ(data->Tmp->packetRecords(), -1);
    EXPECT_EQ(data->Tmpf->packetRecords(), 50);
    EXPECT_EQ(data->Tmpl->providerName(), "pTmpl");
    EXPECT_EQ(data->GysHelp->providerName(), "pGys");
    EXPECT_EQ(data->QProducts->providerName(), "pPub");
    EXPECT_EQ(data->sHp->dataSet(), data->Hp);
    EXPECT_EQ(data->findChild<DataSource*>("sCgshzb")->dataSet(), data->Cgshzb);

    // the lookups without a table of their own are opened with the windows' SQL
    const QStringList windowSql{"XskdHelp", "CgshHelp", "Thgc"};
    for (ClientDataSet* ds : data->sharedDataSets()) {
        EXPECT_EQ(ds->packetRecords(), 50) << ds->objectName().toStdString();
        if (windowSql.contains(ds->objectName())) continue;
        EXPECT_NO_THROW(ds->open()) << ds->objectName().toStdString();
        ds->close();
    }
    data->QProducts->open();
    EXPECT_EQ(data->QProducts->fieldByName("PM")->displayLabel(), QStringLiteral("货品名称"));
    EXPECT_EQ(data->QProducts->fieldByName("BH")->size(), 10);
}

TEST_F(DataModule, HeaderSetsOpenTheirLookupsFirst) {
    data->Cgshzb->setCommandText("select * from CGSHZB where 1=0");
    data->Cgshzb->open();
    EXPECT_TRUE(data->Sfkfs->isActive());
    EXPECT_TRUE(data->Ck->isActive());
    EXPECT_TRUE(data->Zh->isActive());  // through Sfkfs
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
        {data->Ll, "LL", "cJE", 20},                 // quantity times price
        {data->Kcpd, "KCPD", "cJE", 20},
        {data->Lskd, "LSKD", "cJE", 2 * 10 * 0.9},   // discount factor
    };
    for (const Case& c : cases) {
        c.ds->setCommandText(QStringLiteral("select * from %1 where 1=0").arg(c.table));
        c.ds->open();
        c.ds->append();
        c.ds->setValue("SL", 2);
        c.ds->setValue("DJ", 10);
        if (c.ds->findField("NSL")) c.ds->setValue("NSL", c.ds == data->Lskd ? 0.9 : 17);
        EXPECT_NEAR(c.ds->fieldByName(c.field)->asFloat(), c.expected, 1e-9) << c.table;
        c.ds->post();
        EXPECT_NEAR(c.ds->fieldByName(c.field)->asFloat(), c.expected, 1e-9) << c.table;
        c.ds->cancelUpdates();
        c.ds->close();
    }

    data->Cgfk->setCommandText("select * from CGFK where 1=0");
    data->Cgfk->open();
    data->Cgfk->append();
    data->Cgfk->setValue("JE", 100);
    data->Cgfk->setValue("YFJE", 30);
    EXPECT_DOUBLE_EQ(data->Cgfk->fieldByName("aWFJE")->asFloat(), 70);
    EXPECT_EQ(data->Cgfk->fieldByName("aWFJE")->displayText(), "70.00");
}

TEST_F(DataModule, OrderNumberOfAPurchaseLine) {
    ExecSql("insert into CGDDZB(ID, DJBH, RQ, uFlag) values (2008050007, 'CD2008050007', #2008-05-03#, 0)");
    ExecSql("insert into CGSH(ZBID, HH, HPID, SL, DJ, NSL, DDID) values (1, 1, 1, 1, 1, 0, 2008050007)");
    ExecSql("insert into CGSH(ZBID, HH, HPID, SL, DJ, NSL, DDID) values (1, 2, 1, 1, 1, 0, 0)");
    data->Cgsh->setCommandText("select * from CGSH order by HH");
    data->Cgsh->open();
    EXPECT_EQ(data->Cgsh->fieldByName("cDDBH")->asString(), "CD2008050007");
    data->Cgsh->next();
    EXPECT_EQ(data->Cgsh->fieldByName("cDDBH")->asString(), "");
}

TEST_F(DataModule, DisplayTextsKeepTheStoredValue) {
    ClientDataSet* h = data->Xskdzb;
    h->setCommandText("select * from XSKDZB where 1=0");
    h->open();
    Field* flag = h->fieldByName("uFlag");
    // One audit level in the demo set: any step reached is the final audit.
    const std::pair<int, const char*> flags[] = {{0, "草稿"}, {1, "已审核"}, {2, "已审核"}};
    h->append();
    for (const auto& [value, text] : flags) {
        flag->setValue(value);
        EXPECT_EQ(flag->displayText(), QString::fromUtf8(text));
        EXPECT_EQ(flag->asInteger(), value);
    }
    h->cancel();

    data->Cgsh->setCommandText("select * from CGSH where 1=0");
    data->Cgsh->open();
    data->Cgsh->append();
    data->Cgsh->setValue("NSL", 17);
    EXPECT_EQ(data->Cgsh->fieldByName("NSL")->displayText(), "17%");
    EXPECT_EQ(data->Cgsh->fieldByName("NSL")->editText(), "17");
    data->Cgsh->cancel();

    data->Zh->open();  // the demo cash account
    EXPECT_EQ(data->Zh->fieldByName("YHL")->displayText(), QStringLiteral("现金类"));
    data->Srzclb->open();
    QStringList kinds;
    for (data->Srzclb->first(); !data->Srzclb->eof(); data->Srzclb->next())
        kinds << data->Srzclb->fieldByName("SRL")->displayText();
    EXPECT_TRUE(kinds.contains(QStringLiteral("收入类")) && kinds.contains(QStringLiteral("支出类")));
    data->Hphsff->open();
    EXPECT_TRUE(data->Hphsff->locate("LB", {2}));
    EXPECT_EQ(data->Hphsff->fieldByName("LB")->displayText(), QStringLiteral("服务/劳务"));
    data->Qtkcbdlx->open();
    EXPECT_TRUE(data->Qtkcbdlx->fieldByName("RKL")->displayText().endsWith(QStringLiteral("库类")));
}

TEST_F(DataModule, NumbersShowSeparatorsAndEditWithout) {
    data->Cgsh->setCommandText("select * from CGSH where 1=0");
    data->Cgsh->open();
    data->Cgsh->append();
    data->Cgsh->setValue("SL", 1234.5);
    data->Cgsh->setValue("DJ", 1000);
    data->Cgsh->setValue("NSL", 0);
    EXPECT_EQ(data->Cgsh->fieldByName("SL")->displayText(), "1,234.5");
    EXPECT_EQ(data->Cgsh->fieldByName("SL")->editText(), "1234.5");
    EXPECT_EQ(data->Cgsh->fieldByName("cJE")->displayText(), "1,234,500.00");
    EXPECT_EQ(data->Cgsh->fieldByName("cJE")->editText(), "1234500.00");
}

TEST_F(DataModule, ReportModuleUsesTheReportConnection) {
    TDataBb bb(*data);
    EXPECT_EQ(bb.XjyhMx->connection(), data->CnBb.get());
    EXPECT_EQ(bb.SzMx->providerName(), "pSzMx");
    EXPECT_EQ(bb.sXjyhMx->dataSet(), bb.XjyhMx);
    bb.XjyhMx->setCommandText("select * from ZH");
    bb.XjyhMx->open();
    EXPECT_FALSE(bb.XjyhMx->isEmpty());
}
