// Balances of vendors, customers and accounts follow the bills that the
// clerks audit and un-audit, are kept by the server whatever a client sends,
// and the check command compares them with the bills.
//
// A month, worked by hand (vendor 华联食品批发, customer 阳光便利店, cash
// account 现金 and bank account 工商银行):
//
//   purchase receipt A  100 x 1.60 = 160.00, 60.00 paid in cash     vendor +100.00   cash -60.00
//   purchase receipt B   50 x 2.00 = 100.00, audited, then un-audited  nothing
//   purchase receipt C   draft, 10 x 1.00                            nothing
//   purchase return      10 x 1.60 =  16.00                          vendor  -16.00
//   sale                 20 x 2.20 =  44.00, 10.00 into the bank     customer +34.00  bank +10.00
//   sales return          5 x 2.20 =  11.00                          customer -11.00
//   payment              settles 80.00, pays 75.00 from the bank     vendor  -80.00   bank -75.00
//   prepayment           30.00 in cash                               vendor advance 30.00, cash -30.00
//   receipt              20.00 into cash                             customer -20.00  cash +20.00
//   expense              12.50 in cash                                                cash -12.50
//   other income          7.00 into the bank                                          bank  +7.00
//   transfer            100.00 cash -> bank                                           cash -100.00, bank +100.00
//
// Ends: vendor payable 4.00, advance 30.00; customer receivable 3.00;
// cash -182.50; bank 42.00.

#include "BillFixture.h"
#include "PgTestSchema.h"

#include "BillKinds.h"
#include "bills/BillRefusal.h"

#include "api/AccountChecks.h"
#include "api/ServerApi.h"

#include "dataset/UpdateBatch.h"

#include <QDate>
#include <sstream>

using namespace Qt::StringLiterals;
using platform::ClientDataSet;

namespace {

struct Bill {
    const char* header;   // CGSHZB
    const char* lines;    // CGSH
    const char* prefix;   // CS
    const char* counter;  // CGSH
};

constexpr Bill kReceipt{"CGSHZB", "CGSH", "CS", "CGSH"};
constexpr Bill kReturn{"CGTHZB", "CGTH", "CT", "CGTH"};
constexpr Bill kSale{"XSKDZB", "XSKD", "XS", "XSKD"};
constexpr Bill kSalesReturn{"XSTHZB", "XSTH", "XT", "XSTH"};
constexpr Bill kPayment{"CGFKZB", "CGFK", "CF", "CGFK"};
constexpr Bill kReceiptOfMoney{"XSSKZB", "XSSK", "XS", "XSSK"};
constexpr Bill kExpense{"FYKZZB", "FYKZ", "KZ", "FYKZ"};
constexpr Bill kIncome{"QTSRZB", "QTSR", "SR", "QTSR"};
constexpr Bill kStockTake{"KCPDZB", "KCPD", "PD", "KCPD"};
constexpr Bill kRetail{"LSKDZB", "LSKD", "PS", "LSKD"};

}  // namespace

class BalancesTest : public BillFixture {
protected:
    void SetUp() override {
        BillFixture::SetUp();
        // the pool hands out its first closed set: take the second while the first is open
        m_header = data->tempDataSet();
        m_header->setCommandText(u"select * from CGSHZB where ID = -1"_s);
        m_header->open();
        m_lines = data->tempDataSet();
    }

