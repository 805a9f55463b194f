// The till's own store against a real server: the mirror follows the
// server's changes and nothing else, reserved numbers never collide, and
// sales sold without the server go up exactly once, whatever happens to the
// connection, the answers or the till on the way.

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QSet>
#include <QTemporaryDir>

#include "EngineParam.h"
#include "ProtocolBatch.h"
#include "TestServer.h"
#include "TestSignIn.h"
#include "data/SqlServices.h"
#include "net/ServerConnection.h"
#include "net/ServerError.h"
#include "pos/TillLocalStore.h"
#include "pos/TillPayments.h"
#include "pos/TillUploader.h"

#include <sqlite3.h>

using namespace Qt::StringLiterals;
using shopdesk::protocol::BatchItem;
using shopdesk::protocol::BatchRequest;

namespace {

// The one sale day used throughout; its month decides the block of numbers reserved and the
// PS202612 prefix the numbering test expects.
const QDate kDay(2026, 12, 14);

// Builds a payment method from its id, account and cash flag, with an empty QString in the third
// place.
TillPaymentMethod method(int id, int account, bool cash) { return {id, account, QString(), cash}; }

// A paid sale of `quantity` of goods `goods` at 10.00 as the till keeps it:
// the body of its sale call (line, header, payments: cash, and the rest by
// transfer when `split`), under a request id of its own.
OfflineSale saleOf(const QString& no, double quantity, bool split = false, int goods = 1, const QTime& at = {10, 0}) {
    // The sale's number as an integer serves as both the header ID and every line's ZBID. The held
    // sale inserted later shows the mapping: PS2026120905 becomes 2026120905, which is also the
    // key rowsOf uses to find lines and payments.
    const qint64 id = BillNoToNumber(no);
    // At the fixed price of 10 a quantity of 2 gives 20; the server's price for goods 1 is set to
    // the same 10 in SetUp.
    const double total = quantity * 10;
    const QJsonObject line{{u"ZBID"_s, id},     {u"HH"_s, 1},  {u"HPID"_s, goods}, {u"CKID"_s, 1},
                           {u"SL"_s, quantity}, {u"DJ"_s, 10}, {u"NSL"_s, 1},      {u"DJBH"_s, no}};
    const QJsonObject header{
        {u"ID"_s, id},  {u"DJBH"_s, no},      {u"RQ"_s, QDateTime(kDay, at).toString(u"yyyy-MM-dd hh:mm:ss"_s)},
        {u"CKID"_s, 1}, {u"YWY"_s, u"SYS"_s}, {u"uFlag"_s, 0},
        {u"F1"_s, 1},   {u"JE"_s, total}};
    // Cash covers the whole total, or all but 5 when split. For quantity 1 split, that is 5 in
    // cash and 5 by transfer, hence two payment rows on the server.
    QVector<TillPayment> paid{{method(1, 1, true), split ? total - 5 : total, split ? total - 5 : total, 0}};
    // The transfer is method 2 on account 2, not cash, for the fixed 5.
    if (split) paid.append({method(2, 2, false), 5, 5, 0});
    OfflineSale s;
    s.saleNo = no;
    // Each sale gets its own request id, so the server can tell a repeat of the same call from a
    // new one. The copy-till case appends "-copy" to keep two sales with one number apart.
    s.requestId = u"till-test-"_s + no;
    // The same object is posted straight to /v1/tillSale in the lost-answer test, so it must stay
    // a complete sale call body.
    s.batch = {{u"op"_s, u"pay"_s},
               {u"new"_s, true},
               {u"sale"_s, header},
               {u"lines"_s, QJsonArray{line}},
               {u"payments"_s, TillPaymentRows(paid)},
               {u"offline"_s, QJsonObject{{u"ver"_s, 0},
                                          {u"till"_s, u"T1"_s},
                                          {u"soldAt"_s, QDateTime(kDay, at).toString(u"yyyy-MM-dd hh:mm:ss"_s)}}}};
    // soldAt and total are also kept outside the batch; the pruning test changes only soldAt and
    // leaves the batch's own time alone.
    s.soldAt = QDateTime(kDay, at);
    s.total = total;
    return s;
}

// A sale as the version before kept it: a batch of change logs and
// statements (its payments as statements), which also carries the stock
// ledger statements the server now derives itself.
OfflineSale keptByTheVersionBefore(OfflineSale s) {
    // Rebuilds the sale as a generic batch under the same number-derived id the new form uses.
    const qint64 id = BillNoToNumber(s.saleNo);
    // Each row becomes an Insert change on provider pTmp for the named table.
    const auto insert = [](const QString& table, const QJsonObject& values) {
        shopdesk::protocol::ApplyRequest a;
        a.provider = u"pTmp"_s;
        a.table = table;
        a.changes.append({shopdesk::protocol::Change::Op::Insert, {}, values});
        return BatchItem::applying(a);
    };
    const auto statement = [](const QString& sql) {
        return BatchItem::executing({u"pTmp"_s, sql, std::nullopt, std::nullopt});
    };
    BatchRequest r;
    // The lines go in before the header.
    for (const QJsonValue& line : s.batch.value(u"lines"_s).toArray()) r.items << insert(u"LSKD"_s, line.toObject());
    r.items << insert(u"LSKDZB"_s, s.batch.value(u"sale"_s).toObject());
    // Any payment rows under this sale are cleared first, so the inserts below leave exactly the
    // kept payments.
    r.items << statement(u"delete from LSKDFK where ZBID = %1"_s.arg(id));
    int xh = 0;
    for (const QJsonValue& v : s.batch.value(u"payments"_s).toArray()) {
        const QJsonObject p = v.toObject();
        // xh counts from 1, so payment ids are id*100+1, id*100+2 and so on, the same range the
        // last test expects for a split sale.
        ++xh;
        r.items << statement(
            u"insert into LSKDFK(ID, ZBID, XH, SFKFSID, ZHID, JE, SSJE, ZL) values (%1, %2, %3, %4, "
            "%5, %6, %7, %8)"_s.arg(id * 100 + xh)
                .arg(id)
                .arg(xh)
                .arg(p.value(u"method"_s).toInt())
                .arg(p.value(u"account"_s).toInt())
                .arg(p.value(u"kept"_s).toDouble(), 0, 'f', 2)
                .arg(p.value(u"tendered"_s).toDouble(), 0, 'f', 2)
                .arg(p.value(u"change"_s).toDouble(), 0, 'f', 2));
    }
    // Three ledger statements: clear the ledger rows for the number, zero the lines' cost, and
    // re-insert ledger rows from the lines as type PS with flag -1.
    for (const QString& sql :
         {u" Delete from Inv_Itemlist where DJBH='%1'"_s.arg(s.saleNo),
          u" update LSKD set CBDJ = 0 where ZBID = %1"_s.arg(id),
          u" insert into Inv_Itemlist(RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,JE,CKID)  select D.RQ,'PS',-1,M.DJBH,D.HPID,"
          "D.HH,D.SL,D.CBDJ,D.SL*D.CBDJ,M.CKID from LSKDZB M,LSKD D where M.ID=D.ZBID   and M.DJBH='%1'"_s.arg(
              s.saleNo)})
        r.items << statement(sql);
    // The request id and the offline block carry over, so the uploader can still recognise the
    // sale once it is rewritten in the old form.
    r.requestId = s.requestId;
    r.extra = {{u"offline"_s, s.batch.value(u"offline"_s)}};
    // Only the batch changes; saleNo, total and soldAt stay as saleOf set them.
    s.batch = r.toJson();
    return s;
}

// Each TEST_P below runs once per engine that bothEngines() yields.
class TillStore : public ::testing::TestWithParam<jetsql::Engine> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        SERVE_ON_ENGINE(GetParam(), server, onPostgres);
        // Puts goods 1 at the price of 10 that saleOf assumes and that the first refresh must
        // return.
        server.runAsServer("001", "update HP set JQJ = 10 where ID = 1");
        // Signs cn in; every refresh, number reservation and upload below goes through it.
        connectAndSignIn(cn, server);
    }

    // Files live in the temporary directory and go away with it.
    QString file(const char* name) const { return dir.filePath(QLatin1String(name)); }
    // Reads one value from the server as "001", as text.
    std::string stored(const std::string& sql) { return server.scalarAsServer("001", sql); }
    // Rows of a sale on the server: header, lines, payments, ledger rows.
    std::string rowsOf(const QString& no) {
        const std::string n = no.toStdString();
        const std::string id = std::to_string(BillNoToNumber(no));
        return stored("select (select count(*) from LSKDZB where DJBH = '" + n +
                      "') || '/' || (select count(*) "
                      "from LSKD where ZBID = " +
                      id + ") || '/' || (select count(*) from LSKDFK where ZBID = " + id +
                      ") || '/' || (select count(*) from Inv_ItemList where DJBH = '" + n + "')");
    }

    // Declared before the server, so it is valid when SetUp checks it.
    QTemporaryDir dir;
    TestServer server;
    std::unique_ptr<PgTestSchema> onPostgres;
    platform::ServerConnection cn;
};

