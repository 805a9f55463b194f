// Saving, deleting, auditing and posting bills through a real server.

#include "BillFixture.h"
#include "bills/BillRefusal.h"
#include "services/ScriptedDialogService.h"

using namespace Qt::StringLiterals;

using platform::ClientDataSet;

namespace {

// Runs one bill step and returns the text of the BillRefusal it throws, or an empty string when
// the step goes through; any other exception passes on to the test, so an empty result means the
// step was accepted.
QString refusalOf(const std::function<void()>& step) {
    try {
        step();
    } catch (const BillRefusal& r) {
        return r.message();
    }
    return {};
}

}  // namespace

// The purchase receipt sets three lines: 2 at 3.5, 1 at 10 and 4 at 1.
TEST_F(BillFixture, SaveStoresNumberedWholeBillWithHeaderValuesOnEveryLine) {
    BillTables t = openPurchase(-1);
    const QString no = enterPurchase(t, QStringLiteral("2008-05-03"),
                                     {{1, u"101001"_s, 2, 3.5}, {2, u"101002"_s, 1, 10}, {3, u"101003"_s, 4, 1}});
    // The month's first number is the prefix, the year and month of the date, and four digits: CS
    // + 200805 + 0001. After it is drawn the month's counter reads 2, so MaxBillNo holds the next
    // number to hand out.
    EXPECT_EQ(no, QStringLiteral("CS2008050001"));
    EXPECT_EQ(scalar(u"select MaxNo from MaxBillNo where TableName = 'CGSH200805'"_s).toInt(), 2);

    // a line deleted in the middle: the rest are numbered 1..n at save
    t.lines->setRecNo(2);
    t.lines->deleteRecord();
    BillStore(t).save();

    // The stored ID is the bill number without its prefix: CS2008050001 becomes 2008050001.
    EXPECT_EQ(t.header->value(u"ID"_s).toLongLong(), 2008050001LL);
    EXPECT_EQ(scalar(u"select JE from CGSHZB where DJBH = 'CS2008050001'"_s).toDouble(), 11.0);
    ClientDataSet* s = GetTempDataSet();
    s->setCommandText(u"select HH, ZBID, DJBH, RQ, CKID, HPID from CGSH order by HH"_s);
    s->open();
    ASSERT_EQ(s->recordCount(), 2);
    // Each stored line has its HH renumbered from 1 and carries the header's ID, number, date and
    // warehouse.
    for (int hh = 1; hh <= 2; ++hh, s->next()) {
        EXPECT_EQ(s->value(u"HH"_s).toInt(), hh);
        EXPECT_EQ(s->value(u"ZBID"_s).toLongLong(), 2008050001LL);
        EXPECT_EQ(s->value(u"DJBH"_s).toString(), no);
        EXPECT_EQ(s->value(u"RQ"_s).toDate(), QDate(2008, 5, 3));
        EXPECT_EQ(s->value(u"CKID"_s).toInt(), 1);
    }
    s->close();
    // Both data sets hold no pending changes after the save, so a later save starts from the
    // stored bill.
    EXPECT_EQ(t.lines->changeCount(), 0);
    EXPECT_EQ(t.header->changeCount(), 0);

    // a second save of the stored bill sends only what changed
    t.lines->first();
    t.lines->edit();
    t.lines->setValue(u"SL"_s, 5);
    t.lines->post();
    BillStore(t).save();
    EXPECT_EQ(scalar(u"select JE from CGSHZB where DJBH = 'CS2008050001'"_s).toDouble(), 21.5);
    EXPECT_EQ(count(u"select count(*) from CGSH"_s), 2);
}

