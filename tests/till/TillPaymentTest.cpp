// A sale's payments at the till, keyed as the cashier keys them and read back
// from the server: each amount with its method and account, the change, the
// sale and its ledger rows stored in one batch.

#include "TillFixture.h"
#include "bills/BillStore.h"
#include "dataset/ClientDataSet.h"
#include "pos/TFrmCash.h"

#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

class TillPayment : public Till {
protected:
    // The stored payments of sale `no` as "XH:method:account:kept:tendered:change;...".
    QString payments(const QString& no) {
        return QString::fromStdString(server->scalarAsServer(
            "001",
            "select ifnull(group_concat(XH || ':' || SFKFSID || ':' || ZHID || ':' || JE || ':' || SSJE || ':' || "
            "ZL, ';'), '') from (select F.* from LSKDFK F, LSKDZB Z where F.ZBID = Z.ID and Z.DJBH = '" +
                no.toStdString() + "' order by F.XH)"));
    }
};

TEST_F(TillPayment, ACashSaleStoresItsPaymentWithTheSaleAndDeletingTheSaleTakesItAlong) {
    open();
    scan(u"101001"_s);
    scan(u"101002"_s);
    const QString no = billNo();
    pay(u"50"_s);
    EXPECT_EQ(lines(), 0);
    // the register's cash method and its cash account; 20 kept of 50, 30 change
    EXPECT_EQ(payments(no), u"1:1:1:20.0:50.0:30.0"_s);
    EXPECT_EQ(count(u"select count(*) from LSKDFK F, LSKDZB Z where F.ZBID = Z.ID and F.ID = Z.ID * 100 + 1 and "
                    "Z.DJBH = '%1' and Z.JE = 20"_s.arg(no)),
              1);
    EXPECT_EQ(ledgerRows(no), 2);

    // deleted from the retail list, the sale takes its payments along
    platform::ClientDataSet header;
    header.setConnection(data->cn.get());
    header.setProviderName(u"pTmp"_s);
    header.setCommandText(u"select * from LSKDZB where DJBH = '%1'"_s.arg(no));
    header.setUpdateTable(u"LSKDZB"_s);
    header.open();
    BillStore(BillTablesOf(shopdesk::billKind("LSKD"), &header)).deleteBill();
    EXPECT_EQ(count(u"select count(*) from LSKDZB where DJBH = '%1'"_s.arg(no)), 0);
    EXPECT_EQ(count(u"select count(*) from LSKDFK"_s), 0);
}

}  // namespace