// ---------------------------------------------------------------- the mirror

TEST_P(TillStore, RefreshTakesInsertsPriceChangesAndDeletesSinceTheLastAndNothingElse) {
    // A fresh file under till name T1; the first refresh has nothing to continue from, so it reads
    // everything.
    TillLocalStore store(file("till.db"), u"T1"_s);
    const TillRefreshResult first = store.Refresh(cn);
    EXPECT_TRUE(first.full);
    EXPECT_GT(first.goodsChanged, 0);
    ASSERT_FALSE(store.PaymentMethods().isEmpty());
    TillGoods g;
    ASSERT_TRUE(store.FindGoods(u"101001"_s, g));
    EXPECT_DOUBLE_EQ(g.price.toDouble(), 10);
    // With no change on the server a second refresh reports nothing.
    EXPECT_FALSE(store.Refresh(cn).any()) << "nothing changed on the server";

    const std::string goods = stored("select count(*) from HP");
    // Four changes: an insert, a price change, a delete and a change to stock and cost columns
    // only. Just the first two may count as goods changed.
    server.runAsServer("001",
                       "insert into HP(ID, BH, PM, DW, JQJ, BARCODE) values (9001, '990001', '新品', '个', 3.5, "
                       "'6900000000017');"
                       "update HP set JQJ = 12.5 where ID = 1;"
                       "delete from HP where ID = 2;"
                       // stock and cost columns are not the till's business
                       "update HP set ITMP = 7, QCJE = 100 where ID = 3;");
    const TillRefreshResult next = store.Refresh(cn);
    EXPECT_FALSE(next.full);
    // The delete is counted apart in goodsDeleted.
    EXPECT_EQ(next.goodsChanged, 2) << "the new item and the price change only";
    EXPECT_EQ(next.goodsDeleted, 1);
    EXPECT_EQ(next.membersChanged + next.membersDeleted + next.methodsChanged, 0);
    ASSERT_TRUE(store.FindGoods(u"6900000000017"_s, g)) << "by bar code";
    EXPECT_EQ(g.code.toString(), u"990001"_s);
    ASSERT_TRUE(store.GoodsById(1, g));
    EXPECT_DOUBLE_EQ(g.price.toDouble(), 12.5);
    EXPECT_FALSE(store.GoodsById(2, g));
    // After a refresh the store's version for HP equals the server's Sync_Ver counter.
    EXPECT_EQ(store.Version(u"HP"_s), std::stoll(stored("select VER from Sync_Ver where TBL = 'HP'")));
    EXPECT_FALSE(store.Refresh(cn).any());

    // a member and a new payment method come along too
    server.runAsServer("001",
                       "insert into VIP(ID, VIPName, iDiscount) values (77, '会员甲', 0.9);"
                       "insert into SFKFS(ID, MC, ZHID) values (5, '储值卡', 2)");
    // The new member and the new payment method are picked up together with no goods change.
    const TillRefreshResult third = store.Refresh(cn);
    EXPECT_EQ(third.membersChanged, 1);
    EXPECT_GT(third.methodsChanged, 0);
    EXPECT_DOUBLE_EQ(store.MemberFactor(77), 0.9);
    // Method 5 comes last in the store's list.
    EXPECT_EQ(store.PaymentMethods().last().id, 5);
    (void)goods;
}

