// Keys of a bill's header as a cashier uses them, against the real server:
// the customer's details from the bills that name a customer, and saving
// from whichever header box holds the focus.

#include "BillRoads.h"
#include "bills/TfrmSalIn.h"
#include "bills/TfrmSalOunt.h"
#include "bills/TfrmXssk.h"
#include "registers/TfrmKhXx.h"
#include "widgets/DataControls.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

using platform::ClientDataSet;

namespace {

const QString kSales = QStringLiteral(
    "select Z.*, switch(FPLX=1,'收据', FPLX=2,'普通发票',FPLX=3,'增值税发票') as aFPLX, K.BH as aKHBH, K.MC as "
    "aKHMC, C.MC as aCKMC, H.MC as aZHMC from XSKDZB Z,KH K,CK C, ZH H, Z inner join K on Z.KHID = K.ID, Z inner "
    "join C on Z.CKID = C.ID, Z left join H on Z.ZHID = H.ID order by Z.DJBH");
const QString kSalesReturns = QStringLiteral(
    "select Z.*, K.BH as aKHBH, K.MC as aKHMC, C.MC as aCKMC from XSTHZB Z, KH K, CK C, Z inner join K on Z.KHID = "
    "K.ID, Z inner join C on Z.CKID = C.ID order by Z.DJBH");
const QString kReceipts =
    u"select Z.*, switch(FKLX=1,'应收款', FKLX=2,'预收款') as aFKLX, K.BH as aKHBH, K.MC as aKHMC, S.MC as "
    "aSFKFSMC, H.MC as aZHMC from XSSKZB Z, KH K, SFKFS S, ZH H, Z left join K on Z.KHID = K.ID, Z left join S on "
    "Z.SFKFSID = S.ID, Z left join H on Z.ZHID = H.ID order by Z.ID"_s;

}  // namespace

class HeaderKeys : public BillRoad {
protected:
    // Ctrl+K where the focus is, as a person presses it.
    static void pressCtrl(TfrmComDj* w, Qt::Key key) {
        QApplication::setActiveWindow(w);
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == w ? focus : w, key, Qt::ControlModifier);
    }
};

// Ctrl+K (客户资料) on a sale, a sales return and a receipt shows the
// details of the header's customer as the server holds them.
TEST_F(HeaderKeys, CtrlKShowsTheCustomerOfTheHeader) {
    ExecSql(u"update KH set QC = '城东百货有限公司', DZ = '东门路 8 号', YHZH = '6222 0001' where ID = 2"_s);
    ExecSql(
        u"insert into XSKDZB(ID, DJBH, RQ, KHID, CKID, JE, XSJE, uFlag) values "
        "(2026040001, 'XS2026040001', #2026-04-01#, 2, 1, 30, 0, 0)"_s);
    ExecSql(
        u"insert into XSTHZB(ID, DJBH, RQ, KHID, CKID, JE, XSJE, uFlag) values "
        "(2026040001, 'XT2026040001', #2026-04-02#, 2, 1, 10, 0, 0)"_s);
    ExecSql(
        u"insert into XSSKZB(ID, DJBH, RQ, KHID, FKLX, YFJE, FKJE, JE, uFlag) values "
        "(2026040001, 'SK2026040001', #2026-04-03#, 2, 2, 5, 5, 5, 0)"_s);
    struct Case {
        const char* window;
        std::function<TfrmComDj*()> open;
    } cases[] = {
        {"sale", [this] { return open<TfrmSalOunt>(data->Xskdzb, kSales, BillOpenMode::Modify); }},
        {"sales return", [this] { return open<TfrmSalIn>(data->Xsthzb, kSalesReturns, BillOpenMode::Modify); }},
        {"receipt", [this] { return open<TfrmXssk>(data->Xsskzb, kReceipts, BillOpenMode::Modify); }},
    };
    for (const Case& c : cases) {
        TfrmComDj* w = c.open();
        ASSERT_TRUE(w->FZbDataSet->locate(u"ID"_s, {2026040001})) << c.window;
        QStringList shown;
        bool modal = false;
        hook->on(u"TfrmKhXx"_s, [&](QWidget* dialog) {
            auto* info = static_cast<TfrmKhXx*>(dialog);
            modal = info->isModal();
            shown << info->lblQC->text() << info->lblDZ->text() << info->lblYHZH->text();
            info->btnClose->click();
        });
        pressCtrl(w, Qt::Key_K);
        EXPECT_TRUE(modal) << c.window;
        EXPECT_EQ(shown, (QStringList{scalar(u"select QC from KH where ID = 2"_s).toString(), u"东门路 8 号"_s,
                                      u"6222 0001"_s}))
            << c.window;
        EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << c.window;
        w->close();
    }
}

// Ctrl+S saves from a header's drop-down box as from anywhere else in the
// bill, with the entry chosen there by keyboard: each box in turn takes the
// next entry and Ctrl+S is pressed in it; the server holds what it shows.
TEST_F(HeaderKeys, CtrlSInAHeaderBoxSavesTheBillWithItsChoice) {
    auto* w = open<TfrmSalOunt>(data->Xskdzb, kSales, BillOpenMode::New);
    ClientDataSet* h = data->Xskdzb;
    pickFrom(u"TfrmCust"_s, u"BH"_s, u"K002"_s);
    w->cbPartner->button()->trigger();
    pickFrom(u"TfrmEemployee"_s, u"BH"_s, u"001"_s);
    w->cbYwy->button()->trigger();
    typeCode(w, u"102003"_s);
    data->Xskd->setValue(u"SL"_s, 2);
    data->Xskd->post();
    const QString no = h->value(u"DJBH"_s).toString();
    struct Case {
        QComboBox* box;
        const char* column;
        std::function<QString()> shown;  // what the box now means, as stored
    } cases[] = {
        {w->lcCk, "CKID", [w] { return w->lcCk->keyValue().toString(); }},
        {w->cbFplx, "FPLX", [w] { return QString::number(w->cbFplx->currentIndex() + 1); }},
    };
    for (const Case& c : cases) {
        QApplication::setActiveWindow(w);
        c.box->setFocus();
        ASSERT_GE(c.box->count(), 2) << c.column;
        const int before = c.box->currentIndex();
        // the list opened (Alt+Down), the next entry marked in it, and Ctrl+S pressed there
        QTest::keyClick(c.box, Qt::Key_Down, Qt::AltModifier);
        QAbstractItemView* list = c.box->view();
        ASSERT_TRUE(list->isVisible()) << c.column;
        QTest::keyClick(list, before + 1 < c.box->count() ? Qt::Key_Down : Qt::Key_Up);
        const int marked = list->currentIndex().row();
        QTest::keyClick(list, Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(list->isVisible()) << c.column;
        EXPECT_EQ(c.box->currentIndex(), marked) << c.column;
        ASSERT_NE(c.box->currentIndex(), before) << c.column;
        EXPECT_TRUE(dialogs->messageTexts().isEmpty())
            << c.column << ": " << dialogs->messageTexts().join(u',').toStdString();
        dialogs->clear();
        EXPECT_FALSE(w->aSave->isEnabled()) << c.column << ": nothing left to save";
        EXPECT_EQ(scalar(u"select %1 from XSKDZB where DJBH = '%2'"_s.arg(QLatin1String(c.column), no)).toString(),
                  c.shown())
            << c.column;
    }
}
