// The purchase and sales bills on their real windows: entered by codes and
// pickers, saved, audited to the last level and posted to the ledger,
// un-audited; tax rates by invoice type; settlement fields.

#include "BillRoads.h"
#include "bills/OpenBillByType.h"
#include "bills/TReferBaseFrm.h"
#include "bills/TfrmPurIn.h"
#include "bills/TfrmPurInWork.h"
#include "bills/TfrmPurOut.h"
#include "bills/TfrmSalIn.h"
#include "bills/TfrmSalOunt.h"
#include "registers/TfrmSelectItem.h"
#include "widgets/DataControls.h"
#include "widgets/LayoutTabOrder.h"

#include <QInputMethodEvent>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

#include <cmath>

using namespace Qt::StringLiterals;

using platform::ClientDataSet;

namespace {

const QString kPurchaseList = QStringLiteral(
    "select Z.*,   switch(FPLX=1,'收据', FPLX=2,'普通发票', FPLX=3,'增值税发票') as aFPLX, K.BH as aGYSBH, K.MC as "
    "aGYSMC, C.MC as aCKMC, S.MC as aSFKFSMC, H.MC as aZHMC from CGSHZB Z,GYS K,CK C, SFKFS S, ZH H, Z inner join K "
    "on Z.GYSID = K.ID, Z inner join C on Z.CKID = C.ID, Z left join S on Z.SFKFSID = S.ID, Z left join H on "
    "Z.ZHID = H.ID  order by Z.DJBH");
const QString kPurchaseReturns = QStringLiteral(
    "select Z.*, K.BH as aGYSBH, K.MC as aGYSMC, C.MC as aCKMC from CGTHZB Z, GYS K, CK C, Z inner join K on "
    "Z.GYSID = K.ID, Z inner join C on Z.CKID = C.ID order by Z.DJBH");
const QString kSales = QStringLiteral(
    "select Z.*, switch(FPLX=1,'收据', FPLX=2,'普通发票',FPLX=3,'增值税发票') as aFPLX, K.BH as aKHBH, K.MC as "
    "aKHMC, C.MC as aCKMC, H.MC as aZHMC from XSKDZB Z,KH K,CK C, ZH H, Z inner join K on Z.KHID = K.ID, Z inner "
    "join C on Z.CKID = C.ID, Z left join H on Z.ZHID = H.ID order by Z.DJBH");
const QString kSalesReturns = QStringLiteral(
    "select Z.*, K.BH as aKHBH, K.MC as aKHMC, C.MC as aCKMC from XSTHZB Z, KH K, CK C, Z inner join K on Z.KHID = "
    "K.ID, Z inner join C on Z.CKID = C.ID order by Z.DJBH");

// Text typed into a header box (as an input method commits it) and the box left.
void typeInto(platform::DBEdit* box, const QString& text) {
    box->selectAll();
    QInputMethodEvent input;
    input.setCommitString(text);
    QApplication::sendEvent(box, &input);
    ASSERT_TRUE(box->commit());
}

void chooseInvoice(TfrmTradeBill* w, const QString& type) {
    const int i = w->cbFplx->findText(type);
    ASSERT_GE(i, 0);
    w->cbFplx->setCurrentIndex(i);
    emit w->cbFplx->activated(i);
}

}  // namespace

class TradeBills : public BillRoad {};

