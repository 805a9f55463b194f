// The stock bills on their real windows: each entered by goods codes, saved,
// audited to the last level and posted by its own rule; un-auditing takes
// the rows out again. The stock take's book quantity and the transfer's
// warehouses.

#include "BillRoads.h"
#include "bills/TFrmpd.h"
#include "bills/TfrmProductIn.h"
#include "bills/TfrmQtkcbd.h"
#include "bills/TfrmStockLl.h"
#include "bills/TfrmStockTl.h"
#include "bills/TfrmStockdb.h"
#include "widgets/DataControls.h"

#include <QAction>

using namespace Qt::StringLiterals;

using platform::ClientDataSet;

namespace {

// Builds the header query of a bill table that carries one warehouse. It joins each header row to
// CK through CKID, exposes the warehouse name as aCKMC and orders rows by bill number DJBH.
QString withWarehouse(const QString& table) {
    return QStringLiteral("select Z.*, C.MC as aCKMC from %1 Z, CK C, Z inner join C on Z.CKID = C.ID order by Z.DJBH")
        .arg(table);
}

// The transfer header joins CK twice: once through DCCID for the out-warehouse name (aDCCMC) and
// once through DRCID for the in-warehouse name (aDRCMC).
const QString kTransfers = QStringLiteral(
    "select Z.*, DC.MC as aDCCMC, DR.MC as aDRCMC from CKDBZB Z,CK DC,CK DR, Z inner join DC on Z.DCCID = DC.ID, Z "
    "inner join DR on Z.DRCID = DR.ID order by Z.DJBH");
// Besides the warehouse, each header is joined to its change type in QTKCBDLX. The type's RKL and
// THBZ flags are turned into the display columns aCRLX and aTH.
const QString kOtherChanges = QStringLiteral(
    "select Z.*, C.MC as aCKMC, L.MC as aQTKCBDLXMC, iif(L.RKL,'入库类(增加库存)', '出库类(减少库存)') as aCRLX, "
    "iif(L.THBZ,'需要', '不需要') as aTH from QTKCBDZB Z, CK C, QTKCBDLX L, Z inner join C on Z.CKID = C.ID, Z inner "
    "join L on Z.QTKCBDLXID = L.ID order by Z.DJBH");

// One row of the table-driven audit test. It says how to open the bill, what to type in the
// header, the line quantity, the expected number prefix and the expected ledger rows.
struct StockCase {
    const char* name;
    std::function<TfrmComDj*()> open;
    std::function<void(ClientDataSet&)> header;  // what the user enters in the header
    double quantity;                             // of the one line, goods 101001
    const char* prefix;                          // of the bill number
    QStringList ledger;                          // "%1" stands for the goods
};

}  // namespace

class StockBills : public BillRoad {
public:
    // Opens a new bill of window type W on the given header dataset and query. The kind is set
    // only when it is non-empty, so the material return and other-change cases keep whatever kind
    // the window starts with.
    template <class W>
    TfrmComDj* openKind(ClientDataSet* header, const QString& sql, const QString& kind) {
        return open<W>(header, sql, BillOpenMode::New, [kind](W* w) {
            if (!kind.isEmpty()) w->SetBillKind(kind);
        });
    }
    // Stock on hand, valued at `cost` a piece.
    void seedStock(int goods, int warehouse, double quantity, double cost = 0) {
        // The .arg calls fill placeholders in order: goods %1, quantity %2, warehouse %3, cost %4,
        // amount %5. So seedStock(cola, 1, 10, 1.5) inserts SL 10, DJ 1.5, JE 15 and CKID 1.
        server->runTool("001",
                        QStringLiteral("insert into Inv_ItemList(RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,JE,CKID) values "
                                       "(#2020-01-01#,'QC',1,'QC0001',%1,1,%2,%4,%5,%3)")
                            .arg(goods)
                            .arg(quantity)
                            .arg(warehouse)
                            .arg(cost)
                            .arg(quantity * cost));
    }
};