TEST_P(TillStore, ACounterThatWentBackReadsTheTableWhole) {
    TillLocalStore store(file("till.db"));
    // The store's HP version now sits above zero after two refreshes.
    store.Refresh(cn);
    server.runAsServer("001", "update HP set JQJ = 11 where ID = 1");
    store.Refresh(cn);
    // the set restored from a backup taken before: its counter is lower and
    // the row the till holds is gone
    server.runAsServer("001", "update Sync_Ver set VER = 0 where TBL = 'HP'; delete from HP where ID = 2");
    const TillRefreshResult r = store.Refresh(cn);
    TillGoods g;
    EXPECT_FALSE(store.GoodsById(2, g));
    // The whole table read counts more than the one price change.
    EXPECT_GT(r.goodsChanged, 1);
}

// ---------------------------------------------------------------- numbers

TEST_P(TillStore, NumbersOfTwoTillsAndTheServerNeverCollideAndARunOutGivesAMarkedTemporaryOne) {
    // Two stores with different till names take numbers from the same server.
    TillLocalStore a(file("a.db"), u"收银机07"_s), b(file("b.db"), u"front"_s);
    // Each reservation returns how many numbers the store then holds for that day's month.
    EXPECT_EQ(a.ReserveNumbers(cn, kDay, 4), 4);
    EXPECT_EQ(b.ReserveNumbers(cn, kDay, 4), 4);
    // With all 4 left, no new block is drawn and the count stays 4.
    EXPECT_EQ(a.ReserveNumbers(cn, kDay, 4), 4) << "half or more left: no new block";
    QSet<QString> seen;
    const auto take = [&seen](TillLocalStore& s, int n) {
        for (int i = 0; i < n; ++i) {
            const QString no = s.TakeNumber(kDay);
            EXPECT_FALSE(seen.contains(no)) << no.toStdString();
            seen.insert(no);
        }
    };
    // After three are taken one remains, fewer than half of 4, so the next reservation adds a
    // block: 1 + 4 = 5.
    take(a, 3);
    EXPECT_EQ(a.ReserveNumbers(cn, kDay, 4), 5) << "fewer than half left: another block";
    take(a, 5);
    take(b, 4);
    // A number the server hands out itself must not clash with the tills' blocks either.
    seen.insert(MakeBillNoOn(cn, u"PS"_s, u"2026-12-14"_s, u"LSKD"_s));
    // a took 3 + 5, b took 4 and the server gave 1: 13 numbers, all distinct.
    EXPECT_EQ(seen.size(), 13);
    for (const QString& no : std::as_const(seen)) {
        EXPECT_TRUE(no.startsWith(u"PS202612"_s)) << no.toStdString();
        EXPECT_FALSE(TillLocalStore::isTemporary(no));
    }
    EXPECT_EQ(a.NumbersLeft(kDay), 0);
    EXPECT_EQ(b.NumbersLeft(kDay.addMonths(1)), 0) << "blocks are per month";

    // out of numbers: temporary ones, marked with the till, above every real number
    const QString t1 = a.TakeNumber(kDay), t2 = a.TakeNumber(kDay), u1 = b.TakeNumber(kDay);
    // Temporary numbers from one till count up from 000001.
    EXPECT_EQ(t1, u"PS9007000001"_s);
    EXPECT_EQ(t2, u"PS9007000002"_s);
    EXPECT_TRUE(TillLocalStore::isTemporary(u1));
    EXPECT_NE(u1.mid(3, 3), t1.mid(3, 3)) << "another till, another mark";
    // As integers, t1 is 9007000001. That is above 2099129999, the highest a real number gets with
    // four sequence digits, and below 20260110000, which has eleven digits.
    EXPECT_GT(BillNoToNumber(t1), BillNoToNumber(u"PS209912"_s + u"9999"_s));
    EXPECT_LT(BillNoToNumber(t2), BillNoToNumber(u"PS202601"_s + u"10000"_s)) << "fewer digits than a busy month";
}

