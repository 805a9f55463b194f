// The bills reached as the user reaches them: from their lists, which open
// the real bill windows in the list's kind.

#include "BillRoads.h"
#include "bills/TFrmPdWork.h"
#include "bills/TFrmpd.h"
#include "bills/TfrmPurIn.h"
#include "bills/TfrmPurInWork.h"
#include "widgets/DataControls.h"

using namespace Qt::StringLiterals;

class BillListRoads : public BillRoad {};

TEST_F(BillListRoads, NewPurchaseReceiptFromItsListIsSavedAndListed) {
    TfrmPurInWork list;
    list.show();
    QString saved;
    hook->on(u"TfrmPurIn"_s, [&](QWidget* window) {
        auto* w = qobject_cast<TfrmPurIn*>(window);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->FOpenMode, BillOpenMode::New);
        platform::ClientDataSet* h = w->FZbDataSet;
        h->setValue(u"GYSID"_s, 2);
        h->setValue(u"aGYSMC"_s, QStringLiteral("洁美日化"));
        h->setValue(u"YWY"_s, QStringLiteral("李娜"));
        enterLine(w, QStringLiteral("201004"), 12);
        w->aSave->trigger();
        saved = h->value(u"DJBH"_s).toString();
        w->close();
    });
    list.aNew->trigger();
    ASSERT_EQ(hook->fired(), 1);
    ASSERT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(u',').toStdString();
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from CGSH where DJBH = '%1'").arg(saved)), 1);
    EXPECT_TRUE(list.FDataSet->locate(u"DJBH"_s, {saved}));
    list.close();
}

TEST_F(BillListRoads, StockTakeListOpensTheStockBillAsAStockTake) {
    TFrmPdWork list;
    list.SetBillKind(QStringLiteral("KCPD"));
    list.show();
    hook->on(u"TFrmpd"_s, [&](QWidget* window) {
        auto* w = qobject_cast<TFrmpd*>(window);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("盘点单"));
        EXPECT_TRUE(w->IsStockTake());
        EXPECT_EQ(w->FZbDataSet->value(u"BillType"_s).toString(), QStringLiteral("KCPD"));
        EXPECT_EQ(w->FZbDataSet->value(u"CZY"_s).toString(), LoginUserName);
        EXPECT_TRUE(w->FZbDataSet->value(u"DJBH"_s).toString().startsWith(u"PD"_s));
        w->aCancelExecute();
        w->close();
    });
    list.aNew->trigger();
    EXPECT_EQ(hook->fired(), 1);
    list.close();
}

// A bill window's line grid taking the focus is no grid of the list's: after
// the window is gone the list still works on its own rows. (Under the address
// sanitizer a list that kept the bill's grid reads freed memory here.)
TEST_F(BillListRoads, ABillOpenedFromItsListClosesAgainAndAgain) {
    TfrmPurInWork list;
    list.show();
    QApplication::setActiveWindow(&list);
    hook->on(u"TfrmPurIn"_s, [&](QWidget* window) {
        auto* w = qobject_cast<TfrmPurIn*>(window);
        ASSERT_NE(w, nullptr);
        w->FZbDataSet->setValue(u"GYSID"_s, 2);
        w->FZbDataSet->setValue(u"aGYSMC"_s, QStringLiteral("洁美日化"));
        w->FZbDataSet->setValue(u"YWY"_s, QStringLiteral("李娜"));
        enterLine(w, QStringLiteral("201004"), 3);
        w->aSave->trigger();
        w->close();
        if (w->isVisible()) w->done(0);  // a refused save must not leave the test waiting
    });
    list.aNew->trigger();
    ASSERT_EQ(hook->fired(), 1);
    ASSERT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(u',').toStdString();
    ASSERT_FALSE(list.FDataSet->isEmpty());

    int shown = 0;
    hook->on(
        u"TfrmPurIn"_s,
        [&](QWidget* window) {
            auto* w = qobject_cast<TfrmPurIn*>(window);
            ASSERT_NE(w, nullptr);
            QApplication::setActiveWindow(w);
            w->DBGrid1->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
            EXPECT_EQ(list.FActiveGrid, list.DBGrid1) << "the list took the bill's grid as its own";
            ++shown;
            w->close();
            if (w->isVisible()) w->done(0);
        },
        false);
    for (int i = 0; i < 8; ++i) {
        list.DBGrid1->setFocus(Qt::OtherFocusReason);
        list.aModify->trigger();
        EXPECT_EQ(list.activeDataSet(), list.FDataSet);
        EXPECT_TRUE(list.aModify->isEnabled());
    }
    EXPECT_EQ(shown, 8);
    list.close();
}

// The purchase list names each bill's vendor, and its amounts are read whole:
// the column is as wide as the largest figure, the footer's total included
// (which was cut to ",200,000.00" when only the rows counted).
TEST_F(BillListRoads, ThePurchaseListNamesTheVendorAndShowsItsTotalWhole) {
    for (int i = 0; i < 2; ++i) {
        TfrmPurInWork list;
        list.show();
        hook->on(u"TfrmPurIn"_s, [&](QWidget* window) {
            auto* w = qobject_cast<TfrmPurIn*>(window);
            ASSERT_NE(w, nullptr);
            w->FZbDataSet->setValue(u"GYSID"_s, 2);
            w->FZbDataSet->setValue(u"aGYSMC"_s, QStringLiteral("洁美日化"));
            w->FZbDataSet->setValue(u"YWY"_s, QStringLiteral("李娜"));
            enterLine(w, QStringLiteral("201004"), 1);
            w->aSave->trigger();
            w->close();
            if (w->isVisible()) w->done(0);  // a refused save must not leave the test waiting
        });
        list.aNew->trigger();
        ASSERT_EQ(hook->fired(), i + 1);
        list.close();
    }
    server->runTool("001", u"update CGSHZB set JE = 600000"_s);
    ASSERT_EQ(count(u"select count(*) from CGSHZB where JE = 600000"_s), 2);

    TfrmPurInWork list;
    list.resize(1000, 600);
    list.show();
    platform::DataGrid* grid = list.DBGrid1;
    ASSERT_EQ(list.FDataSet->recordCount(), 2);
    const int vendor = grid->findColumn(u"aGYSMC"_s);
    ASSERT_GE(vendor, 0);
    EXPECT_FALSE(grid->isColumnHidden(vendor));
    EXPECT_EQ(grid->model()->index(0, vendor).data().toString(), QStringLiteral("洁美日化"));
    const int amount = grid->findColumn(u"JE"_s);
    EXPECT_EQ(grid->footerText(amount), u"1,200,000.00"_s);
    // the footer draws its text 2 pixels in from the column's right edge
    EXPECT_GE(grid->columnWidth(amount), grid->fontMetrics().horizontalAdvance(grid->footerText(amount)) + 2);
    list.close();
}