    // A bill stored as its window stores it; audited when asked. Returns its ID.
    qint64 enter(const Bill& kind, const QVariantMap& header, double sl = 0, double dj = 0, bool audit = true,
                 const QVariantMap& line = {}) {
        openOn(kind, -1);
        ClientDataSet& h = *m_header;
        h.append();
        const QString date = u"2026-03-10"_s;
        h.setValue(u"DJBH"_s, MakeBillNo(QLatin1String(kind.prefix), date, QLatin1String(kind.counter)));
        h.setValue(u"RQ"_s, QDate::fromString(date, Qt::ISODate));
        h.setValue(u"CZY"_s, u"系统管理员"_s);
        h.setValue(u"uFlag"_s, 0);
        for (auto it = header.begin(); it != header.end(); ++it) h.setValue(it.key(), it.value());
        h.post();
        if (sl != 0) {
            ClientDataSet& d = *m_lines;
            d.append();
            d.setValue(u"HPID"_s, 1);
            d.setValue(u"SL"_s, sl);
            d.setValue(u"DJ"_s, dj);
            if (d.findField(u"NSL"_s)) d.setValue(u"NSL"_s, 0);  // a stock take has no discount
            d.setValue(u"CKID"_s, 1);
            for (auto it = line.begin(); it != line.end(); ++it) d.setValue(it.key(), it.value());
            d.post();
        }
        SaveAsItsWindow(tables(kind), *data->cn);
        const qint64 id = h.value(u"ID"_s).toLongLong();
        if (audit) auditBill(kind, id);
        return id;
    }

    void auditBill(const Bill& kind, qint64 id) {
        openOn(kind, id);
        BillStore(tables(kind)).audit();
    }

    void unAuditBill(const Bill& kind, qint64 id) {
        openOn(kind, id);
        BillStore(tables(kind)).unAudit();
    }

    void deleteBill(const Bill& kind, qint64 id) {
        openOn(kind, id);
        BillStore(tables(kind)).deleteBill();
    }

    double balance(const QString& table, int id, const QString& column = u"QMJE"_s) {
        return scalar(u"select %1 from %2 where ID = %3"_s.arg(column, table).arg(id)).toDouble();
    }

    int check(std::string* printed = nullptr) {
        std::ostringstream out, err;
        const int status = server::runCheckCommand(server->api().registry(), "001", out, err);
        if (printed) *printed = out.str() + err.str();
        return status;
    }

    // The month of the file's comment; returns receipt A's ID.
    void enterMonth() {
        enter(kReceipt, {{u"GYSID"_s, 1}, {u"CKID"_s, 1}, {u"XFJE"_s, 60}, {u"SFKFSID"_s, 1}, {u"ZHID"_s, 1}}, 100,
              1.6);
        const qint64 b = enter(kReceipt, {{u"GYSID"_s, 1}, {u"CKID"_s, 1}}, 50, 2);
        enter(kReceipt, {{u"GYSID"_s, 1}, {u"CKID"_s, 1}}, 10, 1, false);
        enter(kReturn, {{u"GYSID"_s, 1}, {u"CKID"_s, 1}}, 10, 1.6);
        enter(kSale, {{u"KHID"_s, 2}, {u"CKID"_s, 1}, {u"XSJE"_s, 10}, {u"SFKFSID"_s, 2}, {u"ZHID"_s, 2}}, 20, 2.2);
        enter(kSalesReturn, {{u"KHID"_s, 2}, {u"CKID"_s, 1}}, 5, 2.2);
        enter(kPayment, {{u"GYSID"_s, 1},
                         {u"FKLX"_s, 1},
                         {u"YFJE"_s, 80},
                         {u"FKJE"_s, 75},
                         {u"JE"_s, 75},
                         {u"SFKFSID"_s, 2},
                         {u"ZHID"_s, 2}});
        enter(kPayment, {{u"GYSID"_s, 1},
                         {u"FKLX"_s, 2},
                         {u"YFJE"_s, 30},
                         {u"FKJE"_s, 30},
                         {u"JE"_s, 30},
                         {u"SFKFSID"_s, 1},
                         {u"ZHID"_s, 1}});
        enter(kReceiptOfMoney, {{u"KHID"_s, 2},
                                {u"FKLX"_s, 1},
                                {u"YFJE"_s, 20},
                                {u"FKJE"_s, 20},
                                {u"JE"_s, 20},
                                {u"SFKFSID"_s, 1},
                                {u"ZHID"_s, 1}});
        enter(kExpense, {{u"JE"_s, 12.5}, {u"SFKFSID"_s, 1}, {u"ZHID"_s, 1}});
        enter(kIncome, {{u"JE"_s, 7}, {u"SFKFSID"_s, 2}, {u"ZHID"_s, 2}});
        platform::UpdateBatch transfer(*data->cn);
        transfer.execute(u"pTmp"_s,
                         u"insert into YHCKQK(ID, RQ, JSR, ZCZHID, ZRZHID, JE, CZY) "
                         "values (1, #2026-03-11#, '张伟', 1, 2, 100, '系统管理员')"_s);
        transfer.run();
        unAuditBill(kReceipt, b);
        // stock without money: a stock take (book 80, counted 78), audited,
        // un-audited and audited again; a paid retail sale posted when saved,
        // then deleted
        const qint64 take =
            enter(kStockTake, {{u"CKID"_s, 1}, {u"BillType"_s, u"KCPD"_s}}, 78, 1.6, true, {{u"F1"_s, 80}});
        unAuditBill(kStockTake, take);
        auditBill(kStockTake, take);
        const qint64 retail = enter(kRetail, {{u"CKID"_s, 1}, {u"YWY"_s, u"张伟"_s}}, 3, 2.5, false);
        EXPECT_EQ(scalar(u"select count(*) from Inv_ItemList where BillType = 'PS'"_s).toInt(), 1);
        // paid, it stays: a return takes it back
        EXPECT_THROW(deleteBill(kRetail, retail), BillRefusal);
        EXPECT_EQ(scalar(u"select count(*) from Inv_ItemList where BillType = 'PS'"_s).toInt(), 1);
    }