// ---------------------------------------------------------------- the outbox

TEST_P(TillStore, OutboxAndHeldSalesSurviveReopeningAndRefuseADoubleEntry) {
    // The first block closes the store, so the second open reads only what the file kept.
    const QString path = file("till.db");
    {
        TillLocalStore store(path, u"T1"_s);
        store.Enqueue(saleOf(u"PS2026120901"_s, 2));
        store.Enqueue(saleOf(u"PS2026120902"_s, 1, true));
        // A second enqueue under the same sale number throws.
        EXPECT_THROW(store.Enqueue(saleOf(u"PS2026120901"_s, 2)), TillStoreError) << "the same sale twice";
        OfflineSale broken = saleOf(u"PS2026120903"_s, 1);
        broken.batch = {{u"items"_s, u"nonsense"_s}};
        // A batch that is not a sale call body is refused at enqueue.
        EXPECT_THROW(store.Enqueue(broken), TillStoreError);
        LocalHeldSale held;
        held.total = 20;
        held.header = {{u"VIPID"_s, 77}};
        held.lines = {QJsonObject{{u"HPID"_s, 1}, {u"SL"_s, 2}}};
        // A held sale is kept in the same file as the outbox.
        store.HoldSale(held);
    }
    TillLocalStore store(path, u"T1"_s);
    const QVector<OfflineSale> pending = store.Pending();
    ASSERT_EQ(pending.size(), 2);
    EXPECT_EQ(pending[0].saleNo, u"PS2026120901"_s);
    // The second pending sale is the split one: quantity 1, total 10.
    EXPECT_EQ(pending[1].total, 10);
    EXPECT_EQ(pending[1].soldAt, QDateTime(kDay, QTime(10, 0)));
    // What is read back is the original batch with its request id written inside it.
    QJsonObject sent = saleOf(u"PS2026120902"_s, 1, true).batch;
    sent.insert(u"requestId"_s, u"till-test-PS2026120902"_s);
    EXPECT_EQ(pending[1].batch, sent);
    const QVector<LocalHeldSale> held = store.HeldSales();
    ASSERT_EQ(held.size(), 1);
    LocalHeldSale taken;
    // Taking a held sale removes it, so the second take fails.
    ASSERT_TRUE(store.TakeHeldSale(held[0].id, taken));
    EXPECT_EQ(taken.lines.at(0).toObject().value(u"SL"_s).toInt(), 2);
    EXPECT_FALSE(store.TakeHeldSale(held[0].id, taken)) << "taken once";
}