// The purchase receipt from an empty list to the ledger and back.
TEST_F(TradeBills, PurchaseReceiptIsEnteredSavedAuditedToTheLastLevelAndUnAudited) {
    setAuditLevels(2);
    auto* w = open<TfrmPurIn>(data->Cgshzb, kPurchaseList, BillOpenMode::New);
    ClientDataSet* h = data->Cgshzb;
    ClientDataSet* d = data->Cgsh;
    EXPECT_EQ(w->windowTitle(), QStringLiteral("采购入库单"));
    EXPECT_TRUE(h->value(u"DJBH"_s).toString().startsWith(u"CS"_s));
    EXPECT_EQ(h->value(u"CZY"_s).toString(), LoginUserName);
    EXPECT_EQ(h->value(u"CKID"_s).toInt(), 1);
    EXPECT_EQ(w->cbFplx->currentText(), QStringLiteral("收据"));

    // vendor and salesman through their registers
    pickFrom(u"TfrmVendCust"_s, u"BH"_s, u"G001"_s);
    w->cbPartner->button()->trigger();
    pickFrom(u"TfrmEemployee"_s, u"BH"_s, u"001"_s);
    w->cbYwy->setFocus();
    QTest::keyClick(w->cbYwy, Qt::Key_F4);  // the picker by keyboard
    EXPECT_EQ(hook->fired(), 2);
    EXPECT_EQ(h->value(u"GYSID"_s).toInt(), 1);
    EXPECT_EQ(w->cbPartner->text(), QStringLiteral("华联食品批发"));
    EXPECT_EQ(h->value(u"YWY"_s).toString(), QStringLiteral("张伟"));

    // a typed code completes the line with the purchase price
    typeCode(w, u"101001"_s);
    EXPECT_EQ(d->value(u"HPID"_s).toInt(), goodsId(u"101001"_s));
    EXPECT_EQ(d->value(u"aPM"_s).toString(), QStringLiteral("可口可乐"));
    EXPECT_EQ(d->value(u"aDW"_s).toString(), QStringLiteral("罐"));
    EXPECT_DOUBLE_EQ(d->value(u"DJ"_s).toDouble(), 1.6);
    EXPECT_DOUBLE_EQ(d->value(u"NSL"_s).toDouble(), 0);
    d->setValue(u"SL"_s, 10);
    d->post();

    // an unknown code opens the goods picker with that code to search for
    QString searched;
    BillGoodsPicker() = [&](const GoodsPickRequest& r) {
        searched = r.searchText;
        r.target->setValue(r.targetField, QStringLiteral("101002"));
    };
    d->append();
    d->setValue(u"aBH"_s, QStringLiteral("9X9"));
    EXPECT_EQ(searched, QStringLiteral("9X9"));
    EXPECT_EQ(d->value(u"aPM"_s).toString(), QStringLiteral("雪碧"));
    d->setValue(u"SL"_s, 4);
    d->post();

    // the invoice type gives every line its tax rate
    chooseInvoice(w, QStringLiteral("增值税发票"));
    EXPECT_EQ(h->value(u"FPLX"_s).toInt(), 3);
    for (d->first(); !d->eof(); d->next()) {
        EXPECT_DOUBLE_EQ(d->value(u"NSL"_s).toDouble(), 17);
        EXPECT_NEAR(d->value(u"cJE"_s).toDouble(), d->value(u"SL"_s).toDouble() * d->value(u"DJ"_s).toDouble() * 1.17,
                    1e-9);
    }
    d->append();  // a new line takes the rate of the invoice type
    EXPECT_DOUBLE_EQ(d->value(u"NSL"_s).toDouble(), 17);
    d->cancel();

    w->aSave->trigger();
    ASSERT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(u',').toStdString();
    const QString no = h->value(u"DJBH"_s).toString();
    const qint64 id = h->value(u"ID"_s).toLongLong();
    EXPECT_EQ(count(QStringLiteral("select count(*) from CGSH where ZBID = %1 and NSL = 17").arg(id)), 2);
    EXPECT_EQ(count(QStringLiteral("select FPLX from CGSHZB where ID = %1").arg(id)), 3);
    EXPECT_EQ(scalar(QStringLiteral("select YWY from CGSHZB where ID = %1").arg(id)).toString(),
              QStringLiteral("张伟"));
    EXPECT_NEAR(scalar(QStringLiteral("select JE from CGSHZB where ID = %1").arg(id)).toDouble(),
                std::round((10 * 1.6 + 4 * 1.6) * 1.17 * 100) / 100, 1e-9);

    // the first of two levels posts nothing; the last posts every line in
    dialogs->queueAnswer(platform::Yes);
    w->aAudit->trigger();
    EXPECT_EQ(ledgerRows(no), 0);
    EXPECT_EQ(w->aAudit->text(), QStringLiteral("二审"));
    dialogs->queueAnswer(platform::Yes);
    w->aAudit->trigger();
    EXPECT_EQ(ledger(no), (QStringList{QStringLiteral("CS 1 %1 1 10").arg(goodsId(u"101001"_s)),
                                       QStringLiteral("CS 1 %1 1 4").arg(goodsId(u"101002"_s))}));
    EXPECT_DOUBLE_EQ(stock(goodsId(u"101001"_s), 1), 10);
    EXPECT_EQ(w->pStatus->text(), QStringLiteral("已审核"));

    unAudit(w);
    EXPECT_EQ(ledgerRows(no), 0);
    EXPECT_DOUBLE_EQ(stock(goodsId(u"101001"_s), 1), 0);
    EXPECT_EQ(count(QStringLiteral("select uFlag from CGSHZB where ID = %1").arg(id)), 0);
}