    // A payment of `amount` to vendor 1 whose one line settles the purchase
    // receipt `bill`, stored and audited as its window does; returns its ID.
    qint64 enterPayment(qint64 bill, double amount) {
        openOn(kPayment, -1);
        ClientDataSet& h = *m_header;
        h.append();
        const QString date = u"2026-03-12"_s;
        h.setValue(u"DJBH"_s, MakeBillNo(QLatin1String(kPayment.prefix), date, QLatin1String(kPayment.counter)));
        h.setValue(u"RQ"_s, QDate::fromString(date, Qt::ISODate));
        h.setValue(u"CZY"_s, u"系统管理员"_s);
        h.setValue(u"uFlag"_s, 0);
        for (const auto& [field, value] : std::initializer_list<std::pair<QString, QVariant>>{{u"GYSID"_s, 1},
                                                                                              {u"FKLX"_s, 1},
                                                                                              {u"YFJE"_s, amount},
                                                                                              {u"FKJE"_s, amount},
                                                                                              {u"JE"_s, amount},
                                                                                              {u"SFKFSID"_s, 2},
                                                                                              {u"ZHID"_s, 2}})
            h.setValue(field, value);
        h.post();
        ClientDataSet& d = *m_lines;
        d.append();
        d.setValue(u"DDID"_s, bill);
        d.setValue(u"S1"_s, u"CGSH"_s);
        d.setValue(u"SRCBillNo"_s, scalar(u"select DJBH from CGSHZB where ID = %1"_s.arg(bill)));
        d.setValue(u"FKJE"_s, amount);
        d.post();
        BillStore(tables(kPayment)).save();
        const qint64 id = h.value(u"ID"_s).toLongLong();
        auditBill(kPayment, id);
        return id;
    }