TEST_F(StockBills, EachBillPostsByItsRuleOnTheLastAuditAndUnAuditRestoresTheStock) {
    // With two levels, the first audit must post nothing and only the second posts (checked at the
    // two audits below).
    setAuditLevels(2);
    // Each ledger row reads kind, sign, goods, warehouse, quantity. Outgoing bills carry sign -1.
    // The adjustment keeps sign 1 and posts a negative quantity.
    const std::vector<StockCase> cases{
        {"requisition",
         [this] { return openKind<TfrmStockLl>(data->Llzb, withWarehouse(u"LLZB"_s), u"ll"_s); },
         [](ClientDataSet& h) { h.setValue(u"JSR"_s, QStringLiteral("张伟")); },
         3,
         "LL",
         {u"LL -1 %1 1 3"_s}},
        {"material return",
         [this] { return openKind<TfrmStockTl>(data->Tlzb, withWarehouse(u"TLZB"_s), u""_s); },
         [](ClientDataSet& h) { h.setValue(u"JSR"_s, QStringLiteral("张伟")); },
         2,
         "TL",
         {u"TL 1 %1 1 2"_s}},
        {"stock adjustment",
         [this] { return openKind<TFrmpd>(data->Kcpdzb, withWarehouse(u"KCPDZB"_s), u"KCTZ"_s); },
         [](ClientDataSet&) {},
         -3,
         "PD",
         {u"KCTZ 1 %1 1 -3"_s}},
        {"production receipt",
         [this] { return openKind<TfrmProductIn>(data->Cpjczb, withWarehouse(u"CPJCZB"_s), u"CJ"_s); },
         [](ClientDataSet& h) { h.setValue(u"JSR"_s, QStringLiteral("李娜")); },
         6,
         "CJ",
         {u"CJ 1 %1 1 6"_s}},
        {"transfer",
         [this] { return openKind<TfrmStockdb>(data->Ckdbzb, kTransfers, u"ckdb"_s); },
         [](ClientDataSet& h) {
             // Out of warehouse 1 into warehouse 2, which is why this case expects two ledger
             // rows, one per warehouse.
             h.setValue(u"DCCID"_s, 1);
             h.setValue(u"DRCID"_s, 2);
             h.setValue(u"JSR"_s, QStringLiteral("张伟"));
         },
         4,
         "DB",
         {u"CKDB -1 %1 1 4"_s, u"CKDB 1 %1 2 4"_s}},
        {"other change out",
         [this] { return openKind<TfrmQtkcbd>(data->Qtkcbdzb, kOtherChanges, u""_s); },
         [](ClientDataSet& h) { h.setValue(u"QTKCBDLXID"_s, 2); },
         5,
         "QB",
         {u"QB -1 %1 1 5"_s}},
        {"other change in",
         [this] { return openKind<TfrmQtkcbd>(data->Qtkcbdzb, kOtherChanges, u""_s); },
         [](ClientDataSet& h) { h.setValue(u"QTKCBDLXID"_s, 1); },
         7,
         "QB",
         {u"QB 1 %1 1 7"_s}},
    };
    // Looked up once; every case enters the same goods code and expects this id on its line.
    const int goods = goodsId(u"101001"_s);
    for (const StockCase& c : cases) {
        // Tags any failure inside the loop with the case name, since all cases share the same
        // assertions.
        SCOPED_TRACE(c.name);
        TfrmComDj* w = c.open();
        ClientDataSet* h = w->FZbDataSet;
        c.header(*h);
        enterLine(w, QStringLiteral("101001"), c.quantity);
        // Entering the goods code must resolve the line's HPID and fill a positive price DJ.
        EXPECT_EQ(w->FMxDataSet->value(u"HPID"_s).toInt(), goods);
        EXPECT_GT(w->FMxDataSet->value(u"DJ"_s).toDouble(), 0);
        w->aSave->trigger();
        // A message here means the save was refused. The remaining steps need a saved bill number,
        // so this stops the test instead of continuing.
        ASSERT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(u',').toStdString();
        const QString no = h->value(u"DJBH"_s).toString();
        EXPECT_TRUE(no.startsWith(QLatin1String(c.prefix))) << no.toStdString();

        // Stock is read relative to what earlier cases left, in both warehouses, because cases run
        // in sequence on the same data.
        const double before1 = stock(goods, 1), before2 = stock(goods, 2);
        dialogs->queueAnswer(platform::Yes);
        w->aAudit->trigger();
        // After the first of two audit levels, nothing may be posted yet.
        EXPECT_EQ(ledgerRows(no), 0);
        dialogs->queueAnswer(platform::Yes);
        w->aAudit->trigger();
        QStringList expected;
        // Fills %1 in each expected row with the goods id.
        for (const QString& row : c.ledger) expected << row.arg(goods);
        EXPECT_EQ(ledger(no), expected);
        double moved1 = 0, moved2 = 0;
        // Sums sign times quantity per warehouse. The transfer gives moved1 = -1*4 = -4 and moved2
        // = 1*4 = 4. The adjustment gives moved1 = 1*-3 = -3.
        for (const QString& row : expected) {
            const QStringList p = row.split(u' ');
            (p[3] == u"1"_s ? moved1 : moved2) += p[1].toDouble() * p[4].toDouble();
        }
        EXPECT_DOUBLE_EQ(stock(goods, 1), before1 + moved1);
        EXPECT_DOUBLE_EQ(stock(goods, 2), before2 + moved2);

        // Un-auditing must remove the posted rows and bring both warehouses back to their values
        // from before the audit.
        unAudit(w);
        EXPECT_EQ(ledgerRows(no), 0);
        EXPECT_DOUBLE_EQ(stock(goods, 1), before1);
        EXPECT_DOUBLE_EQ(stock(goods, 2), before2);
        // Clears recorded messages so the next case's save check starts empty.
        dialogs->clear();
        w->close();
    }
}