// A stored draft saved again with one line changed: the server writes that
// line and the header, and the window holds the bill as stored (its version
// and total), ready for the next save.
TEST_F(BillFixture, ASaveWritesOnlyTheLineThatChanged) {
    BillTables t = openPurchase(-1);
    enterPurchase(t, u"2008-05-03"_s, {{1, u"101001"_s, 2, 3.5}, {2, u"101002"_s, 1, 10}, {3, u"101003"_s, 4, 1}});
    BillStore(t).save();
    // Triggers are put straight into the account set's SQLite file: an update of any line but HH
    // 2, any insert and any delete on CGSH abort. A save that writes more than the changed line
    // then fails.
    sqlite3* db = nullptr;
    const QString file = QDir(server->dataRoot()).filePath(u"data/001/ZrData.mdb"_s);
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    // any other write of a line fails the save
    for (const char* sql :
         {"CREATE TRIGGER only_line_2 BEFORE UPDATE ON CGSH WHEN OLD.HH <> 2 "
          "BEGIN SELECT RAISE(ABORT, 'line written'); END",
          "CREATE TRIGGER no_new_line BEFORE INSERT ON CGSH BEGIN SELECT RAISE(ABORT, 'line written'); "
          "END",
          "CREATE TRIGGER no_line_gone BEFORE DELETE ON CGSH BEGIN SELECT RAISE(ABORT, 'line "
          "written'); END"})
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);

    for (double sl : {5.0, 6.0}) {
        t.lines->setRecNo(2);
        t.lines->edit();
        t.lines->setValue(u"SL"_s, sl);
        t.lines->post();
        BillStore(t).save();
        EXPECT_EQ(scalar(u"select SL from CGSH where ZBID = 2008050001 and HH = 2"_s).toDouble(), sl);
        EXPECT_EQ(scalar(u"select JE from CGSHZB where ID = 2008050001"_s).toDouble(), 11 + 10 * sl);
        EXPECT_EQ(t.header->value(u"JE"_s).toDouble(), 11 + 10 * sl);
        // The window's uVersion matches the stored row. The second pass depends on this to save
        // without being refused.
        EXPECT_EQ(t.header->value(u"uVersion"_s).toInt(),
                  scalar(u"select uVersion from CGSHZB where ID = 2008050001"_s).toInt());
        EXPECT_EQ(t.lines->changeCount(), 0);
        EXPECT_EQ(t.header->changeCount(), 0);
    }
}

