// Bill numbers of a busy month, saved and posted through a real server.

#include "BillFixture.h"
#include "dataset/DataSetErrors.h"

using namespace Qt::StringLiterals;

// Past 9,999 bills in a month the number takes a fifth digit; the bill's ID
// (the number after the prefix) goes past 32 bits and stays above every
// earlier ID of the month. The bill is stored, reopened, audited into the
// ledger and read back whole.
TEST_F(BillFixture, AMonthPastNineThousandNineHundredNinetyNineBillsGoesOnWithFiveDigits) {
    data->cn->execute(u"pTmp"_s, u"insert into MaxBillNo(TableName, MaxNo) values ('CGSH200805', 9999)"_s);
    std::vector<qint64> ids;
    for (const QString& expected : {u"CS2008059999"_s, u"CS20080510000"_s, u"CS20080510001"_s}) {
        BillTables t = openPurchase(-1);
        const QString no = enterPurchase(t, u"2008-05-03"_s, {{1, u"101001"_s, 2, 3.5}, {2, u"101002"_s, 1, 10}});
        ASSERT_EQ(no, expected);
        BillStore store(t);
        ASSERT_NO_THROW(store.save());
        ids.push_back(t.header->value(u"ID"_s).toLongLong());
        ASSERT_EQ(store.audit(), 1);
        EXPECT_EQ(ledgerRows(no), 2);
    }
    EXPECT_EQ(ids, (std::vector<qint64>{2008059999LL, 20080510000LL, 20080510001LL}));

    // read back as stored, by ID
    BillTables t = openPurchase(20080510000LL);
    ASSERT_EQ(t.header->recordCount(), 1);
    EXPECT_EQ(t.header->value(u"DJBH"_s).toString(), u"CS20080510000"_s);
    EXPECT_EQ(t.header->value(u"ID"_s).toLongLong(), 20080510000LL);
    EXPECT_DOUBLE_EQ(t.header->value(u"JE"_s).toDouble(), 17.0);
    ASSERT_EQ(t.lines->recordCount(), 2);
    for (t.lines->first(); !t.lines->eof(); t.lines->next())
        EXPECT_EQ(t.lines->value(u"ZBID"_s).toLongLong(), 20080510000LL);
    EXPECT_EQ(scalar(u"select max(ID) from CGSHZB"_s).toLongLong(), 20080510001LL);
    EXPECT_EQ(GetStockQty(1, u"2008-05-31"_s, 1, *GetTempDataSet()), 6.0);

    // the month's numbers end at 99,999, with a message
    data->cn->execute(u"pTmp"_s, u"update MaxBillNo set MaxNo = 100000 where TableName = 'CGSH200805'"_s);
    EXPECT_THROW(MakeBillNo(u"CS"_s, u"2008-05-03"_s, u"CGSH"_s), platform::DataSetError);
}