// The sale from an empty list to the ledger and back, with a sales price
// and a cost price on every line.
TEST_F(TradeBills, SaleIsEnteredSavedAuditedAndUnAuditedWithItsPricesAndTax) {
    auto* w = open<TfrmSalOunt>(data->Xskdzb, kSales, BillOpenMode::New);
    ClientDataSet* h = data->Xskdzb;
    ClientDataSet* d = data->Xskd;
    EXPECT_TRUE(h->value(u"DJBH"_s).toString().startsWith(u"XS"_s));

    pickFrom(u"TfrmCust"_s, u"BH"_s, u"K002"_s);
    w->cbPartner->button()->trigger();
    pickFrom(u"TfrmEemployee"_s, u"BH"_s, u"001"_s);
    w->cbYwy->button()->trigger();
    EXPECT_EQ(h->value(u"KHID"_s).toInt(), 2);
    chooseInvoice(w, QStringLiteral("普通发票"));

    typeCode(w, u"102003"_s);
    EXPECT_DOUBLE_EQ(d->value(u"DJ"_s).toDouble(), 7.5);    // JJJ
    EXPECT_DOUBLE_EQ(d->value(u"CBDJ"_s).toDouble(), 5.8);  // cost: JJ, never the retail price
    EXPECT_DOUBLE_EQ(d->value(u"NSL"_s).toDouble(), 3);
    d->setValue(u"SL"_s, 3);
    d->post();
    EXPECT_NEAR(d->value(u"cJE"_s).toDouble(), 3 * 7.5 * 1.03, 1e-9);

    w->aSave->trigger();
    ASSERT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(u',').toStdString();
    const QString no = h->value(u"DJBH"_s).toString();
    EXPECT_EQ(count(QStringLiteral("select FPLX from XSKDZB where DJBH = '%1'").arg(no)), 2);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select CBDJ from XSKD where DJBH = '%1'").arg(no)).toDouble(), 5.8);

    // a report row opens the stored sale read-only in its own window
    const qint64 id = h->value(u"ID"_s).toLongLong();
    w->close();
    bool shown = false;
    hook->on(u"TfrmSalOunt"_s, [&](QWidget* window) {
        auto* v = qobject_cast<TfrmSalOunt*>(window);
        ASSERT_NE(v, nullptr);
        shown = true;
        EXPECT_EQ(v->FOpenMode, BillOpenMode::View);
        EXPECT_EQ(v->DBEditBillNo->text(), no);
        EXPECT_EQ(v->FMxDataSet->recordCount(), 1);
        EXPECT_FALSE(v->aSave->isEnabled());
        EXPECT_FALSE(v->aNew->isEnabled());
        EXPECT_FALSE(v->aPrior->isEnabled());
        EXPECT_FALSE(v->aNext->isEnabled());
        EXPECT_FALSE(v->cbPartner->isEnabled());
        v->close();
    });
    EXPECT_TRUE(OpenBillByType(QStringLiteral("挂帐销售"), id));
    EXPECT_TRUE(shown);
    w = open<TfrmSalOunt>(data->Xskdzb, kSales, BillOpenMode::Modify);

    auditFully(w);
    const int goods = goodsId(u"102003"_s);
    EXPECT_EQ(ledger(no), QStringList{QStringLiteral("XS -1 %1 1 3").arg(goods)});
    EXPECT_DOUBLE_EQ(stock(goods, 1), -3);  // stock may go below zero
    unAudit(w);
    EXPECT_EQ(ledgerRows(no), 0);
    EXPECT_DOUBLE_EQ(stock(goods, 1), 0);
}

// Returns post the other way: a purchase return out, a sales return in.
TEST_F(TradeBills, ReturnsPostOppositeToTheirTradeAndKeepATypedPrice) {
    auto* out = open<TfrmPurOut>(data->Cgthzb, kPurchaseReturns, BillOpenMode::New);
    ClientDataSet* d = data->Cgth;
    data->Cgthzb->setValue(u"GYSID"_s, 2);
    data->Cgthzb->setValue(u"aGYSMC"_s, QStringLiteral("洁美日化"));
    data->Cgthzb->setValue(u"YWY"_s, QStringLiteral("李娜"));
    d->setValue(u"DJ"_s, 9.99);  // typed before the goods code
    d->setValue(u"aBH"_s, QStringLiteral("201001"));
    EXPECT_DOUBLE_EQ(d->value(u"DJ"_s).toDouble(), 9.99);
    d->setValue(u"SL"_s, 2);
    d->post();
    out->aSave->trigger();
    ASSERT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(u',').toStdString();
    const QString returned = data->Cgthzb->value(u"DJBH"_s).toString();
    EXPECT_TRUE(returned.startsWith(u"CT"_s));
    auditFully(out);
    dialogs->clear();
    EXPECT_EQ(ledger(returned), QStringList{QStringLiteral("CT -1 %1 1 2").arg(goodsId(u"201001"_s))});
    out->close();

    auto* in = open<TfrmSalIn>(data->Xsthzb, kSalesReturns, BillOpenMode::New);
    data->Xsthzb->setValue(u"KHID"_s, 1);
    data->Xsthzb->setValue(u"aKHMC"_s, QStringLiteral("零售客户"));
    data->Xsthzb->setValue(u"YWY"_s, QStringLiteral("张伟"));
    // an unknown code opens the goods picker on the sales return too
    BillGoodsPicker() = [](const GoodsPickRequest& r) { r.target->setValue(r.targetField, QStringLiteral("201002")); };
    enterLine(in, QStringLiteral("nope"), 5);
    EXPECT_EQ(data->Xsth->value(u"aBH"_s).toString(), QStringLiteral("201002"));
    in->aSave->trigger();
    ASSERT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(u',').toStdString();
    const QString back = data->Xsthzb->value(u"DJBH"_s).toString();
    EXPECT_TRUE(back.startsWith(u"XT"_s));
    auditFully(in);
    EXPECT_EQ(ledger(back), QStringList{QStringLiteral("XT 1 %1 1 5").arg(goodsId(u"201002"_s))});
}