// A line without goods is never stored: no code, or a code typed that found
// no goods (the picker given up with Esc).
TEST_F(BillFixture, LineWithoutGoodsCodeStopsTheSaveAndSendsNothing) {
    // Both cases give the second line goods ID 0: one with no code, one with code 999. The refusal
    // names the line by its 1-based place.
    const struct {
        QString code;
        QString refusal;
    } cases[] = {{u""_s, u"明细的第2行货品编号为空，不能保存！"_s},
                 {u"999"_s, u"明细的第2行的货品编号 999 不存在，不能保存！"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        BillTables t = openPurchase(-1);
        enterPurchase(t, u"2008-05-03"_s, {{1, u"101001"_s, 2, 3.5}, {0, c.code, 1, 1}});
        // The refusal comes before anything is written: neither the header nor the first, valid
        // line reaches the server.
        EXPECT_EQ(refusalOf([&] { BillStore(t).save(); }), c.refusal);
        EXPECT_EQ(count(u"select count(*) from CGSHZB"_s), 0);
        EXPECT_EQ(count(u"select count(*) from CGSH"_s), 0);
    }
}

// Every insert into CGSH is refused. The header is not left stored without its lines.
TEST_F(BillFixture, RefusedLinesStoreNothingAndTheBillCanBeSavedAgain) {
    BillTables t = openPurchase(-1);
    const QString no = enterPurchase(t, u"2008-05-03"_s, {{1, u"101001"_s, 2, 3.5}, {2, u"101002"_s, 1, 10}});
    refuseInserts(u"CGSH"_s);
    EXPECT_EQ(refusalOf([&] { BillStore(t).save(); }), QStringLiteral("明细表保存失败！"));
    EXPECT_EQ(count(u"select count(*) from CGSHZB"_s), 0);
    EXPECT_EQ(count(u"select count(*) from CGSH"_s), 0);
    // The lines keep their two pending inserts, so the same data sets can be saved again without
    // being entered again.
    EXPECT_EQ(t.lines->changeCount(), 2);  // still entered

    // With the trigger dropped, the same BillTables save as they stand.
    refuseInserts(u"CGSH"_s, false);
    BillStore(t).save();
    EXPECT_EQ(count(u"select count(*) from CGSHZB where DJBH = '"_s + no + u"'"_s), 1);
    EXPECT_EQ(count(u"select count(*) from CGSH"_s), 2);
}

// The account set is raised to two audit levels after the save. The store goes by the server's
// level count when it audits.
TEST_F(BillFixture, TwoAuditLevelsPostOnTheSecondAndUnAuditTakesTheRowsOut) {
    BillTables t = openPurchase(-1);
    const QString no = enterPurchase(t, u"2008-05-03"_s, {{1, u"101001"_s, 2, 3.5}, {2, u"101002"_s, 1, 10}});
    BillStore store(t);
    store.save();
    server->runAsServer("001", "update CompanyInfo set fAuditNum = 2");

    // audit() returns the level reached. Level 1 of 2 posts nothing to the ledger; level 2 posts
    // one row per line and sets uFlag to 2.
    EXPECT_EQ(store.audit(), 1);
    EXPECT_EQ(ledgerRows(no), 0);
    EXPECT_EQ(store.audit(), 2);
    EXPECT_EQ(ledgerRows(no), 2);
    EXPECT_EQ(scalar(u"select uFlag from CGSHZB where DJBH = '"_s + no + u"'"_s).toInt(), 2);
    EXPECT_EQ(GetStockQty(1, u"2008-05-31"_s, 1, *GetTempDataSet()), 2.0);

    // A single unAudit from level 2 goes straight back to 0: the ledger rows go, and uFlag is 0
    // both on the server and in the window's header.
    store.unAudit();
    EXPECT_EQ(ledgerRows(no), 0);
    EXPECT_EQ(scalar(u"select uFlag from CGSHZB where DJBH = '"_s + no + u"'"_s).toInt(), 0);
    EXPECT_EQ(t.header->value(u"uFlag"_s).toInt(), 0);

    // Each step is in the server's operation log, written in its own batch.
    EXPECT_EQ(count(u"select count(*) from AppLog where CZ = '审核 "_s + no + u"'"_s), 2);
    EXPECT_EQ(count(u"select count(*) from AppLog where CZ = '反审核 "_s + no + u"'"_s), 1);
    // The bill is a draft again after the unAudit, so it can be deleted, and the delete is logged
    // like the audits.
    store.deleteBill();
    EXPECT_EQ(count(u"select count(*) from AppLog where CZ = '删除单据 "_s + no + u"'"_s), 1);
}

// The levels raised after a bill's final audit: auditing it on to the new
// last level posts its lines once, not a second time.
TEST_F(BillFixture, AFinalAuditNeverPostsABillTwice) {
    // With one level, the first audit is final and posts both lines.
    BillTables t = openPurchase(-1);
    const QString no = enterPurchase(t, u"2008-05-03"_s, {{1, u"101001"_s, 2, 3.5}, {2, u"101002"_s, 1, 10}});
    BillStore store(t);
    store.save();
    EXPECT_EQ(store.audit(), 1);
    EXPECT_EQ(ledgerRows(no), 2);
    server->runAsServer("001", "update CompanyInfo set fAuditNum = 2");
    // After the levels are raised to 2, the step to level 2 is final again, yet the row count
    // stays 2 and the stock stays 2, not 4.
    EXPECT_EQ(store.audit(), 2);
    EXPECT_EQ(ledgerRows(no), 2);
    EXPECT_EQ(GetStockQty(1, u"2008-05-31"_s, 1, *GetTempDataSet()), 2.0);
}

TEST_F(BillFixture, DeleteRemovesADraftWholeAndRefusesAuditedOrReferencedBills) {
    BillTables t = openPurchase(-1);
    const QString no = enterPurchase(t, u"2008-05-03"_s, {{1, u"101001"_s, 2, 3.5}, {2, u"101002"_s, 1, 10}});
    BillStore store(t);
    store.save();

    // audited on the server: the delete is refused and the bill stays on screen
    store.audit();
    // The audited bill's delete gives the concurrent-change refusal. The lines stay on the server
    // and the header stays in the window. The unAudit below makes it a draft for the rest of the
    // test.
    EXPECT_EQ(refusalOf([&] { store.deleteBill(); }), ConcurrentChangeMessage());
    EXPECT_EQ(count(u"select count(*) from CGSH"_s), 2);
    EXPECT_EQ(t.header->recordCount(), 1);
    store.unAudit();

    // lines copied into a return: the bill that uses them is named
    data->cn->execute(u"pTmp"_s,
                      u"insert into CGTH(ZBID, HH, HPID, SL, DJBH, SRCNO, SRCSEQ) "
                      "values (2008050001, 1, 1, 1, 'CT2008050001', '"_s +
                          no + u"', 1)"_s);
    EXPECT_EQ(store.billUsingLines(), QStringLiteral("CT2008050001"));
    // the delete checks it again in its own transaction, whatever the window looked at before
    EXPECT_EQ(refusalOf([&] { store.deleteBill(); }), QStringLiteral("本单据已被其他单据引用，不能删除！"));
    EXPECT_EQ(count(u"select count(*) from CGSH"_s), 2);
    EXPECT_EQ(t.header->recordCount(), 1);
    // Without the return line nothing names the bill any more, and the delete removes the header
    // and every line.
    data->cn->execute(u"pTmp"_s, u"delete from CGTH where ZBID = 2008050001"_s);
    EXPECT_EQ(store.billUsingLines(), QString());

    store.deleteBill();
    EXPECT_EQ(count(u"select count(*) from CGSHZB"_s), 0);
    EXPECT_EQ(count(u"select count(*) from CGSH"_s), 0);
}

// Deleting a draft takes along only the ledger rows its own kind posts when
// saved: the sales receipt shares the sale's prefix, and may share a number
// with an audited sale.
TEST_F(BillFixture, DeletingADraftLeavesLedgerRowsOfAnotherKindWithTheSameNumber) {
    // Each case puts one ledger row of BillType billType under the number XS2008050001, then
    // deletes a draft with that number. A sales receipt leaves an XS row. A retail sale takes a PS
    // row with it but leaves an XS row.
    const struct {
        const char* zb;
        const char* mx;
        const char* billType;
        int rowsLeft;
    } cases[] = {{"XSSKZB", "XSSK", "XS", 1}, {"LSKDZB", "LSKD", "PS", 0}, {"LSKDZB", "LSKD", "XS", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zb) + " " + c.billType);
        const QString zb = QLatin1String(c.zb);
        const bool retail = zb == u"LSKDZB"_s;  // a sale on hold: a paid one is never deleted
        data->cn->execute(u"pTmp"_s, QStringLiteral("insert into %1(ID, DJBH, RQ, uFlag%2) values (2008050001, "
                                                    "'XS2008050001', #2008-05-03#, 0%3)")
                                         .arg(zb, retail ? u", BillType"_s : u""_s, retail ? u", '1'"_s : u""_s));
        server->runTool("001", QStringLiteral("insert into Inv_ItemList(RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,JE,CKID) "
                                              "values (#2008-05-03#,'%1',-1,'XS2008050001',1,1,2,3.5,7,1)")
                                   .arg(QLatin1String(c.billType)));
        // The draft is read with no line data set: BillTablesOf is given the header alone, and the
        // kind is looked up by header table.
        ClientDataSet header;
        header.setConnection(data->cn.get());
        header.setProviderName(u"pTmp"_s);
        header.setCommandText(QStringLiteral("select * from %1").arg(zb));
        header.setUpdateTable(zb);
        header.open();
        BillStore(BillTablesOf(*shopdesk::billKindOfTable(c.zb), &header)).deleteBill();
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(zb)), 0);
        EXPECT_EQ(ledgerRows(u"XS2008050001"_s), c.rowsLeft);
        // The ledger is cleared so that the next case starts with no rows.
        server->runTool("001", u"delete from Inv_ItemList"_s);
    }
}

