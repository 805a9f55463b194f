// Copying lines of audited source bills into a bill: what is offered, ticking,
// the copy with its source marks, and the save's check that copied quantities
// stay within their source lines.

#include "../bills/TestBill.h"
#include "ListFixture.h"

#include "bills/BillRefusal.h"
#include "bills/LineReferences.h"
#include "bills/TRef_CG_cgddFrm.h"
#include "bills/TRef_PublicFrm.h"
#include "widgets/DataGrid.h"
#include "widgets/ModalWindowHook.h"

#include <QAction>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

using platform::ClientDataSet;

namespace {

// One source line as the window lists it.
struct Offered {
    // The source bill number shown on the offered line.
    QString bill;
    int line;
    // Compared exactly as a double, so the expected values must be whole numbers such as 6 or 0.
    double haveRef;  // already copied (0 when none)
    bool ticked;
    bool operator==(const Offered& o) const {
        return bill == o.bill && line == o.line && haveRef == o.haveRef && ticked == o.ticked;
    }
};

// Lets gtest print a mismatch as, for example, "CD2025030001/1 ref 6 ticked".
void PrintTo(const Offered& o, std::ostream* os) {
    *os << o.bill.toStdString() << '/' << o.line << " ref " << o.haveRef << (o.ticked ? " ticked" : "");
}

// Walks cdsDetail from first to eof and returns to the saved bookmark, so the window's current row
// is unchanged. An inactive or empty set gives an empty vector. A line counts as ticked when its
// flag column holds "√".
std::vector<Offered> offered(TReferBaseFrm* w) {
    std::vector<Offered> out;
    ClientDataSet* d = w->cdsDetail;
    if (!d->isActive() || d->isEmpty()) return out;
    const auto keep = d->bookmark();
    for (d->first(); !d->eof(); d->next())
        out.push_back({d->value(QStringLiteral("DJBH")).toString(), d->value(QStringLiteral("HH")).toInt(),
                       d->value(QStringLiteral("HaverefSL")).toDouble(),
                       d->value(QStringLiteral("flag")).toString() == QStringLiteral("√")});
    d->gotoBookmark(keep);
    return out;
}

class References : public ListFixture {
protected:
    // Two audited orders of vendors 1 and 2, a draft order, and a receipt that
    // already took 6 of the first order's first line.
    void orders() {
        // Order CD2025030001 of vendor 1 has two lines: goods 1, 10 at 1.5, and goods 7, 5 at 4.2.
        exec(
            QStringLiteral("insert into CGDDZB(ID,DJBH,RQ,GYSID,JE,YWY,uFlag) values "
                           "(2025030001,'CD2025030001',#2025-03-13#,1,36,'张伟',1)"));
        exec(
            QStringLiteral("insert into CGDD(ZBID,HH,RQ,HPID,SL,DJ,NSL,DJBH) values "
                           "(2025030001,1,#2025-03-13#,1,10,1.5,0,'CD2025030001')"));
        exec(
            QStringLiteral("insert into CGDD(ZBID,HH,RQ,HPID,SL,DJ,NSL,DJBH) values "
                           "(2025030001,2,#2025-03-13#,7,5,4.2,0,'CD2025030001')"));
        // Order CD2025030002 belongs to vendor 2, so a search for vendor 1 drops it.
        exec(
            QStringLiteral("insert into CGDDZB(ID,DJBH,RQ,GYSID,JE,YWY,uFlag) values "
                           "(2025030002,'CD2025030002',#2025-03-14#,2,9,'李娜',1)"));
        exec(
            QStringLiteral("insert into CGDD(ZBID,HH,RQ,HPID,SL,DJ,NSL,DJBH) values "
                           "(2025030002,1,#2025-03-14#,2,3,3,0,'CD2025030002')"));
        // This order has uFlag 0, so it is the draft.
        exec(
            QStringLiteral("insert into CGDDZB(ID,DJBH,RQ,GYSID,JE,YWY,uFlag) values "
                           "(2025030003,'CD2025030003',#2025-03-14#,1,3,'张伟',0)"));
        exec(
            QStringLiteral("insert into CGDD(ZBID,HH,RQ,HPID,SL,DJ,NSL,DJBH) values "
                           "(2025030003,1,#2025-03-14#,2,1,3,0,'CD2025030003')"));
        bill(u"CGSHZB"_s, u"CGSH"_s, u"CS2025030009"_s, u"2025-03-13"_s, 1);
        exec(QStringLiteral("update CGSH set SL = 6, SRCNO = 'CD2025030001', SRCSEQ = 1 where ZBID = 2025030009"));
    }