// An amount settled at once needs method and account; none stores both as 0.
TEST_F(TradeBills, SettlementMethodAndAccountFollowTheAmountPaid) {
    auto* w = open<TfrmPurIn>(data->Cgshzb, kPurchaseList, BillOpenMode::New);
    ClientDataSet* h = data->Cgshzb;
    h->setValue(u"GYSID"_s, 1);
    h->setValue(u"aGYSMC"_s, QStringLiteral("华联食品批发"));
    h->setValue(u"YWY"_s, QStringLiteral("张伟"));
    enterLine(w, QStringLiteral("101003"), 1);
    EXPECT_FALSE(w->lcSfkfs->isEnabled());

    // only digits, '-', '.' reach the amount box; an amount opens the lookups
    w->edPaid->setFocus();
    w->edPaid->selectAll();
    QTest::keyClicks(w->edPaid, QStringLiteral("1a2.5"));
    EXPECT_EQ(w->edPaid->text(), QStringLiteral("12.5"));
    EXPECT_TRUE(w->lcSfkfs->isEnabled());
    EXPECT_TRUE(w->lcZh->isEnabled());
    w->aSave->trigger();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{QStringLiteral("结算方式不能为空！")});
    h->setValue(u"SFKFSID"_s, 1);
    w->aSave->trigger();
    EXPECT_EQ(dialogs->messageTexts().last(), QStringLiteral("付款账户不能为空！"));
    EXPECT_EQ(count(u"select count(*) from CGSHZB"_s), 0);

    // the amount taken back: method and account are stored as 0
    w->edPaid->selectAll();
    QTest::keyClick(w->edPaid, Qt::Key_Backspace);
    EXPECT_FALSE(w->lcSfkfs->isEnabled());
    dialogs->clear();
    w->aSave->trigger();
    ASSERT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(u',').toStdString();
    EXPECT_EQ(count(u"select count(*) from CGSHZB where SFKFSID = 0 and ZHID = 0 and XFJE = 0"_s), 1);
}