// A bill whose lines add up to nothing is worth nothing: its header total
// follows, as it follows any other change of the lines.
TEST_F(BillFixture, ATotalOfNothingReplacesTheHeadersOldTotal) {
    // One line of 2 at 3.5 stores a total of 7.
    BillTables t = openPurchase(-1);
    enterPurchase(t, u"2008-05-03"_s, {{1, u"101001"_s, 2, 3.5}});
    BillStore(t).save();
    ASSERT_EQ(scalar(u"select JE from CGSHZB"_s).toDouble(), 7.0);
    t.lines->first();
    t.lines->edit();
    t.lines->setValue(u"DJ"_s, 0);
    t.lines->post();
    // A unit price of 0 makes the lines total 0, and both the stored JE and the window's JE become
    // 0 instead of keeping 7.
    BillStore(t).save();
    EXPECT_EQ(scalar(u"select JE from CGSHZB"_s).toDouble(), 0.0);
    EXPECT_EQ(t.header->value(u"JE"_s).toDouble(), 0.0);
}

// Two levels, so this client's first audit leaves the bill at uFlag 1 while the second client
// still holds the uFlag 0 row it read.
TEST_F(BillFixture, AStepBasedOnAHeaderChangedElsewhereIsRefused) {
    BillTables mine = openPurchase(-1);
    const QString no = enterPurchase(mine, u"2008-05-03"_s, {{1, u"101001"_s, 2, 3.5}});
    BillStore(mine).save();
    server->runAsServer("001", "update CompanyInfo set fAuditNum = 2");

    // a second workstation reads the same bill
    auto other = secondClient();
    ClientDataSet h, d;
    h.setConnection(other.get());
    h.setProviderName(u"pCgshzb"_s);
    h.setCommandText(u"select * from CGSHZB where ID = 2008050001"_s);
    h.open();
    d.setConnection(other.get());
    d.setProviderName(u"pCgsh"_s);
    d.setCommandText(purchaseLinesSql(2008050001));
    d.open();
    BillStore theirs(purchaseTables(&h, &d));

    BillStore(mine).audit();  // first of two levels, here

    // Every step the second client tries from its stale header is refused with the
    // concurrent-change message, and the server row is left as this client's audit put it.
    EXPECT_EQ(refusalOf([&] { theirs.audit(); }), ConcurrentChangeMessage());
    EXPECT_EQ(scalar(u"select uFlag from CGSHZB where ID = 2008050001"_s).toInt(), 1);  // not stepped twice
    EXPECT_EQ(ledgerRows(no), 0);
    EXPECT_EQ(h.value(u"uFlag"_s).toInt(), 0);  // their window shows what it read

    d.first();
    d.edit();
    d.setValue(u"SL"_s, 9);
    d.post();
    EXPECT_EQ(refusalOf([&] { theirs.save(); }), ConcurrentChangeMessage());
    EXPECT_EQ(scalar(u"select SL from CGSH where ZBID = 2008050001"_s).toDouble(), 2.0);
    // The refused line edit is discarded so that the delete and unAudit below are tried on the
    // bill as read.
    d.cancelUpdates();

    EXPECT_EQ(refusalOf([&] { theirs.deleteBill(); }), ConcurrentChangeMessage());
    EXPECT_EQ(count(u"select count(*) from CGSHZB"_s), 1);
    EXPECT_EQ(refusalOf([&] { theirs.unAudit(); }), ConcurrentChangeMessage());
    EXPECT_EQ(scalar(u"select uFlag from CGSHZB where ID = 2008050001"_s).toInt(), 1);
}