// Counted 8 of a book 10 posts -2; a line counted at its book quantity posts
// nothing. The book quantity follows the header's warehouse.
TEST_F(StockBills, StockTakePostsOnlyDifferencesAgainstTheBookOfItsWarehouse) {
    // Warehouse 1 holds 10 of cola and 4 of sprite, and warehouse 2 holds 25 of cola. This lets a
    // warehouse switch change the book quantity.
    const int cola = goodsId(u"101001"_s), sprite = goodsId(u"101002"_s);
    seedStock(cola, 1, 10);
    seedStock(sprite, 1, 4);
    seedStock(cola, 2, 25);
    auto* w = openKind<TFrmpd>(data->Kcpdzb, withWarehouse(u"KCPDZB"_s), u"KCPD"_s);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("盘点单"));
    // F1 is the book-quantity column. It is visible on a stock take and hidden on an adjustment
    // (see the adjustment test).
    const int book = w->DBGrid1->findColumn(u"F1"_s);
    EXPECT_TRUE(w->DBGrid1->column(book).visible);
    EXPECT_EQ(w->DBGrid1->column(w->DBGrid1->findColumn(u"SL"_s)).title, QStringLiteral("盘点数量"));
    ClientDataSet* d = data->Kcpd;
    enterLine(w, QStringLiteral("101001"), 8);
    EXPECT_DOUBLE_EQ(d->value(u"F1"_s).toDouble(), 10);
    // Counted at exactly its book of 4, so this line must post nothing.
    enterLine(w, QStringLiteral("101002"), 4);

    // another warehouse: every line's book quantity is read again
    auto* ck = qobject_cast<platform::DBLookupComboBox*>(static_cast<TFrmpd*>(w)->lcCk);
    const int second = ck->findText(QStringLiteral("门店仓"));
    ASSERT_GE(second, 0);
    ck->setCurrentIndex(second);
    // The signal is emitted as a user's choice would emit it, so the window re-reads each line's
    // book for the new warehouse.
    emit ck->activated(second);
    ASSERT_EQ(data->Kcpdzb->value(u"CKID"_s).toInt(), 2);
    d->first();
    // Cola has 25 in warehouse 2, and sprite has no stock there, so its book reads 0.
    EXPECT_DOUBLE_EQ(d->value(u"F1"_s).toDouble(), 25);
    d->next();
    EXPECT_DOUBLE_EQ(d->value(u"F1"_s).toDouble(), 0);
    // and back
    const int first = ck->findText(QStringLiteral("总仓"));
    ck->setCurrentIndex(first);
    emit ck->activated(first);
    d->first();
    // Back in warehouse 1, cola's book returns to 10.
    EXPECT_DOUBLE_EQ(d->value(u"F1"_s).toDouble(), 10);

    w->aSave->trigger();
    ASSERT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(u',').toStdString();
    const QString no = data->Kcpdzb->value(u"DJBH"_s).toString();
    // the kind in its own column, the signed-in user as operator; the audit reads the kind there
    EXPECT_EQ(scalar(u"select BillType from KCPDZB where DJBH = '%1'"_s.arg(no)).toString(), u"KCPD"_s);
    EXPECT_EQ(scalar(u"select CZY from KCPDZB where DJBH = '%1'"_s.arg(no)).toString(), LoginUserName);
    auditFully(w);
    // Only cola moves: 8 counted against a book of 10 gives -2 in warehouse 1. Sprite's zero
    // difference posts no row.
    EXPECT_EQ(ledger(no), QStringList{QStringLiteral("KCPD 1 %1 1 -2").arg(cola)});
    EXPECT_DOUBLE_EQ(stock(cola, 1), 8);
    EXPECT_DOUBLE_EQ(stock(sprite, 1), 4);
}