// The order reference of a sale needs the customer first; a purchase return
// copies the lines of an audited receipt with their source, and a line
// returned in full is not offered again.
TEST_F(TradeBills, ReferencesNeedThePartnerAndCopyLinesWithTheirSource) {
    auto* w = open<TfrmSalOunt>(data->Xskdzb, kSales, BillOpenMode::New);
    w->aReferExecute();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{QStringLiteral("请先录入客户资料。")});
    EXPECT_EQ(dialogs->prompts().last().message.caption, QStringLiteral("提醒你"));
    EXPECT_EQ(hook->fired(), 0);
    data->Xskdzb->setValue(u"KHID"_s, 2);
    data->Xskdzb->setValue(u"aKHMC"_s, QStringLiteral("阳光便利店"));
    hook->on(u"TRef_XS_xsddFrm"_s, [](QWidget* ref) { static_cast<QDialog*>(ref)->reject(); });
    w->aXzdd->trigger();
    EXPECT_EQ(hook->fired(), 1);
    w->aCancelExecute();
    w->close();

    // an audited receipt of 10 and 4
    auto* receipt = open<TfrmPurIn>(data->Cgshzb, kPurchaseList, BillOpenMode::New);
    data->Cgshzb->setValue(u"GYSID"_s, 1);
    data->Cgshzb->setValue(u"aGYSMC"_s, QStringLiteral("华联食品批发"));
    data->Cgshzb->setValue(u"YWY"_s, QStringLiteral("张伟"));
    enterLine(receipt, QStringLiteral("101001"), 10);
    enterLine(receipt, QStringLiteral("101002"), 4);
    receipt->aSave->trigger();
    const QString source = data->Cgshzb->value(u"DJBH"_s).toString();
    auditFully(receipt);
    receipt->close();
    dialogs->clear();

    auto pickSource = [this, source](double quantityOfFirst) {
        hook->on(u"TRef_PublicFrm"_s, [source, quantityOfFirst](QWidget* window) {
            auto* ref = static_cast<TReferBaseFrm*>(window);
            ASSERT_TRUE(ref->cdsMaster->locate(u"DJBH"_s, {source}));
            ref->ToggleCurrentBill();
            if (ref->cdsDetail->locate(u"HH"_s, {1})) {
                ref->cdsDetail->edit();
                ref->cdsDetail->setValue(u"SL"_s, quantityOfFirst);
                ref->cdsDetail->post();
            }
            ref->btnOk->click();
        });
    };
    auto* ret = open<TfrmPurOut>(data->Cgthzb, kPurchaseReturns, BillOpenMode::New);
    data->Cgthzb->setValue(u"GYSID"_s, 1);
    data->Cgthzb->setValue(u"aGYSMC"_s, QStringLiteral("华联食品批发"));
    data->Cgthzb->setValue(u"YWY"_s, QStringLiteral("张伟"));
    pickSource(6);  // 6 of the first line's 10, all 4 of the second
    ret->Menu_Ref->trigger();
    ClientDataSet* d = data->Cgth;
    ASSERT_EQ(d->recordCount(), 2);
    d->first();
    EXPECT_EQ(d->value(u"SRCNO"_s).toString(), source);
    EXPECT_EQ(d->value(u"SRCSEQ"_s).toInt(), 1);
    EXPECT_EQ(d->value(u"HPID"_s).toInt(), goodsId(u"101001"_s));  // completed from the copied code
    EXPECT_DOUBLE_EQ(d->value(u"DJ"_s).toDouble(), 1.6);
    EXPECT_DOUBLE_EQ(d->value(u"SL"_s).toDouble(), 6);
    ret->aSave->trigger();
    ASSERT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(u',').toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from CGTH where SRCNO = '%1'").arg(source)), 2);
    ret->close();

    // the second line was returned in full: only the first is offered again
    auto* again = open<TfrmPurOut>(data->Cgthzb, kPurchaseReturns, BillOpenMode::New);
    QStringList offered;
    hook->on(u"TRef_PublicFrm"_s, [&offered](QWidget* window) {
        auto* ref = static_cast<TReferBaseFrm*>(window);
        for (ref->cdsDetail->first(); !ref->cdsDetail->eof(); ref->cdsDetail->next())
            offered << ref->cdsDetail->value(u"HH"_s).toString();
        static_cast<QDialog*>(window)->reject();
    });
    again->Menu_Ref->trigger();
    EXPECT_EQ(offered, QStringList{QStringLiteral("1")});
}

// A vendor typed by code is that vendor; one no partner has opens the
// picker, and without a vendor nothing is stored. A receipt stored without a
// vendor (older data) is still in its list, to be opened and put right.
TEST_F(TradeBills, ATypedVendorBecomesItsIdAndAReceiptWithoutOneStaysListed) {
    auto* w = open<TfrmPurIn>(data->Cgshzb, kPurchaseList, BillOpenMode::New);
    ClientDataSet* h = data->Cgshzb;
    pickFrom(u"TfrmEemployee"_s, u"BH"_s, u"001"_s);
    w->cbYwy->button()->trigger();
    typeCode(w, u"101001"_s);
    data->Cgsh->setValue(u"SL"_s, 2);
    data->Cgsh->post();

    typeInto(w->cbPartner, u"无此供应商"_s);  // typed, not picked
    EXPECT_EQ(h->value(u"GYSID"_s).toInt(), 0);
    bool pickerShown = false;
    hook->on(u"TfrmVendCust"_s, [&pickerShown](QWidget* picker) {
        pickerShown = true;
        picker->close();
    });
    w->aSave->trigger();
    EXPECT_TRUE(pickerShown);
    EXPECT_EQ(dialogs->messageTexts(), QStringList{u"请先录入供应商资料。"_s});
    EXPECT_EQ(count(u"select count(*) from CGSHZB"_s), 0);

    typeInto(w->cbPartner, u"G001"_s);
    dialogs->clear();
    w->aSave->trigger();
    ASSERT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(u',').toStdString();
    const QString no = h->value(u"DJBH"_s).toString();
    EXPECT_EQ(count(QStringLiteral("select GYSID from CGSHZB where DJBH = '%1'").arg(no)), 1);
    EXPECT_EQ(w->cbPartner->text(), QStringLiteral("华联食品批发"));
    w->close();

    ExecSql(QStringLiteral(
                "insert into CGSHZB (ID, DJBH, RQ, GYSID, CKID, uFlag) values (1, 'CS0000000001', #%1#, 0, 1, 0)")
                .arg(QDate::currentDate().toString(Qt::ISODate)));
    TfrmPurInWork list;
    list.show();
    EXPECT_EQ(list.FDataSet->recordCount(), 2);
}