// Every ledger insert is refused, so posting fails on the final audit of a one-level account set.
TEST_F(BillFixture, AFailingLedgerInsertLeavesTheBillUnaudited) {
    BillTables t = openPurchase(-1);
    const QString no = enterPurchase(t, u"2008-05-03"_s, {{1, u"101001"_s, 2, 3.5}});
    BillStore store(t);
    store.save();

    refuseInserts(u"Inv_ItemList"_s);
    const QString message = refusalOf([&] { store.audit(); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("库存记帐失败，单据没有审核"))) << message.toStdString();
    // The audit level is not kept when posting fails: uFlag stays 0 on the server and in the
    // window, and no ledger row is left.
    EXPECT_EQ(scalar(u"select uFlag from CGSHZB where ID = 2008050001"_s).toInt(), 0);
    EXPECT_EQ(t.header->value(u"uFlag"_s).toInt(), 0);
    EXPECT_EQ(ledgerRows(no), 0);
}

// ---------------------------------------------------------------- posting of every bill kind

struct PostingCase {
    const char* name;
    const char* zb;  // header table
    const char* mx;  // line table, "" for none
    const char* billNo;
    // The part before '|' lists columns and the part after lists their values, in the same order;
    // either part may be empty.
    const char* header;    // extra header columns and values: "GYSID, CKID|1, 1"
    // Rows are joined with ';'. Each row is BillType,Flag,CKID,SL, ordered by line and then by
    // Flag descending.
    const char* expected;  // BillType,Flag,CKID,SL rows in line order
};