// A file written before sales kept their receipts opens with its sales, and
// takes receipts from then on.
TEST(TillStoreFile, AnOutboxWithoutReceiptsIsOpenedWithItsSalesAndKeepsReceiptsFromThenOn) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"till.db"_s);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    // The outbox table as an older file has it, without a receipt column.
    const char* older =
        "create table Outbox(SEQ integer primary key autoincrement, ORD integer not null, SALENO text not null "
        "unique, REPLACED text, REQID text not null unique, BATCH text not null, SOLDAT text, TOTAL real, STATE "
        "integer not null, REASON text, STOREDAT text);";
    ASSERT_EQ(sqlite3_exec(db, older, nullptr, nullptr, nullptr), SQLITE_OK);
    // The handle is closed before the store opens the same file.
    sqlite3_close(db);
    {
        TillLocalStore store(path, u"T1"_s);
        // Opening the store on the older table must keep its rows and let it enqueue at once.
        store.Enqueue(saleOf(u"PS2026120901"_s, 1));
    }
    TillLocalStore store(path, u"T1"_s);
    OfflineSale paid = saleOf(u"PS2026120902"_s, 2);
    paid.receipt = {{u"billNo"_s, paid.saleNo}, {u"received"_s, 50}};
    store.Enqueue(paid);
    OfflineSale found;
    ASSERT_TRUE(store.SaleByNumber(u"PS2026120902"_s, found));
    // The receipt comes back as it was enqueued.
    EXPECT_EQ(found.receipt, paid.receipt);
    const QVector<OfflineSale> day = store.SalesOn(kDay);
    // Both the sale written before the reopen and the one with a receipt are listed for the day.
    ASSERT_EQ(day.size(), 2);
    EXPECT_TRUE(day[1].receipt.isEmpty());
}

// Pruning takes only what the server has for good: an uploaded sale older
// than the days kept; pending and refused ones stay whatever their age.
TEST(TillStoreFile, PruningDropsOnlyUploadedSalesOlderThanTheDaysKept) {
    QTemporaryDir dir;
    TillLocalStore store(dir.filePath(u"till.db"_s), u"T1"_s);
    // Ages are set from now, so the cutoff below is relative to the run.
    const QDateTime now = QDateTime::currentDateTime();
    enum class Then { Pending, Refused, Uploaded };
    const struct {
        const char* no;
        Then state;
        int daysAgo;
        bool kept;
    } cases[] = {
        {"PS2026120901", Then::Pending, 90, true},   {"PS2026120902", Then::Refused, 90, true},
        {"PS2026120903", Then::Uploaded, 32, false}, {"PS2026120904", Then::Uploaded, 30, true},
        {"PS2026120905", Then::Uploaded, 0, true},
    };
    for (const auto& c : cases) {
        OfflineSale sale = saleOf(QLatin1String(c.no), 1);
        // Only soldAt is aged; the batch keeps its own time.
        sale.soldAt = now.addDays(-c.daysAgo);
        const qint64 seq = store.Enqueue(sale);
        // A sale is marked stored or refused by the sequence number Enqueue returned.
        if (c.state == Then::Uploaded) store.MarkStored(seq);
        if (c.state == Then::Refused) store.MarkRefused(seq, u"货品已删除"_s);
    }
    // The cutoff is 31 days back, so of the uploaded sales only the one 32 days old goes. The
    // 90-day pending and refused sales stay, and the call returns 1.
    EXPECT_EQ(store.PruneStored(now.addDays(-31)), 1);
    for (const auto& c : cases) {
        OfflineSale found;
        EXPECT_EQ(store.SaleByNumber(QLatin1String(c.no), found), c.kept) << c.no;
    }
    // Pending and refused counts are unchanged by pruning.
    EXPECT_EQ(store.PendingCount(), 1);
    ASSERT_EQ(store.RefusedCount(), 1);
    EXPECT_EQ(store.Refused().at(0).reason, u"货品已删除"_s);
    EXPECT_EQ(store.PruneStored(now.addDays(-31)), 0) << "nothing more to take";
}