// A salesman typed by code is stored by name, as the picker stores him;
// a name nobody has opens the picker, and without a choice nothing is stored.
TEST_F(TradeBills, ATypedSalesmanIsStoredByTheEmployeesName) {
    auto* w = open<TfrmPurIn>(data->Cgshzb, kPurchaseList, BillOpenMode::New);
    ClientDataSet* h = data->Cgshzb;
    typeInto(w->cbPartner, u"G001"_s);
    typeCode(w, u"101001"_s);
    data->Cgsh->setValue(u"SL"_s, 2);
    data->Cgsh->post();

    typeInto(w->cbYwy, u"无此人"_s);
    bool pickerShown = false;
    hook->on(u"TfrmEemployee"_s, [&pickerShown](QWidget* picker) {
        pickerShown = true;
        picker->close();
    });
    w->aSave->trigger();
    EXPECT_TRUE(pickerShown);
    EXPECT_EQ(count(u"select count(*) from CGSHZB"_s), 0);

    typeInto(w->cbYwy, u"002"_s);
    dialogs->clear();
    w->aSave->trigger();
    ASSERT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(u',').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select YWY from CGSHZB where DJBH = '%1'").arg(h->value(u"DJBH"_s).toString()))
                  .toString(),
              QStringLiteral("李娜"));
}

// A goods code cell takes what the till takes: a scanned bar code or a typed
// mnemonic completes the line as the code does, and the cell then shows the
// goods' own code; letters that find no goods reach the picker's mnemonic box.
TEST_F(TradeBills, GoodsCodeCellsTakeBarCodesAndMnemonics) {
    ExecSql(QStringLiteral("update HP set BARCODE = '6901234567892' where BH = '101001'"));
    ExecSql(QStringLiteral("update HP set S1 = 'XBQS' where BH = '101002'"));
    auto* w = open<TfrmPurIn>(data->Cgshzb, kPurchaseList, BillOpenMode::New);
    ClientDataSet* h = data->Cgshzb;
    ClientDataSet* d = data->Cgsh;
    h->setValue(u"GYSID"_s, 1);
    h->setValue(u"aGYSMC"_s, QStringLiteral("华联食品批发"));
    h->setValue(u"YWY"_s, QStringLiteral("张伟"));

    typeCode(w, u"6901234567892"_s);  // as a scanner types it, Enter included
    EXPECT_EQ(d->value(u"aBH"_s).toString(), u"101001"_s);
    EXPECT_EQ(d->value(u"HPID"_s).toInt(), goodsId(u"101001"_s));
    d->setValue(u"SL"_s, 2);
    d->post();
    d->append();
    d->setValue(u"aBH"_s, u"XBQS"_s);
    EXPECT_EQ(d->value(u"aBH"_s).toString(), u"101002"_s);
    EXPECT_EQ(d->value(u"aPM"_s).toString(), QStringLiteral("雪碧"));
    d->setValue(u"SL"_s, 3);
    d->post();

    QString mnemonic, code;
    hook->on(u"frmSelectItem"_s, [&](QWidget* picker) {
        auto* p = static_cast<TfrmSelectItem*>(picker);
        mnemonic = p->EditS1->text();
        code = p->EditBH->text();
        p->reject();
    });
    typeCode(w, u"zzqq"_s);  // one Enter opens the picker
    EXPECT_EQ(mnemonic, u"zzqq"_s);
    EXPECT_TRUE(code.isEmpty());
    d->cancel();

    w->aSave->trigger();
    const QString no = h->value(u"DJBH"_s).toString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from CGSH where DJBH = '%1' and ((HPID = %2 and SL = 2) or "
                                   "(HPID = %3 and SL = 3))")
                        .arg(no)
                        .arg(goodsId(u"101001"_s))
                        .arg(goodsId(u"101002"_s))),
              2);
}

// Enter in a bill header moves on as Tab does; the lines keep it for their cells.
TEST_F(TradeBills, EnterMovesThroughTheBillHeader) {
    auto* w = open<TfrmPurIn>(data->Cgshzb, kPurchaseList, BillOpenMode::New);
    QApplication::setActiveWindow(w);
    for (QWidget* field : {static_cast<QWidget*>(w->cbPartner), static_cast<QWidget*>(w->cbYwy)}) {
        field->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(field, Qt::Key_Tab);
        QWidget* afterTab = QApplication::focusWidget();
        ASSERT_NE(afterTab, field);
        field->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), afterTab) << field->objectName().toStdString();
    }
}