    // Damage planted straight into the set, each kind alone and then taken
    // back: the check names the bill it touches, and finds nothing once the
    // damage is gone.
    void expectEachDamageFoundNamingTheBill() {
        enterMonth();
        const qint64 a = scalar(u"select ID from CGSHZB where XFJE = 60"_s).toLongLong();
        const qint64 payment = enterPayment(a, 100);
        std::string printed;
        ASSERT_EQ(check(&printed), 0) << printed;
        for (const char* name : {"ledger rows", "bill postings", "settlements"})
            EXPECT_NE(printed.find(std::string(name) + ": no difference"), std::string::npos) << printed;

        const auto number = [this](const QString& sql) { return scalar(sql).toString().toStdString(); };
        const std::string receiptA = number(u"select DJBH from CGSHZB where ID = %1"_s.arg(a));
        const qint64 b = scalar(u"select ID from CGSHZB where JE = 100 and uFlag = 0"_s).toLongLong();
        const std::string receiptB = number(u"select DJBH from CGSHZB where ID = %1"_s.arg(b));
        const std::string pay = number(u"select DJBH from CGFKZB where ID = %1"_s.arg(payment));
        const std::string sale = number(u"select DJBH from XSKDZB"_s);
        const std::string ret = number(u"select DJBH from CGTHZB"_s);
        const std::string take = number(u"select DJBH from KCPDZB"_s);
        const std::string retId = number(u"select ID from CGTHZB"_s);
        const std::string pays = std::to_string(payment);
        const struct {
            const char* what;
            std::string damage, undo;
            std::vector<std::string> found;
        } cases[] = {
            {"an audited payment's line rewritten from 100 to 500",
             "UPDATE CGFK SET FKJE = 500 WHERE ZBID = " + pays,
             "UPDATE CGFK SET FKJE = 100 WHERE ZBID = " + pays,
             {"settlements: 采购入库单 " + receiptA + ": settled 500.00 by fully audited 采购付款单, but owes 100.00",
              "settlements: 采购付款单 " + pay + ": settles 100.00 but its lines apply 500.00"}},
            {"an audited payment settling a receipt that is not audited",
             "UPDATE CGFK SET DDID = " + std::to_string(b) + " WHERE ZBID = " + pays,
             "UPDATE CGFK SET DDID = " + std::to_string(a) + " WHERE ZBID = " + pays,
             {"settlements: 采购付款单 " + pay + ": settles 采购入库单 " + receiptB +
              ", which is not fully audited (uFlag 0 of 1)"}},
            {"a payment's settled amount not its lines' sum",
             "UPDATE CGFKZB SET YFJE = 90 WHERE ID = " + pays,
             "UPDATE CGFKZB SET YFJE = 100 WHERE ID = " + pays,
             {"settlements: 采购付款单 " + pay + ": settles 90.00 but its lines apply 100.00"}},
            {"ledger rows of a receipt that is not audited",
             "INSERT INTO Inv_ItemList(RQ, BillType, Flag, DJBH, HPID, HH, SL, DJ, JE, CKID) VALUES ('2026-03-10', "
             "'CS', 1, '" +
                 receiptB + "', 1, 1, 50, 2, 100, 1)",
             "DELETE FROM Inv_ItemList WHERE DJBH = '" + receiptB + "'",
             {"ledger rows: Inv_ItemList DJBH " + receiptB + ": 50 in 1 row(s) that no bill posted (采购入库单 " +
              receiptB + " is not fully audited)"}},
            {"ledger rows of a number no bill has",
             "INSERT INTO Inv_ItemList(RQ, BillType, Flag, DJBH, HPID, HH, SL, DJ, JE, CKID) VALUES ('2026-03-10', "
             "'XS', -1, 'XS209901010001', 1, 1, 3, 2, 6, 1)",
             "DELETE FROM Inv_ItemList WHERE DJBH = 'XS209901010001'",
             {"ledger rows: Inv_ItemList DJBH XS209901010001: -3 in 1 row(s) that no bill posted (no bill has this "
              "number)"}},
            {"a sale's ledger row moving another quantity",
             "UPDATE Inv_ItemList SET SL = 21 WHERE DJBH = '" + sale + "'",
             "UPDATE Inv_ItemList SET SL = 20 WHERE DJBH = '" + sale + "'",
             {"bill postings: 销售单 " + sale +
              " line 1 goods 1 warehouse 1: the ledger holds -21 in 1 row(s), the line posts -20 in 1 row(s)"}},
            {"an audited return's line changed behind its posting",
             "UPDATE CGTH SET SL = 12 WHERE ZBID = " + retId,
             "UPDATE CGTH SET SL = 10 WHERE ZBID = " + retId,
             {"bill postings: 采购退货单 " + ret +
              " line 1 goods 1 warehouse 1: the ledger holds -10 in 1 row(s), the line posts -12 in 1 row(s)"}},
            {"a stock take's ledger row gone to another number",
             "UPDATE Inv_ItemList SET DJBH = 'PD-GONE' WHERE DJBH = '" + take + "'",
             "UPDATE Inv_ItemList SET DJBH = '" + take + "' WHERE DJBH = 'PD-GONE'",
             {"bill postings: 库存盘点单 " + take +
                  " line 1 goods 1 warehouse 1: the ledger holds 0 in 0 row(s), the line posts -2 in 1 row(s)",
              "ledger rows: Inv_ItemList DJBH PD-GONE: -2 in 1 row(s) that no bill posted (no bill has this number)"}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            server->runAsServer("001", c.damage);
            EXPECT_EQ(check(&printed), 1) << printed;
            for (const std::string& line : c.found) EXPECT_NE(printed.find(line), std::string::npos) << printed;
            server->runAsServer("001", c.undo);
            EXPECT_EQ(check(&printed), 0) << printed;
        }
    }

    void expectMonthEnds() {
        EXPECT_NEAR(balance(u"GYS"_s, 1), 4.00, 0.001);
        EXPECT_NEAR(balance(u"GYS"_s, 1, u"YXJE"_s), 30.00, 0.001);
        EXPECT_NEAR(balance(u"KH"_s, 2), 3.00, 0.001);
        EXPECT_NEAR(balance(u"KH"_s, 2, u"YXJE"_s), 0, 0.001);
        EXPECT_NEAR(balance(u"ZH"_s, 1), -182.50, 0.001);
        EXPECT_NEAR(balance(u"ZH"_s, 2), 42.00, 0.001);
    }

private:
    void openOn(const Bill& kind, qint64 id) {
        m_header->close();
        m_header->setCommandText(u"select * from %1 where ID = %2"_s.arg(QLatin1String(kind.header)).arg(id));
        m_header->open();
        m_lines->close();
        m_lines->setCommandText(
            u"select * from %1 where ZBID = %2 order by HH"_s.arg(QLatin1String(kind.lines)).arg(id));
        m_lines->open();
    }

    BillTables tables(const Bill& kind) { return BillTablesOf(shopdesk::billKind(kind.counter), m_header, m_lines); }

    ClientDataSet* m_header = nullptr;
    ClientDataSet* m_lines = nullptr;
};

TEST_F(BalancesTest, AMonthOfAuditsAndUnAuditsLeavesTheBalancesOfItsBills) {
    enterMonth();
    expectMonthEnds();
    std::string printed;
    EXPECT_EQ(check(&printed), 0) << printed;
    EXPECT_NE(printed.find("balances: no difference"), std::string::npos) << printed;
    EXPECT_NE(printed.find("stock periods: no difference"), std::string::npos) << printed;
    // 100 in, 10 returned, 20 sold, 5 back, 2 short at the stock take, 3
    // sold at the till
    const QString month = u" from Inv_ItemMonth where HPID = 1 and CKID = 1 and YM = 202603"_s;
    EXPECT_DOUBLE_EQ(scalar(u"select SL"_s + month).toDouble(), 70);
    EXPECT_EQ(scalar(u"select HS"_s + month).toInt(), 6);
}

TEST_F(BalancesTest, CheckFindsEachKindOfDamageNamingTheBill) { expectEachDamageFoundNamingTheBill(); }

// The ledger's sums by month are the server's: a client cannot write them,
// and a sum changed behind the ledger's back (or a month it does not have)
// is found by the check.
TEST_F(BalancesTest, CheckFindsAStockMonthWrittenBehindTheLedgersBack) {
    enterMonth();
    platform::UpdateBatch write(*data->cn);
    write.execute(u"pTmp"_s, u"update Inv_ItemMonth set SL = 0"_s);
    EXPECT_ANY_THROW(write.run());
    server->runAsServer("001", "UPDATE Inv_ItemMonth SET SL = SL + 1 WHERE HPID = 1 AND CKID = 1 AND YM = 202603");
    server->runAsServer("001", "INSERT INTO Inv_ItemMonth(HPID, CKID, YM, SL, JE, HS) VALUES (2, 1, 202601, 5, 10, 1)");
    std::string printed;
    EXPECT_EQ(check(&printed), 1);
    EXPECT_NE(printed.find("Inv_ItemMonth HPID 1 CKID 1 YM 202603: stored 71 / "), std::string::npos) << printed;
    EXPECT_NE(printed.find("from the ledger 70 / "), std::string::npos) << printed;
    EXPECT_NE(printed.find("Inv_ItemMonth HPID 2 CKID 1 YM 202601: stored 5 / 10.00 (1 rows), from the ledger 0 / 0.00 "
                           "(0 rows)"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("stock periods: 2 difference(s)"), std::string::npos) << printed;
    EXPECT_NE(printed.find("balances: no difference"), std::string::npos) << printed;
}

TEST_F(BalancesTest, CheckFindsABalanceWrittenBehindTheBillsBack) {
    enterMonth();
    server->runAsServer("001", "UPDATE GYS SET QMJE = 999 WHERE ID = 1");
    server->runAsServer("001", "UPDATE ZH SET QMJE = 0 WHERE ID = 2");
    std::string printed;
    EXPECT_EQ(check(&printed), 1);
    EXPECT_NE(printed.find("GYS ID 1 QMJE: stored 999.00, from the bills 4.00"), std::string::npos) << printed;
    EXPECT_NE(printed.find("ZH ID 2 QMJE: stored 0.00, from the bills 42.00"), std::string::npos) << printed;
    EXPECT_NE(printed.find("2 difference(s)"), std::string::npos) << printed;
}

// A client may write a balance row (a register's save, a statement): the
// balance it stores is still the one its bills make, and an opening amount
// changed moves the balance with it.
TEST_F(BalancesTest, BalancesAClientWritesArePutRightInTheSameTransaction) {
    enterMonth();
    const struct {
        QString sql;
        QString table;
        int id;
        double expected;
    } cases[] = {
        {u"update KH set QMJE = 5, YXJE = 9 where ID = 2"_s, u"KH"_s, 2, 3.00},
        {u"update GYS set QMJE = QMJE + 1"_s, u"GYS"_s, 1, 4.00},
        {u"update ZH set QCJE = 1000 where ID = 1"_s, u"ZH"_s, 1, 817.50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        platform::UpdateBatch write(*data->cn);
        write.execute(u"pTmp"_s, c.sql);
        write.run();
        EXPECT_NEAR(balance(c.table, c.id), c.expected, 0.001);
    }
    EXPECT_NEAR(balance(u"KH"_s, 2, u"YXJE"_s), 0, 0.001);
    EXPECT_NEAR(balance(u"GYS"_s, 1), 4.00, 0.001);
    EXPECT_EQ(check(), 0);
}

// A statement on one bill by its key (the header total every save writes, a
// correction by the server's own tool) recounts the partners that bill moves,
// as it stood and as it stands, and no other; a draft moves none.
TEST_F(BalancesTest, AStatementOnOneBillMovesThePartnersItNamesBeforeAndAfter) {
    enterMonth();
    server->runTool("001",
                    u"insert into GYS(ID, BH, MC, QC, ZT, QCJE, QMJE, YXJE) "
                    "values (902, '902', '二号供应商', '二号供应商', 0, 0, 0, 0)"_s);
    const qint64 a = scalar(u"select ID from CGSHZB where XFJE = 60"_s).toLongLong();
    const qint64 draft = scalar(u"select ID from CGSHZB where uFlag = 0 and JE = 10"_s).toLongLong();
    ASSERT_GT(a, 0);
    ASSERT_GT(draft, 0);
    // receipt A (160.00, 60.00 paid) leaves vendor 1 for vendor 902
    server->runTool("001", u"update CGSHZB set GYSID = 902 where ID = %1"_s.arg(a));
    EXPECT_NEAR(balance(u"GYS"_s, 1), 4.00 - 100.00, 0.001);
    EXPECT_NEAR(balance(u"GYS"_s, 902), 100.00, 0.001);
    // a total written by its key: 200.00 less the 60.00 paid
    server->runTool("001", u"update CGSHZB set JE = 200 where ID = %1"_s.arg(a));
    EXPECT_NEAR(balance(u"GYS"_s, 902), 140.00, 0.001);
    // the draft moves nobody's balance, wherever it goes
    server->runTool("001", u"update CGSHZB set GYSID = 902, JE = 500 where ID = %1"_s.arg(draft));
    EXPECT_NEAR(balance(u"GYS"_s, 902), 140.00, 0.001);
    EXPECT_NEAR(balance(u"GYS"_s, 1), -96.00, 0.001);
    EXPECT_EQ(check(), 0);
}

// The same month with the account set kept on PostgreSQL, whose triggers sum
// a statement's rows at once; a ledger row moved to the month before by hand.
class BalancesOnPostgresTest : public BalancesTest {
protected:
    void SetUp() override {
        if (!PgTestSchema::conninfo()) GTEST_SKIP() << "PostgreSQL cases skipped: SHOPDESK_TEST_PG is not set";
        BalancesTest::SetUp();
        onPostgres = serveFromPostgres(*server);
    }
    void TearDown() override {
        BalancesTest::TearDown();
        onPostgres.reset();  // after the server: an open cursor would hold the drop
    }
    std::unique_ptr<PgTestSchema> onPostgres;
};

TEST_F(BalancesOnPostgresTest, AMonthOfAuditsAndUnAuditsLeavesItsSumsAsTheRowsMakeThem) {
    enterMonth();
    expectMonthEnds();
    server->runAsServer("001", "UPDATE Inv_ItemList SET RQ = '2026-02-27' WHERE BillType = 'KCPD'");
    std::string printed;
    EXPECT_EQ(check(&printed), 0) << printed;
    EXPECT_NE(printed.find("balances: no difference"), std::string::npos) << printed;
    EXPECT_NE(printed.find("stock periods: no difference"), std::string::npos) << printed;
    EXPECT_NE(printed.find("sale days: no difference"), std::string::npos) << printed;
    // 100 in, 10 returned, 20 sold, 5 back, 3 paid at the till (kept); 2
    // short at the stock take, now in February
    const QString march = u" from Inv_ItemMonth where HPID = 1 and CKID = 1 and YM = 202603"_s;
    EXPECT_DOUBLE_EQ(scalar(u"select SL"_s + march).toDouble(), 72);
    EXPECT_EQ(scalar(u"select HS"_s + march).toInt(), 5);
    EXPECT_DOUBLE_EQ(scalar(u"select SL from Inv_ItemMonth where HPID = 1 and CKID = 1 and YM = 202602"_s).toDouble(),
                     -2);
}

TEST_F(BalancesOnPostgresTest, CheckFindsEachKindOfDamageNamingTheBill) { expectEachDamageFoundNamingTheBill(); }