// ---------------------------------------------------------------- the upload

TEST_P(TillStore, EverySaleIsStoredOnceWhenAnAnswerIsLostAndWhenTheTillDiesAfterTheServerStoredIt) {
    const QString path = file("till.db");
    const QStringList nos{u"PS2026120901"_s, u"PS2026120902"_s, u"PS2026120903"_s};
    {
        TillLocalStore store(path, u"T1"_s);
        // Quantities 1, 2 and 3; the second sale is split.
        for (int i = 0; i < 3; ++i) store.Enqueue(saleOf(nos[i], i + 1, i == 1));
        // the first went up and its answer was lost: still pending here
        cn.call(u"/v1/tillSale"_s, store.Pending().first().batch);
    }
    // the file as it was before the round: a till killed after the server
    // stored the sales and before it noted that
    ASSERT_TRUE(QFile::copy(path, file("before.db")));
    // A second copy for the run after the server's request log is cleared.
    ASSERT_TRUE(QFile::copy(path, file("week.db")));
    {
        TillLocalStore store(path, u"T1"_s);
        // All three count as stored, the first without being written twice.
        const TillUploadRound r = TillUploader(store, cn, u"T1"_s).Run();
        EXPECT_EQ(r.stored, 3);
        EXPECT_EQ(r.pending, 0);
        EXPECT_FALSE(r.interrupted);
    }
    TillLocalStore again(file("before.db"), u"T1"_s);
    // Sending from the earlier file repeats all three; the server recognises each and nothing is
    // doubled.
    EXPECT_EQ(TillUploader(again, cn, u"T1"_s).Run().stored, 3);
    EXPECT_EQ(TillUploader(again, cn, u"T1"_s).Run().stored, 0) << "nothing left to send";
    // the same after the server has forgotten its answers (it keeps them a
    // week): the refused duplicate is found stored by its number and amount
    server.runAsServer("001", "delete from ServerRequestLog");
    TillLocalStore late(file("week.db"), u"T1"_s);
    const TillUploadRound r = TillUploader(late, cn, u"T1"_s).Run();
    EXPECT_EQ(r.stored, 3);
    EXPECT_EQ(r.refused, 0);
    // another sale under a number stored already (a copy of the till's file
    // on a second till) is not taken for it: another amount, another time
    TillLocalStore copy(file("copy.db"), u"T2"_s);
    // These differ from what was stored: quantity 4 (40, not 10), and for the second number 11:00
    // instead of 10:00. So they are refused, not matched.
    for (OfflineSale other : {saleOf(nos[0], 4), saleOf(nos[1], 2, true, 1, QTime(11, 0))}) {
        other.requestId += u"-copy"_s;
        copy.Enqueue(other);
    }
    EXPECT_EQ(TillUploader(copy, cn, u"T2"_s).Run().refused, 2);
    // Each number still has one header, one line and one ledger row; the split sale has two
    // payments.
    for (const QString& no : nos) EXPECT_EQ(rowsOf(no), no == nos[1] ? "1/1/2/1" : "1/1/1/1") << no.toStdString();
    // the server holds the sale (the hold's answer was lost) and the till
    // paid it offline: the held copy, unpaid, is never taken for the paid
    // sale; the upload takes it over as a recalled sale's payment would, once
    server.runTool("001", QStringList{
                              u"insert into LSKDZB(ID, DJBH, RQ, CKID, YWY, uFlag, F1, JE, BillType) values "
                              "(2026120905, 'PS2026120905', #2026-12-14 10:00:00#, 1, 'SYS', 0, 1, 10, '1')"_s,
                              u"insert into LSKD(ZBID, HH, HPID, CKID, SL, DJ, NSL, DJBH) values "
                              "(2026120905, 1, 1, 1, 1, 10, 1, 'PS2026120905')"_s,
                          });
    {
        TillLocalStore queue(file("held.db"), u"T1"_s);
        queue.Enqueue(saleOf(u"PS2026120905"_s, 2));
    }
    // A copy from before the upload, for a repeat with the answer lost.
    ASSERT_TRUE(QFile::copy(file("held.db"), file("held-again.db")));
    TillLocalStore held(file("held.db"), u"T1"_s);
    const TillUploadRound afterHold = TillUploader(held, cn, u"T1"_s).Run();
    EXPECT_EQ(afterHold.stored, 1);
    EXPECT_EQ(afterHold.refused, 0);
    EXPECT_EQ(rowsOf(u"PS2026120905"_s), "1/1/1/1");
    // The held header was taken over: BillType cleared and total 20 from the paid sale of quantity
    // 2.
    EXPECT_EQ(stored("select count(*) from LSKDZB where ID = 2026120905 and BillType is null and JE = 20"), "1");
    EXPECT_EQ(stored("select count(*) from LSKD where ZBID = 2026120905 and SL = 2"), "1");
    // the round again from the file before it (the answer lost): stored once
    TillLocalStore heldAgain(file("held-again.db"), u"T1"_s);
    // Replaying from the copy still counts as stored but adds no rows.
    EXPECT_EQ(TillUploader(heldAgain, cn, u"T1"_s).Run().stored, 1);
    EXPECT_EQ(rowsOf(u"PS2026120905"_s), "1/1/1/1");
    // The three sales total 10 + 20 + 30 = 60. In cents that is 6000, so no payment was written
    // twice.
    EXPECT_EQ(stored("select cast(round(sum(JE) * 100) as integer) from LSKDFK where ZBID in (2026120901, 2026120902, "
                     "2026120903)"),
              "6000");
}