    // The order reference window on its own, searched once.
    std::unique_ptr<TRef_CG_cgddFrm> orderWindow(ClientDataSet* target = nullptr) {
        auto w = std::make_unique<TRef_CG_cgddFrm>();
        // The source header table, the source line table and the destination line table all come
        // from the purchase receipt's reference entry. A null target gives the window nothing to
        // copy into.
        const LineReference r = LineReferenceOf(QStringLiteral("CGSHZB"));
        w->SetSrcZbTable(r.srcZbTable);
        w->FSrcMxTable = r.srcMxTable;
        w->FDestMxTable = r.destMxTable;
        w->FTargetDataSet = target;
        w->show();
        return w;
    }
};

}  // namespace

TEST_F(References, ReceiptCopiesWhatRemainsOfFullyAuditedOrders) {
    orders();
    data->Cgshzb->close();
    // A query for ID -1 opens the header set empty, so the new bill starts with no rows.
    data->Cgshzb->setCommandText(QStringLiteral("select * from CGSHZB where ID = -1"));
    data->Cgshzb->open();
    auto* bill = new TestBill;
    bill->BillDateText = QStringLiteral("2025-03-14");
    bill->FOpenMode = BillOpenMode::New;
    bill->show();

    QString caption;
    std::vector<Offered> all, vendor, ticked, unticked;
    platform::ModalWindowHook hook;
    // The hook runs this callback while the reference window is modal. The callback ends by
    // clicking OK, which closes the window and copies the ticked lines.
    hook.on(QStringLiteral("TRef_CG_cgddFrm"), [&](QWidget* window) {
        auto* w = static_cast<TRef_CG_cgddFrm*>(window);
        caption = w->windowTitle();
        all = offered(w);
        // Restricting to vendor 1 and searching again leaves only order 1's two lines.
        w->SetPartner(1, QStringLiteral("华联食品批发"));
        w->btnFind->click();
        vendor = offered(w);
        // Two Space presses leave every line unticked as before. The third leaves both lines
        // ticked, as the checks below show.
        QTest::keyClick(w->DBGrid1, Qt::Key_Space);
        QTest::keyClick(w->DBGrid1, Qt::Key_Space);
        unticked = offered(w);
        QTest::keyClick(w->DBGrid1, Qt::Key_Space);
        ticked = offered(w);
        // a line offers what remains of it: the first one the 4 not yet received
        ASSERT_TRUE(w->cdsDetail->locate(QStringLiteral("HH"), {1}));
        EXPECT_EQ(w->cdsDetail->value(QStringLiteral("SL")).toDouble(), 4);
        w->btnOk->click();
    });
    // The action opens the reference window, and the hook must have run exactly once.
    bill->aRefer->trigger();
    ASSERT_EQ(hook.fired(), 1);

    EXPECT_EQ(caption, QStringLiteral("引用采购订单"));
    // the draft order is not offered; the partly received line shows what was taken
    EXPECT_EQ(all, (std::vector<Offered>{{u"CD2025030001"_s, 1, 6, false},
                                         {u"CD2025030001"_s, 2, 0, false},
                                         {u"CD2025030002"_s, 1, 0, false}}));
    EXPECT_EQ(vendor, (std::vector<Offered>{{u"CD2025030001"_s, 1, 6, false}, {u"CD2025030001"_s, 2, 0, false}}));
    EXPECT_EQ(unticked, vendor);
    EXPECT_EQ(ticked, (std::vector<Offered>{{u"CD2025030001"_s, 1, 6, true}, {u"CD2025030001"_s, 2, 0, true}}));

    ClientDataSet* lines = data->Cgsh;
    ASSERT_EQ(lines->recordCount(), 2);
    lines->first();
    // The copy carries the goods code, the remaining 4, the order's price, and the source number
    // and line.
    EXPECT_EQ(lines->value(QStringLiteral("aBH")).toString(), QStringLiteral("101001"));
    EXPECT_EQ(lines->value(QStringLiteral("SL")).toDouble(), 4);
    EXPECT_EQ(lines->value(QStringLiteral("DJ")).toDouble(), 1.5);
    EXPECT_EQ(lines->value(QStringLiteral("SRCNO")).toString(), QStringLiteral("CD2025030001"));
    EXPECT_EQ(lines->value(QStringLiteral("SRCSEQ")).toInt(), 1);
    lines->next();
    EXPECT_EQ(lines->value(QStringLiteral("HPID")).toInt(), 7);
    EXPECT_EQ(lines->value(QStringLiteral("SL")).toDouble(), 5);
    EXPECT_EQ(lines->value(QStringLiteral("SRCSEQ")).toInt(), 2);

    data->Cgshzb->setValue(QStringLiteral("YWY"), QStringLiteral("张伟"));
    bill->aSave->trigger();
    // Three lines now name the order: the earlier receipt's line plus the two just copied.
    EXPECT_EQ(count(u"select count(*) from CGSH where SRCNO = 'CD2025030001'"_s), 3);

    // lines taken in full are no longer offered
    auto again = orderWindow();
    EXPECT_EQ(offered(again.get()), (std::vector<Offered>{{u"CD2025030002"_s, 1, 0, false}}));
    delete bill;
}