class PostingTable : public BillFixture, public ::testing::WithParamInterface<PostingCase> {};

TEST_P(PostingTable, FinalAuditWritesTheKindsRows) {
    const PostingCase& c = GetParam();
    const QString zb = QLatin1String(c.zb), mx = QLatin1String(c.mx), billNo = QLatin1String(c.billNo);
    const QStringList header = QString::fromUtf8(c.header).split(u'|');
    // The header's ID is the bill number without its prefix, as BillNoToNumber gives it.
    data->cn->execute(u"pTmp"_s,
                      QStringLiteral("insert into %1(ID, DJBH, RQ, uFlag%2) values (%3, '%4', #2008-05-03#, 0%5)")
                          .arg(zb, header[0].isEmpty() ? u""_s : u", "_s + header[0])
                          .arg(BillNoToNumber(billNo))
                          .arg(billNo, header[1].isEmpty() ? u""_s : u", "_s + header[1]));
    if (!mx.isEmpty()) {
        // two lines: goods 1, 5 at 2 (book quantity 5); goods 2, 3 at 4 (book quantity 1)
        for (const char* values : {"1, 1, 5, 2, 5", "2, 2, 3, 4, 1"})
            data->cn->execute(u"pTmp"_s, QStringLiteral("insert into %1(ZBID, HH, HPID, SL, DJ, F1, RQ, DJBH) values "
                                                        "(%2, %3, #2008-05-03#, '%4')")
                                             .arg(mx)
                                             .arg(BillNoToNumber(billNo))
                                             .arg(QLatin1String(values), billNo));
    }
    // a sale of the same number as the sales receipt, never posted by the receipt
    data->cn->execute(u"pTmp"_s,
                      u"insert into XSKD(ZBID, HH, RQ, HPID, SL, DJ, DJBH) "
                      "values (2008050001, 1, #2008-05-03#, 1, 7, 1, 'XS2008050001')"_s);

    ClientDataSet* h = GetTempDataSet();
    h->setCommandText(QStringLiteral("select * from %1 where ID = %2").arg(zb).arg(BillNoToNumber(billNo)));
    h->open();
    const BillTables t = BillTablesOf(*shopdesk::billKindOfTable(c.zb), h);
    BillStore store(t);
    // One audit is the final level here: the test expects uFlag 1 with the rows posted.
    store.audit();

    ClientDataSet* rows = GetTempDataSet();
    rows->setCommandText(QStringLiteral("select BillType, Flag, CKID, SL, JE from Inv_ItemList where DJBH = '%1' "
                                        "order by HH, Flag desc")
                             .arg(billNo));
    rows->open();
    QStringList got;
    for (; !rows->eof(); rows->next())
        got << QStringLiteral("%1,%2,%3,%4")
                   .arg(rows->value(u"BillType"_s).toString())
                   .arg(rows->value(u"Flag"_s).toInt())
                   .arg(rows->value(u"CKID"_s).toInt())
                   .arg(rows->value(u"SL"_s).toDouble());
    rows->close();
    // A transfer posts two rows per line, Flag 1 into warehouse DRCID 2 before Flag -1 out of
    // DCCID 1. The expense and the sales receipt post none; the XSKD line sharing the receipt's
    // number stays out.
    EXPECT_EQ(got.join(u';').toStdString(), std::string(c.expected));
    EXPECT_EQ(scalar(QStringLiteral("select uFlag from %1").arg(zb)).toInt(), 1);

    // The unAudit takes out every row the audit wrote.
    store.unAudit();
    EXPECT_EQ(ledgerRows(billNo), 0);
    h->close();
}