TEST_P(TillStore, ATransportFailureStopsTheRoundAndTheRestGoesUpLater) {
    TillLocalStore store(file("till.db"), u"T1"_s);
    store.Enqueue(saleOf(u"PS2026120901"_s, 1));
    // The second sale is in the old batch form, to show both forms go up.
    store.Enqueue(keptByTheVersionBefore(saleOf(u"PS2026120902"_s, 1)));
    server.stop();
    // Nothing can be reached, so the round stops before any sale and refuses none.
    const TillUploadRound off = TillUploader(store, cn, u"T1"_s).Run();
    EXPECT_TRUE(off.interrupted);
    EXPECT_FALSE(off.helloSent);
    EXPECT_EQ(store.PendingCount(), 2);
    EXPECT_EQ(store.RefusedCount(), 0) << "an unreachable server refuses nothing";
    server.start();
    const TillUploadRound on = TillUploader(store, cn, u"T1"_s).Run();
    EXPECT_EQ(on.stored, 2);
    EXPECT_TRUE(on.helloSent);
    // The old-form sale also ends with one ledger row.
    EXPECT_EQ(rowsOf(u"PS2026120902"_s), "1/1/1/1");
}

TEST_P(TillStore, ARefusedSaleStaysListedWithTheReasonAndTheNextStillGoesUp) {
    TillLocalStore store(file("till.db"), u"T1"_s);
    store.Enqueue(saleOf(u"PS2026120901"_s, 1));
    OfflineSale shortPaid = saleOf(u"PS2026120902"_s, 2);
    // its payments do not add up to its total
    QJsonArray payments = shortPaid.batch[u"payments"_s].toArray();
    QJsonObject pay = payments[0].toObject();
    // 19 paid against a total of 20 (quantity 2).
    pay[u"kept"_s] = 19.0;
    pay[u"tendered"_s] = 19.0;
    payments[0] = pay;
    shortPaid.batch[u"payments"_s] = payments;
    store.Enqueue(shortPaid);
    // a goods item deleted on the server while the till sold it
    server.runAsServer("001", "insert into HP(ID, BH, PM, DW, JQJ) values (9002, '990002', '停售品', '个', 10)");
    store.Enqueue(saleOf(u"PS2026120903"_s, 1, false, 9002));
    server.runAsServer("001", "delete from HP where ID = 9002");
    store.Enqueue(saleOf(u"PS2026120904"_s, 3));

    // One round sends all four; the two refusals do not stop the two good sales.
    const TillUploadRound r = TillUploader(store, cn, u"T1"_s).Run();
    EXPECT_EQ(r.stored, 2);
    EXPECT_EQ(r.refused, 2);
    const QVector<OfflineSale> refused = store.Refused();
    ASSERT_EQ(refused.size(), 2);
    // Refused sales are listed in the order they were enqueued.
    EXPECT_EQ(refused[0].saleNo, u"PS2026120902"_s);
    EXPECT_EQ(refused[1].saleNo, u"PS2026120903"_s);
    for (const OfflineSale& s : refused) {
        EXPECT_FALSE(s.reason.isEmpty());
        // A refused sale leaves no rows on the server.
        EXPECT_EQ(rowsOf(s.saleNo), "0/0/0/0") << s.saleNo.toStdString();
    }
    EXPECT_EQ(rowsOf(u"PS2026120904"_s), "1/1/1/1");
    // Refused sales stay out of later rounds.
    EXPECT_EQ(TillUploader(store, cn, u"T1"_s).Run().refused, 0) << "a refused sale is not sent again by itself";
    EXPECT_EQ(store.RefusedCount(), 2);
    // The server's record for till T1 shows the outbox state reported by the round: 0 pending, 2
    // refused.
    EXPECT_EQ(stored("select Pending || '/' || Refused from Pos_Till where SYJ = 'T1'"), "0/2");
}