// 载入库存 puts every goods item with stock in the warehouse, not counted yet,
// on a line with its book quantity and an empty count; a count left empty is
// refused at saving (it would post the whole book as a shortage), and what is
// counted posts its difference.
TEST_F(StockBills, LoadStockBringsTheWarehousesGoodsWithTheirBookAndAnEmptyCount) {
    // The third goods item is stocked only in warehouse 2, so loading for warehouse 1 must skip
    // it.
    const int cola = goodsId(u"101001"_s), sprite = goodsId(u"101002"_s);
    seedStock(cola, 1, 10);
    seedStock(sprite, 1, 4);
    seedStock(goodsId(u"101003"_s), 2, 7);  // another warehouse's
    auto* w = openKind<TFrmpd>(data->Kcpdzb, withWarehouse(u"KCPDZB"_s), u"KCPD"_s);
    auto* take = static_cast<TFrmpd*>(w);
    ClientDataSet* d = data->Kcpd;
    enterLine(w, QStringLiteral("101001"), 8);
    // After F8 there are two lines: cola, already counted, is not added again, and sprite is added
    // while 101003 stays out.
    QTest::keyClick(w->DBGrid1, Qt::Key_F8);
    ASSERT_EQ(d->recordCount(), 2) << dialogs->messageTexts().join(u',').toStdString();
    d->last();
    EXPECT_EQ(d->value(u"aBH"_s).toString(), u"101002"_s);
    EXPECT_DOUBLE_EQ(d->value(u"F1"_s).toDouble(), 4);
    // A loaded line's count is left null rather than zero.
    EXPECT_TRUE(d->fieldByName(u"SL"_s)->isNull());
    take->aLoadStock->trigger();  // nothing new: counted goods are not loaded twice
    EXPECT_EQ(d->recordCount(), 2);
    EXPECT_EQ(dialogs->messageTexts(), QStringList{QStringLiteral("没有需要载入的库存货品。")});
    dialogs->clear();

    w->aSave->trigger();
    EXPECT_EQ(dialogs->messageTexts().value(0), QStringLiteral("第2行（101002）未录入盘点数量！"));
    EXPECT_EQ(count(u"select count(*) from KCPD"_s), 0);
    dialogs->clear();
    d->last();
    d->edit();
    // A count of 3 against a book of 4 posts -1.
    d->setValue(u"SL"_s, 3);
    d->post();
    w->aSave->trigger();
    ASSERT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(u',').toStdString();
    const QString no = data->Kcpdzb->value(u"DJBH"_s).toString();
    auditFully(w);
    EXPECT_EQ(ledger(no),
              (QStringList{QStringLiteral("KCPD 1 %1 1 -2").arg(cola), QStringLiteral("KCPD 1 %1 1 -1").arg(sprite)}));
}

// 5 + 3 counted against a book of 10 is a shortage of 2, never -12: one goods
// item is counted on one line. The ledger's amount is that of the difference.
TEST_F(StockBills, StockTakeCountsAGoodsItemOnceAndPostsTheAmountOfTheDifference) {
    const int cola = goodsId(u"101001"_s);
    // Stock valued at 1.5 a piece, so the posted amount can be told apart from the line's price.
    seedStock(cola, 1, 10, 1.5);
    auto* w = openKind<TFrmpd>(data->Kcpdzb, withWarehouse(u"KCPDZB"_s), u"KCPD"_s);
    ClientDataSet* d = data->Kcpd;
    enterLine(w, QStringLiteral("101001"), 5);
    // The same goods on a second line must refuse the save, with nothing stored in either the
    // lines or the header table.
    enterLine(w, QStringLiteral("101001"), 3);
    w->aSave->trigger();
    ASSERT_EQ(dialogs->messageTexts().size(), 1);
    EXPECT_TRUE(dialogs->messageTexts().first().startsWith(QStringLiteral("第2行与第1行是同一货品")))
        << dialogs->messageTexts().first().toStdString();
    EXPECT_EQ(count(u"select count(*) from KCPD"_s), 0);
    EXPECT_EQ(count(u"select count(*) from KCPDZB"_s), 0);

    // merged onto one line, it saves and posts the difference
    d->last();
    // Drops the duplicate line and puts the full count of 8 and a price of 2.5 on the first line.
    d->deleteRecord();
    d->first();
    d->edit();
    d->setValue(u"SL"_s, 8);
    d->setValue(u"DJ"_s, 2.5);
    d->post();
    dialogs->clear();
    w->aSave->trigger();
    ASSERT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(u',').toStdString();
    const QString no = data->Kcpdzb->value(u"DJBH"_s).toString();
    auditFully(w);
    EXPECT_EQ(ledger(no), QStringList{QStringLiteral("KCPD 1 %1 1 -2").arg(cola)});
    // a shortage leaves at the stock's cost (1.50), not at the line's price (2.50)
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select JE from Inv_ItemList where DJBH = '%1'").arg(no)).toDouble(), -3);
    EXPECT_DOUBLE_EQ(stock(cola, 1), 8);
}