// Cases with the same header table differ only by a header value: CZY picks stock take or
// adjustment, and QTKCBDLXID picks in or out.
const PostingCase kPostingCases[] = {
    PostingCase{"PurchaseReceipt", "CGSHZB", "CGSH", "CS2008050001", "GYSID, CKID, CGLX|1, 1, 0", "CS,1,1,5;CS,1,1,3"},
    PostingCase{"PurchaseReturn", "CGTHZB", "CGTH", "CT2008050001", "GYSID, CKID|1, 1", "CT,-1,1,5;CT,-1,1,3"},
    PostingCase{"Sale", "XSKDZB", "XSKD", "XS2008050002", "KHID, CKID|1, 1", "XS,-1,1,5;XS,-1,1,3"},
    PostingCase{"SalesReturn", "XSTHZB", "XSTH", "XT2008050001", "KHID, CKID|1, 1", "XT,1,1,5;XT,1,1,3"},
    PostingCase{"Requisition", "LLZB", "LL", "LW2008050001", "CKID, JSR|2, '李娜'", "LW,-1,2,5;LW,-1,2,3"},
    PostingCase{"MaterialReturn", "TLZB", "TL", "TL2008050001", "CKID|1", "TL,1,1,5;TL,1,1,3"},
    PostingCase{"StockTake", "KCPDZB", "KCPD", "PD2008050001", "CKID, CZY|1, 'KCPD'", "KCPD,1,1,2"},
    PostingCase{"StockAdjustment", "KCPDZB", "KCPD", "PD2008050002", "CKID, CZY|1, 'KCTZ'", "KCTZ,1,1,5;KCTZ,1,1,3"},
    PostingCase{"ProductionReceipt", "CPJCZB", "CPJC", "SJ2008050001", "CKID|1", "SJ,1,1,5;SJ,1,1,3"},
    PostingCase{"Transfer", "CKDBZB", "CKDB", "DB2008050001", "DCCID, DRCID, DBTYPE|1, 2, 'CKDB'",
                "CKDB,1,2,5;CKDB,-1,1,5;CKDB,1,2,3;CKDB,-1,1,3"},
    PostingCase{"OtherStockIn", "QTKCBDZB", "QTKCBD", "QB2008050001", "CKID, QTKCBDLXID|1, 1", "QB,1,1,5;QB,1,1,3"},
    PostingCase{"OtherStockOut", "QTKCBDZB", "QTKCBD", "QB2008050002", "CKID, QTKCBDLXID|1, 2", "QB,-1,1,5;QB,-1,1,3"},
    PostingCase{"Expense", "FYKZZB", "", "KZ2008050001", "|", ""},
    PostingCase{"SalesReceiptSharingASaleNumber", "XSSKZB", "", "XS2008050001", "KHID|1", ""},
};

// Each instance is named after its case, e.g.
// EveryKind/PostingTable.FinalAuditWritesTheKindsRows/Transfer.
INSTANTIATE_TEST_SUITE_P(EveryKind, PostingTable, ::testing::ValuesIn(kPostingCases),
                         [](const ::testing::TestParamInfo<PostingCase>& info) {
                             return std::string(info.param.name);
                         });

// Every kind whose final audit writes ledger rows has its rows above.
TEST(PostingCases, CoverEveryKindThatPostsOnAudit) {
    // A kind counts as covered when any case uses its header table, so one case covers every kind
    // that shares that table.
    for (const shopdesk::BillKind& kind : shopdesk::billKinds()) {
        bool covered = false;
        for (const PostingCase& c : kPostingCases)
            covered = covered || QLatin1String(c.zb) == QLatin1String(kind.headerTable);
        EXPECT_TRUE(covered || !kind.postsOnAudit()) << kind.code;
    }
}