TEST_P(TillStore, ATemporaryNumberIsReplacedOnceBeforeItsUploadAlsoWhenTheUploadIsCut) {
    // No numbers are reserved, so both TakeNumber calls give temporary numbers.
    TillLocalStore store(file("till.db"), u"T7"_s);
    const QString temp = store.TakeNumber(kDay), temp2 = store.TakeNumber(kDay);
    ASSERT_TRUE(TillLocalStore::isTemporary(temp));
    const qint64 seq = store.Enqueue(saleOf(temp, 2, true));
    const qint64 seq2 = store.Enqueue(saleOf(temp2, 1));

    // the first one's number is replaced, then the server goes before its upload
    const QString real = store.ReplaceTemporaryNumber(cn, seq);
    EXPECT_FALSE(TillLocalStore::isTemporary(real));
    server.stop();
    EXPECT_TRUE(TillUploader(store, cn, u"T7"_s).Run().interrupted);
    server.start();
    // the second takes its number from a block reserved meanwhile
    ASSERT_EQ(store.ReserveNumbers(cn, kDay, 2), 2);
    // The first sale keeps its replaced number, and the uploader takes one from the new block for
    // the second, leaving 1.
    EXPECT_EQ(TillUploader(store, cn, u"T7"_s).Run().stored, 2);
    EXPECT_EQ(store.NumbersLeft(kDay), 1);

    OfflineSale sale, sale2;
    ASSERT_TRUE(store.Sale(seq, sale));
    ASSERT_TRUE(store.Sale(seq2, sale2));
    EXPECT_EQ(sale.saleNo, real) << "no second number was drawn";
    EXPECT_EQ(sale.replacedNo, temp);
    EXPECT_EQ(sale2.replacedNo, temp2) << "the uploader replaces it itself";
    EXPECT_FALSE(TillLocalStore::isTemporary(sale2.saleNo));
    EXPECT_NE(sale2.saleNo, real);
    EXPECT_EQ(rowsOf(real), "1/1/2/1");
    EXPECT_EQ(rowsOf(sale2.saleNo), "1/1/1/1");
    // No temporary number or id reached the server's headers or payments.
    EXPECT_EQ(stored("select count(*) from LSKDZB where ID > 9000000000 or DJBH like 'PS9%'"), "0");
    EXPECT_EQ(stored("select count(*) from LSKDFK where ZBID > 9000000000 or ID > 900000000000"), "0");
    const qint64 id = BillNoToNumber(real);
    // The split sale's two payments have ids id*100+1 and id*100+2 under its real number.
    EXPECT_EQ(stored("select min(ID) || '-' || max(ID) from LSKDFK where ZBID = " + std::to_string(id)),
              std::to_string(id * 100 + 1) + "-" + std::to_string(id * 100 + 2));
}

// Names each instance by its engine through engineParamName.
INSTANTIATE_TEST_SUITE_P(Engines, TillStore, bothEngines(), engineParamName);

}  // namespace