TEST_F(StockBills, AdjustmentShowsItsCaptionWithoutBookColumn) {
    // The same window with the KCTZ kind shows the adjustment caption.
    auto* w = openKind<TFrmpd>(data->Kcpdzb, withWarehouse(u"KCPDZB"_s), u"KCTZ"_s);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("库存调整单"));
    EXPECT_FALSE(w->DBGrid1->column(w->DBGrid1->findColumn(u"F1"_s)).visible);
    // The kind and the operator are already in the header on opening, before any save.
    EXPECT_EQ(data->Kcpdzb->value(u"BillType"_s).toString(), QStringLiteral("KCTZ"));
    EXPECT_EQ(data->Kcpdzb->value(u"CZY"_s).toString(), LoginUserName);
}

TEST_F(StockBills, TransferWithinOneWarehouseIsRefused) {
    auto* w = openKind<TfrmStockdb>(data->Ckdbzb, kTransfers, u"ckdb"_s);
    ClientDataSet* h = data->Ckdbzb;
    // Opening with kind "ckdb" presets DBTYPE in the header.
    EXPECT_EQ(h->value(u"DBTYPE"_s).toString(), QStringLiteral("CKDB"));
    h->setValue(u"DCCID"_s, 2);
    h->setValue(u"DRCID"_s, 2);
    h->setValue(u"JSR"_s, QStringLiteral("张伟"));
    enterLine(w, QStringLiteral("101001"), 1);
    w->aSave->trigger();
    // Both warehouses are 2, so the save is refused. Both the message and the prompt caption are
    // checked, and nothing reaches either table.
    EXPECT_EQ(dialogs->messageTexts(), QStringList{QStringLiteral("'调出仓'与'调入仓'不能相同, 请重新录入!")});
    EXPECT_EQ(dialogs->prompts().last().message.caption, QStringLiteral("录入错误"));
    EXPECT_EQ(count(u"select count(*) from CKDBZB"_s), 0);
    EXPECT_EQ(count(u"select count(*) from CKDB"_s), 0);
    // put right, it saves
    h->setValue(u"DRCID"_s, 1);
    dialogs->clear();
    w->aSave->trigger();
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(u',').toStdString();
    EXPECT_EQ(count(u"select count(*) from CKDBZB"_s), 1);
}

// Changing a line's quantity moves the header total by the difference, a
// cancelled edit takes it back; a typed employee code becomes the name.
TEST_F(StockBills, RunningTotalAndEmployeeCodeOfTheMaterialReturn) {
    auto* w = openKind<TfrmStockTl>(data->Tlzb, withWarehouse(u"TLZB"_s), u""_s);
    ClientDataSet* h = data->Tlzb;
    ClientDataSet* d = data->Tl;
    // A typed employee code is replaced by that employee's name in JSR.
    h->setValue(u"JSR"_s, QStringLiteral("001"));
    EXPECT_EQ(h->value(u"JSR"_s).toString(), QStringLiteral("张伟"));

    enterLine(w, QStringLiteral("101001"), 1);
    d->edit();
    d->setValue(u"DJ"_s, 2.5);
    d->post();
    // Header total JE is 1 × 2.5.
    EXPECT_DOUBLE_EQ(h->value(u"JE"_s).toDouble(), 2.5);
    d->edit();
    d->setValue(u"SL"_s, 5);
    // The total follows the edit before posting: 5 × 2.5 = 12.5.
    EXPECT_DOUBLE_EQ(h->value(u"JE"_s).toDouble(), 12.5);
    d->cancel();
    // Cancelling the edit takes the total back to the posted 1 × 2.5.
    EXPECT_DOUBLE_EQ(h->value(u"JE"_s).toDouble(), 2.5);
    dialogs->queueAnswer(platform::Yes);
    // The queued Yes confirms the deletion. With the only line gone, the total drops to 0.
    w->aDelete->trigger();
    EXPECT_DOUBLE_EQ(h->value(u"JE"_s).toDouble(), 0);
}