TEST_F(References, OnlyBillsThroughEveryAuditLevelAreSources) {
    orders();
    // With two audit levels required, both orders at uFlag 1 fall short, so nothing is offered.
    FunctionRight()->AuditNum = 2;
    auto w = orderWindow();
    EXPECT_TRUE(offered(w.get()).empty());
    // With no source bill found, the ID list holds "0000", so no source lines are loaded either.
    EXPECT_EQ(w->FIDList, QStringLiteral("0000"));  // no source bill: no line either
    // Raising order 2 to uFlag 2 makes it the only bill that has passed every level.
    exec(QStringLiteral("update CGDDZB set uFlag = 2 where ID = 2025030002"));
    w->btnFind->click();
    EXPECT_EQ(offered(w.get()), (std::vector<Offered>{{u"CD2025030002"_s, 1, 0, false}}));

    // the other configurations name their source in the caption
    TRef_PublicFrm returns;
    returns.SetSrcZbTable(LineReferenceOf(QStringLiteral("CGTHZB")).srcZbTable);
    EXPECT_EQ(returns.windowTitle(), QStringLiteral("引用采购入库单"));
    returns.SetSrcZbTable(LineReferenceOf(QStringLiteral("TLZB")).srcZbTable);
    EXPECT_EQ(returns.windowTitle(), QStringLiteral("引用领料单"));
    // Transfers have no reference window at all.
    EXPECT_EQ(LineReferenceOf(QStringLiteral("CKDBZB")).window, shopdesk::ReferWindow::None);
}

TEST_F(References, TwoClerksCannotTogetherCopyMoreThanTheSourceLine) {
    orders();
    // both saw the 5 of the order's second line as open
    auto receipt = [&](platform::ServerConnection& cn, ClientDataSet& h, ClientDataSet& d) {
        h.setConnection(&cn);
        h.setProviderName(QStringLiteral("pCgshzb"));
        h.setCommandText(QStringLiteral("select * from CGSHZB where ID = -1"));
        h.open();
        d.setConnection(&cn);
        d.setProviderName(QStringLiteral("pCgsh"));
        d.setCommandText(purchaseLinesSql(-1));
        d.open();
        h.append();
        h.setValue(QStringLiteral("DJBH"),
                   MakeBillNoOn(cn, QStringLiteral("CS"), QStringLiteral("2025-03-14"), QStringLiteral("CGSH")));
        h.setValue(QStringLiteral("RQ"), QDate(2025, 3, 14));
        h.setValue(QStringLiteral("CKID"), 1);
        h.setValue(QStringLiteral("GYSID"), 1);
        h.setValue(QStringLiteral("uFlag"), 0);
        h.post();
        addLine(d, {7, QStringLiteral("101007"), 5, 4.2});
        d.edit();
        d.setValue(QStringLiteral("SRCNO"), QStringLiteral("CD2025030001"));
        d.setValue(QStringLiteral("SRCSEQ"), 2);
        d.post();
        return purchaseTables(&h, &d);
    };
    // A separate connection, so both receipts are built before either one is saved, just as two
    // clerks would work.
    auto other = secondClient();
    ClientDataSet h1, d1, h2, d2;
    BillTables first = receipt(*data->cn, h1, d1);
    BillTables second = receipt(*other, h2, d2);

    // The first save takes all 5. The second must then be refused with a message naming the source
    // bill and its line.
    ASSERT_NO_THROW(BillStore(first).save());
    try {
        BillStore(second).save();
        FAIL() << "the second copy of the same line was stored";
    } catch (const BillRefusal& r) {
        EXPECT_EQ(r.message(), QStringLiteral("引用数量超过了源单据 CD2025030001 第2行的数量，不能保存！"));
    }
    // The refused save stored neither its line nor its header.
    EXPECT_EQ(count(u"select sum(SL) from CGSH where SRCNO = 'CD2025030001' and SRCSEQ = 2"_s), 5);
    EXPECT_EQ(
        count(u"select count(*) from CGSHZB where DJBH = '"_s + h2.value(QStringLiteral("DJBH")).toString() + u"'"_s),
        0);

    // a smaller quantity that still fits is stored
    d2.edit();
    d2.setValue(QStringLiteral("SRCSEQ"), 1);
    d2.setValue(QStringLiteral("SL"), 4);
    d2.post();
    EXPECT_NO_THROW(BillStore(second).save());
}