// From the number Enter goes into the header, and from the header's last
// field into the lines: the header is never skipped on the way to the lines.
TEST_F(TradeBills, EnterWalksDateNumberHeaderThenLines) {
    auto* w = open<TfrmPurIn>(data->Cgshzb, kPurchaseList, BillOpenMode::New);
    QApplication::setActiveWindow(w);
    w->DBEditBillNo->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(w->DBEditBillNo, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(w->cbPartner));
    QWidget* last = nullptr;
    for (QWidget* c : platform::controlsAsLaidOut(w->Panel3)) last = c;
    ASSERT_NE(last, nullptr);
    last->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(last, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(w->DBGrid1)) << last->objectName().toStdString();
}

// A line entered by keys alone: code, Enter, quantity, Enter through the rest
// of the line; the next line then starts in its code cell, and what was typed
// is what is stored.
TEST_F(TradeBills, EnterFromALinesLastCellStartsTheNextLineInItsCodeCell) {
    auto* w = open<TfrmPurIn>(data->Cgshzb, kPurchaseList, BillOpenMode::New);
    ClientDataSet* h = data->Cgshzb;
    ClientDataSet* d = data->Cgsh;
    h->setValue(u"GYSID"_s, 1);
    h->setValue(u"aGYSMC"_s, QStringLiteral("华联食品批发"));
    h->setValue(u"YWY"_s, QStringLiteral("张伟"));
    platform::DataGrid* grid = w->DBGrid1;
    const int codeColumn = grid->findColumn(u"aBH"_s);
    ASSERT_GE(codeColumn, 0);

    const auto typeInCell = [&](const QString& text) {
        QWidget* cell = QApplication::focusWidget();
        ASSERT_NE(cell, nullptr);
        QTest::keyClicks(cell, text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };
    // a new bill's first line starts in its code cell too
    grid->setFocus();
    EXPECT_EQ(grid->currentColumn(), codeColumn);
    QTest::keyClick(grid, Qt::Key_1);
    ASSERT_NE(grid->activeLookup(), nullptr);
    typeInCell(u"01001"_s);
    ASSERT_EQ(grid->currentColumn(), grid->findColumn(u"SL"_s));
    QTest::keyClick(grid, Qt::Key_2);  // typing opens the quantity cell
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Enter on through the rest of the line until a new one starts.
    for (int i = 0; i < 30 && d->recordCount() < 2; ++i) QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_EQ(d->recordCount(), 2);
    EXPECT_EQ(grid->currentColumn(), codeColumn);
    EXPECT_EQ(grid->currentIndex().row(), 1);

    // the new line's code cell takes what is typed, as the first did
    QTest::keyClick(grid, Qt::Key_1);
    ASSERT_NE(grid->activeLookup(), nullptr);
    typeInCell(u"01002"_s);
    EXPECT_EQ(d->value(u"aPM"_s).toString(), QStringLiteral("雪碧"));
    EXPECT_EQ(d->recordCount(), 2);
    QTest::keyClick(grid, Qt::Key_3);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    QTest::keyClick(grid, Qt::Key_S, Qt::ControlModifier);
    const qint64 id = h->value(u"ID"_s).toLongLong();
    EXPECT_EQ(count(QStringLiteral("select count(*) from CGSH where ZBID = %1 and ((HPID = %2 and SL = 2) or "
                                   "(HPID = %3 and SL = 3))")
                        .arg(id)
                        .arg(goodsId(u"101001"_s))
                        .arg(goodsId(u"101002"_s))),
              2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from CGSH where ZBID = %1").arg(id)), 2);
}

// The letters the bill's tool bar shows press its buttons: Alt+A adds a line
// (starting in its code cell), Alt+E deletes it after the question.
TEST_F(TradeBills, ToolBarLettersPressTheirButtons) {
    auto* w = open<TfrmPurIn>(data->Cgshzb, kPurchaseList, BillOpenMode::New);
    ClientDataSet* d = data->Cgsh;
    platform::DataGrid* grid = w->DBGrid1;
    EXPECT_EQ(w->btnInsert->text(), QStringLiteral("增行(A)"));
    grid->setFocus();
    enterLine(w, u"101001"_s, 1);
    const int lines = d->recordCount();
    QTest::keyClick(grid, Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(d->recordCount(), lines + 1);
    EXPECT_EQ(grid->currentColumn(), grid->findColumn(u"aBH"_s));
    dialogs->queueAnswer(platform::Yes);
    QTest::keyClick(grid, Qt::Key_E, Qt::AltModifier);
    EXPECT_EQ(d->recordCount(), lines);
}

// Audit and un-audit have keys of their own: a bill is saved, audited and
// un-audited without the mouse, and the stored state follows.
TEST_F(TradeBills, ABillIsAuditedAndUnAuditedByKeys) {
    auto* w = open<TfrmPurIn>(data->Cgshzb, kPurchaseList, BillOpenMode::New);
    ClientDataSet* h = data->Cgshzb;
    typeInto(w->cbPartner, u"G001"_s);
    h->setValue(u"YWY"_s, QStringLiteral("张伟"));
    typeCode(w, u"101001"_s);
    data->Cgsh->setValue(u"SL"_s, 3);
    data->Cgsh->post();
    QTest::keyClick(w->DBGrid1, Qt::Key_S, Qt::ControlModifier);
    const QString flag =
        QStringLiteral("select uFlag from CGSHZB where DJBH = '%1'").arg(h->value(u"DJBH"_s).toString());
    ASSERT_EQ(count(flag), 0) << dialogs->messageTexts().join(u',').toStdString();
    dialogs->queueAnswer(platform::Yes);
    w->BillDate->setFocus();  // a text box keeps Ctrl+letters: the key works from any field
    QTest::keyClick(w->BillDate, Qt::Key_F9);
    EXPECT_EQ(count(flag), 1);
    dialogs->queueAnswer(platform::Yes);
    // the date box is closed to input now; the keys went on to the lines
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(w->DBGrid1));
    QTest::keyClick(w->DBGrid1, Qt::Key_F9, Qt::ShiftModifier);
    EXPECT_EQ(count(flag), 0);
}

// A printed bill says what it is as a clerk files it: number, date and audit
// state, partner, salesman and warehouse, the operator; the paper follows the
// bill's state.
TEST_F(TradeBills, APrintedBillCarriesItsHeader) {
    auto* w = open<TfrmPurIn>(data->Cgshzb, kPurchaseList, BillOpenMode::New);
    ClientDataSet* h = data->Cgshzb;
    typeInto(w->cbPartner, u"G001"_s);
    h->setValue(u"YWY"_s, QStringLiteral("张伟"));
    typeCode(w, u"101001"_s);
    data->Cgsh->setValue(u"SL"_s, 3);
    data->Cgsh->post();
    QTest::keyClick(w->DBGrid1, Qt::Key_S, Qt::ControlModifier);
    const QString no = h->value(u"DJBH"_s).toString();
    ASSERT_EQ(count(QStringLiteral("select count(*) from CGSHZB where DJBH = '%1'").arg(no)), 1);
    const QString date = h->value(u"RQ"_s).toDate().toString(u"yyyy-MM-dd"_s);
    const QString warehouse = w->lcCk->currentText();
    ASSERT_FALSE(warehouse.isEmpty());

    auto printed = [&] {
        dialogs->clear();
        QTest::keyClick(w->DBGrid1, Qt::Key_P, Qt::ControlModifier);
        const auto previews = dialogs->prompts(platform::ScriptedDialogService::Kind::PrintPreview);
        EXPECT_EQ(previews.size(), 1);
        return previews.value(0);
    };
    const QStringList draft = w->PrintHeading();
    ASSERT_GE(draft.size(), 3);
    EXPECT_EQ(draft.first(), u"单号："_s + no + u"    日期："_s + date + u"    状态：草稿"_s);
    const QString fields = draft.mid(1).join(u'\n');
    for (const QString& part : {u"供应商：华联食品批发"_s, u"业务员：张伟"_s, u"进货仓："_s + warehouse})
        EXPECT_TRUE(fields.contains(part)) << fields.toStdString();
    EXPECT_EQ(draft.last(), u"操作员："_s + LoginUserName);

    dialogs->queueAnswer(platform::Yes);
    QTest::keyClick(w->DBGrid1, Qt::Key_F9);
    ASSERT_EQ(count(QStringLiteral("select uFlag from CGSHZB where DJBH = '%1'").arg(no)), 1);
    EXPECT_TRUE(w->PrintHeading().first().endsWith(u"状态：已审核"_s));

    // the heading is on the paper, above the lines
    const auto preview = printed();
    EXPECT_EQ(preview.text, QStringLiteral("采购入库单"));
    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    if (pdftotext.isEmpty()) GTEST_SKIP() << "poppler-utils not installed";
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(u"bill.pdf"_s));
    preview.paint(printer);
    QProcess p;
    p.start(pdftotext, {u"-layout"_s, dir.filePath(u"bill.pdf"_s), u"-"_s});
    p.waitForFinished(30000);
    // (the text layer keeps the bill number's letters only; the date stands for the line)
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    const qsizetype heading = text.indexOf(date);
    EXPECT_GE(heading, 0) << text.toStdString();
    EXPECT_TRUE(text.contains(u"已审核"_s));
    EXPECT_LT(heading, text.indexOf(u"101001"_s));
}