// Copies stay within their source line whatever changes: a negative copy
// makes no room for others, every line of a copying bill is checked again on
// each save, and an order that others copy from stays audited.
TEST_F(References, CopiesStayWithinTheirSourceLineWhateverChanges) {
    orders();  // the first order's second line: 5, none taken yet
    auto receipt = [&](platform::ServerConnection& cn, ClientDataSet& h, ClientDataSet& d, double sl) {
        h.setConnection(&cn);
        h.setProviderName(QStringLiteral("pCgshzb"));
        h.setCommandText(QStringLiteral("select * from CGSHZB where ID = -1"));
        h.open();
        d.setConnection(&cn);
        d.setProviderName(QStringLiteral("pCgsh"));
        d.setCommandText(purchaseLinesSql(-1));
        d.open();
        h.append();
        h.setValue(QStringLiteral("DJBH"),
                   MakeBillNoOn(cn, QStringLiteral("CS"), QStringLiteral("2025-03-14"), QStringLiteral("CGSH")));
        h.setValue(QStringLiteral("RQ"), QDate(2025, 3, 14));
        h.setValue(QStringLiteral("CKID"), 1);
        h.setValue(QStringLiteral("GYSID"), 1);
        h.setValue(QStringLiteral("uFlag"), 0);
        h.post();
        addLine(d, {7, QStringLiteral("101007"), sl, 4.2});
        d.edit();
        d.setValue(QStringLiteral("SRCNO"), QStringLiteral("CD2025030001"));
        d.setValue(QStringLiteral("SRCSEQ"), 2);
        d.post();
        return purchaseTables(&h, &d);
    };
    const QString over = QStringLiteral("引用数量超过了源单据 CD2025030001 第2行的数量，不能保存！");
    // Returns the refusal's message, or an empty string when the save goes through. Any other
    // exception passes straight through.
    auto refusal = [](const BillTables& t) {
        try {
            BillStore(t).save();
        } catch (const BillRefusal& r) {
            return r.message();
        }
        return QString();
    };
    auto other = secondClient();
    ClientDataSet h1, d1, h2, d2;
    // The first receipt takes back 5 and is stored.
    ASSERT_EQ(refusal(receipt(*data->cn, h1, d1, -5)), QString());
    BillTables second = receipt(*other, h2, d2, 10);
    EXPECT_EQ(refusal(second), over);  // the -5 taken back gives nobody 10

    d2.edit();
    // 5 fits the line's 5 exactly.
    d2.setValue(QStringLiteral("SL"), 5);
    d2.post();
    ASSERT_EQ(refusal(second), QString());
    // one more taken behind the bills' backs: the next save of either is checked with all its lines
    exec(
        QStringLiteral("insert into CGSH(ZBID,HH,HPID,SL,DJBH,SRCNO,SRCSEQ) values "
                       "(2025039999,1,7,1,'CS2025039999','CD2025030001',2)"));
    h2.edit();
    h2.setValue(QStringLiteral("YWY"), QStringLiteral("李娜"));
    h2.post();
    EXPECT_EQ(refusal(second), over);

    // the order whose lines were copied is not un-audited
    ClientDataSet order;
    order.setConnection(data->cn.get());
    // The order header is opened through pTmp with CGDDZB as its update table, so BillStore can
    // act on it.
    order.setProviderName(QStringLiteral("pTmp"));
    order.setUpdateTable(QStringLiteral("CGDDZB"));
    order.setCommandText(QStringLiteral("select * from CGDDZB where ID = 2025030001"));
    order.open();
    // Un-auditing is refused, and the order's uFlag stays at 1.
    EXPECT_THROW(BillStore(BillTablesOf(shopdesk::billKind("CGDD"), &order)).unAudit(), BillRefusal);
    EXPECT_EQ(count(u"select uFlag from CGDDZB where ID = 2025030001"_s), 1);
}
