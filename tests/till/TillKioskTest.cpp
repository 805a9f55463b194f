// The till on a kiosk screen: an X display without a window manager, keys
// typed as the keyboard types them (the display's own input, to whatever
// window holds its focus). After each dialog the till must take the keys back
// itself. Skipped where there is no Xvfb or xdotool.

#include "TillFixture.h"
#include "pos/TFrmCash.h"
#include "pos/TFrmZk.h"
#include "pos/TillLocalStore.h"
#include "pos/TillOffline.h"

#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QScopeGuard>

#include "KioskDisplay.h"
#include "widgets/WidgetDialogService.h"

using namespace Qt::StringLiterals;
using kiosk::hasKeyboard;
using kiosk::KioskDisplay;
using kiosk::typeKeys;

class KioskTill : public Till {
protected:
    void SetUp() override {
        if (!KioskDisplay::instance().up()) GTEST_SKIP() << "no Xvfb or xdotool: the kiosk screen cannot be made";
        Till::SetUp();
    }
    void TearDown() override {
        if (KioskDisplay::instance().up()) Till::TearDown();
    }
};

TEST_F(KioskTill, AfterEachDialogTheTillTakesTheKeysBackWithoutAWindowManager) {
    ASSERT_EQ(QGuiApplication::platformName(), u"xcb"_s);
    open();
    till->activateWindow();  // as the start-up does
    ASSERT_TRUE(hasKeyboard(till));

    typeKeys({u"1"_s, u"0"_s, u"1"_s, u"0"_s, u"0"_s, u"1"_s, u"Return"_s});
    ASSERT_EQ(lines(), 1) << "a scan reaches the code box";

    // F6, the discount typed and Enter twice: the dialog closes, the keys come back
    hook->on(u"TFrmZk"_s, [](QWidget* w) {
        if (!hasKeyboard(w)) return;
        typeKeys({u"ctrl+a"_s, u"0"_s, u"period"_s, u"5"_s, u"Return"_s, u"Return"_s});
    });
    typeKeys({u"F6"_s});
    EXPECT_EQ(till->Label_HJ->text(), u"5"_s);
    ASSERT_TRUE(hasKeyboard(till));
    typeKeys({u"1"_s, u"0"_s, u"1"_s, u"0"_s, u"0"_s, u"2"_s, u"Return"_s});
    EXPECT_EQ(lines(), 2) << "the scan after the discount dialog reaches the code box";

    // F9, paid with Enter twice; then F9 again must reach the till (nothing to pay) and a scan starts the next sale
    hook->on(u"TFrmCash"_s, [](QWidget* w) {
        if (!hasKeyboard(w)) return;
        typeKeys({u"Return"_s, u"Return"_s});
    });
    typeKeys({u"F9"_s});
    EXPECT_EQ(lines(), 0) << "paid";
    ASSERT_TRUE(hasKeyboard(till));
    EXPECT_EQ(QApplication::focusWidget(), till->RzButtonEdit_HP);
    typeKeys({u"1"_s, u"0"_s, u"1"_s, u"0"_s, u"0"_s, u"1"_s, u"Return"_s});
    EXPECT_EQ(lines(), 1) << "the scan after the payment reaches the code box";
    hook->on(u"TFrmCash"_s, [](QWidget* w) {
        if (!hasKeyboard(w)) return;
        typeKeys({u"Return"_s, u"Return"_s});
    });
    typeKeys({u"F9"_s});
    EXPECT_EQ(lines(), 0) << "F9 after the first payment reaches the till";
    EXPECT_TRUE(hasKeyboard(till));
    EXPECT_EQ(count(u"select count(*) from LSKDZB"_s), 2);
}

TEST_F(KioskTill, TheSupervisorsApprovalTakesTheKeysAndGivesThemBackToTheTill) {
    ASSERT_EQ(QGuiApplication::platformName(), u"xcb"_s);
    signInCashier();
    open();
    till->activateWindow();
    ASSERT_TRUE(hasKeyboard(till));
    typeKeys({u"1"_s, u"0"_s, u"1"_s, u"0"_s, u"0"_s, u"1"_s, u"Return"_s});
    ASSERT_EQ(lines(), 1);
    const QString sale = billNo();

    // F6 as a cashier without the right: "是否请主管授权？" Yes, then the
    // supervisor types code and password on the keyboard
    dialogs->queueAnswer(platform::Yes);
    hook->on(u"TFrmZk"_s, [](QWidget* w) {
        if (!hasKeyboard(w)) return;
        typeKeys({u"ctrl+a"_s, u"0"_s, u"period"_s, u"5"_s, u"Return"_s, u"Return"_s});
    });
    hook->on(u"TFrmSupervisor"_s, [](QWidget* w) {
        if (!hasKeyboard(w)) return;
        typeKeys({u"M"_s, u"1"_s, u"Return"_s, u"m"_s, u"1"_s, u"p"_s, u"w"_s, u"Return"_s, u"Return"_s});
    });
    typeKeys({u"F6"_s});
    EXPECT_EQ(till->Label_HJ->text(), u"5"_s);
    ASSERT_TRUE(hasKeyboard(till));
    EXPECT_EQ(QApplication::focusWidget(), till->RzButtonEdit_HP);
    typeKeys({u"1"_s, u"0"_s, u"1"_s, u"0"_s, u"0"_s, u"2"_s, u"Return"_s});
    EXPECT_EQ(lines(), 2) << "the scan after the approval reaches the code box";

    hook->on(u"TFrmCash"_s, [](QWidget* w) {
        if (!hasKeyboard(w)) return;
        typeKeys({u"Return"_s, u"Return"_s});
    });
    typeKeys({u"F9"_s});
    EXPECT_EQ(lines(), 0) << "paid";
    EXPECT_EQ(QString::fromStdString(log()), u"授权整单折扣 给C1 "_s + sale + u";整单折扣 "_s + sale + u" 0.5"_s);
}

TEST_F(KioskTill, DaySalesAndReprintGiveTheKeysBackWithoutAWindowManager) {
    open();
    till->activateWindow();
    ASSERT_TRUE(hasKeyboard(till));
    typeKeys({u"1"_s, u"0"_s, u"1"_s, u"0"_s, u"0"_s, u"1"_s, u"Return"_s});
    hook->on(u"TFrmCash"_s, [](QWidget* w) {
        if (!hasKeyboard(w)) return;
        typeKeys({u"Return"_s, u"Return"_s});
    });
    typeKeys({u"F9"_s});
    ASSERT_EQ(count(u"select count(*) from LSKDZB"_s), 1);
    ASSERT_TRUE(hasKeyboard(till));

    // F11, Enter reprints the sale (a preview here: no printer), Esc closes the list
    hook->on(u"TFrmDaySales"_s, [](QWidget* w) {
        if (!hasKeyboard(w)) return;
        typeKeys({u"Return"_s, u"Escape"_s});
    });
    typeKeys({u"F11"_s});
    EXPECT_EQ(dialogs->prompts(platform::ScriptedDialogService::Kind::PrintPreview).size(), 1);
    ASSERT_TRUE(hasKeyboard(till));

    // F10 and Enter twice reprint the last receipt
    hook->on(u"TFrmReprint"_s, [](QWidget* w) {
        if (!hasKeyboard(w)) return;
        typeKeys({u"Return"_s, u"Return"_s});
    });
    typeKeys({u"F10"_s});
    EXPECT_EQ(dialogs->prompts(platform::ScriptedDialogService::Kind::PrintPreview).size(), 2);
    ASSERT_TRUE(hasKeyboard(till));
    EXPECT_EQ(QApplication::focusWidget(), till->RzButtonEdit_HP);
    typeKeys({u"1"_s, u"0"_s, u"1"_s, u"0"_s, u"0"_s, u"1"_s, u"Return"_s});
    EXPECT_EQ(lines(), 1) << "the scan after both dialogs reaches the code box";
}

// The payment dialog through the display's own keyboard: Down to the bank
// transfer, 15 and Enter, the rest in cash, 10 and Enter, Enter pays. The
// amounts are stored with their methods and the keys come back to the till.
TEST_F(KioskTill, APaymentInTwoWaysIsKeyedThroughTheDisplay) {
    open();
    till->activateWindow();
    ASSERT_TRUE(hasKeyboard(till));
    typeKeys({u"1"_s, u"0"_s, u"1"_s, u"0"_s, u"0"_s, u"1"_s, u"Return"_s});
    typeKeys({u"1"_s, u"0"_s, u"1"_s, u"0"_s, u"0"_s, u"2"_s, u"Return"_s});
    ASSERT_EQ(lines(), 2);
    const QString sale = billNo();
    QStringList seen;
    hook->on(u"TFrmCash"_s, [&seen](QWidget* w) {
        if (!hasKeyboard(w)) return;
        auto* cash = static_cast<TFrmCash*>(w);
        typeKeys({u"Down"_s, u"1"_s, u"5"_s, u"Return"_s});
        seen << cash->EditWf->text();
        typeKeys({u"1"_s, u"0"_s, u"Return"_s});
        seen << cash->EditZl->text();
        typeKeys({u"Return"_s});
    });
    typeKeys({u"F9"_s});
    EXPECT_EQ(seen, (QStringList{u"5"_s, u"5"_s})) << "still due after the transfer, then the change";
    EXPECT_EQ(lines(), 0) << "paid";
    EXPECT_EQ(server->scalarAsServer("001",
                                     "select group_concat(XH || ':' || SFKFSID || ':' || JE || ':' || SSJE || ':' || "
                                     "ZL, ';') from (select F.* from LSKDFK F, LSKDZB Z where F.ZBID = Z.ID and "
                                     "Z.DJBH = '" +
                                         sale.toStdString() + "' order by F.XH)"),
              "1:2:15.0:15.0:0.0;2:1:5.0:10.0:5.0");
    ASSERT_TRUE(hasKeyboard(till));
    EXPECT_EQ(QApplication::focusWidget(), till->RzButtonEdit_HP);
}

TEST_F(KioskTill, AReturnIsChosenAndStoredByKeysAndTheTillTakesTheKeysBack) {
    open();
    till->activateWindow();
    ASSERT_TRUE(hasKeyboard(till));
    typeKeys({u"1"_s, u"0"_s, u"1"_s, u"0"_s, u"0"_s, u"1"_s, u"Return"_s});
    typeKeys({u"1"_s, u"0"_s, u"1"_s, u"0"_s, u"0"_s, u"2"_s, u"Return"_s});
    const QString sale = billNo();
    hook->on(u"TFrmCash"_s, [](QWidget* w) {
        if (!hasKeyboard(w)) return;
        typeKeys({u"Return"_s, u"Return"_s});
    });
    typeKeys({u"F9"_s});
    ASSERT_EQ(lines(), 0);
    ASSERT_TRUE(hasKeyboard(till));

    // Ctrl+F10: the receipt's number scanned with its Enter, Down to the
    // second line, Space returns it whole, Enter to the refund, to OK, OK
    hook->on(u"TFrmReturn"_s, [sale](QWidget* w) {
        if (!hasKeyboard(w)) return;
        QStringList keys;
        for (const QChar c : sale) keys << QString(c);
        typeKeys(keys << u"Return"_s << u"Down"_s << u"space"_s << u"Return"_s << u"Return"_s << u"Return"_s);
    });
    typeKeys({u"ctrl+F10"_s});
    EXPECT_EQ(count(u"select count(*) from LSKD where SRCNO = '%1' and SRCSEQ = 2 and SL = -1"_s.arg(sale)), 1);
    EXPECT_EQ(lines(), 0) << "stored";
    ASSERT_TRUE(hasKeyboard(till));
    EXPECT_EQ(QApplication::focusWidget(), till->RzButtonEdit_HP);
    typeKeys({u"1"_s, u"0"_s, u"1"_s, u"0"_s, u"0"_s, u"1"_s, u"Return"_s});
    EXPECT_EQ(lines(), 1) << "the scan after the return reaches the code box";
}

TEST_F(KioskTill, TheShiftIsOpenedCountedAndClosedByKeysWithoutAWindowManager) {
    ASSERT_EQ(QGuiApplication::platformName(), u"xcb"_s);
    open();
    till->activateWindow();
    ASSERT_TRUE(hasKeyboard(till));
    auto floatOf = [this](const QStringList& keys) {
        hook->on(u"TFrmShiftOpen"_s, [keys](QWidget* w) {
            if (!hasKeyboard(w)) return;
            typeKeys(QStringList{u"ctrl+a"_s} + keys + QStringList{u"Return"_s, u"Return"_s});
        });
    };
    floatOf({u"1"_s, u"0"_s, u"0"_s});
    ASSERT_TRUE(till->BeginShift());  // as the menu enters the till
    ASSERT_TRUE(hasKeyboard(till));
    typeKeys({u"1"_s, u"0"_s, u"1"_s, u"0"_s, u"0"_s, u"1"_s, u"Return"_s});
    hook->on(u"TFrmCash"_s, [](QWidget* w) {
        if (!hasKeyboard(w)) return;
        typeKeys({u"Return"_s, u"Return"_s});
    });
    typeKeys({u"F9"_s});
    ASSERT_EQ(lines(), 0) << "paid";

    // Ctrl+F9: one 100 and one 10 in the drawer, Alt+Z and Yes close the shift
    dialogs->queueAnswer(platform::Yes);
    hook->on(u"TFrmShiftClose"_s, [](QWidget* w) {
        if (!hasKeyboard(w)) return;
        typeKeys({u"1"_s, u"Return"_s, u"Return"_s, u"Return"_s, u"1"_s, u"Return"_s, u"alt+z"_s});
    });
    typeKeys({u"ctrl+F9"_s});
    EXPECT_EQ(count(u"select count(*) from LSBC where ZT = 1"_s), 1);
    EXPECT_EQ(server->scalarAsServer("001", "select SSJE || '/' || YSJE from LSBCMX where SFKFSID = 1"), "110.0/110.0");
    ASSERT_TRUE(hasKeyboard(till));
    EXPECT_EQ(QApplication::focusWidget(), till->RzButtonEdit_HP);

    // the next scan asks for the new shift's float, then reaches the code box
    floatOf({u"5"_s, u"0"_s});
    typeKeys({u"1"_s, u"0"_s, u"1"_s, u"0"_s, u"0"_s, u"1"_s, u"Return"_s});
    EXPECT_EQ(lines(), 1);
    EXPECT_TRUE(hasKeyboard(till));
    EXPECT_EQ(server->scalarAsServer("001", "select BYJ from LSBC where ZT = 0"), "50.0");
}

// The server gone: the cashier scans, pays in two ways, holds (F3), sells
// the next customer, recalls (F4 and Enter) and pays, all by keys on a till
// without a window manager, with the program's own message boxes, and reads
// "离线" and the count waiting. Once the server is back each sale is stored
// there once.
TEST_F(KioskTill, TheOfflineRoadIsKeyedWithoutAWindowManagerAndEachSaleIsStoredOnce) {
    ASSERT_EQ(QGuiApplication::platformName(), u"xcb"_s);
    open();
    till->activateWindow();
    ASSERT_TRUE(hasKeyboard(till));
    ASSERT_TRUE(till->FOffline);
    const int before = count(u"select count(*) from LSKDZB"_s);
    // message boxes as the program shows them: Enter answers (Yes, or OK)
    platform::WidgetDialogService shown;
    platform::DialogService* scripted = platform::DialogService::install(&shown);
    const auto restore = qScopeGuard([scripted] { platform::DialogService::install(scripted); });
    QStringList said;
    hook->on(
        u"QMessageBox"_s,
        [&said](QWidget* w) {
            said << static_cast<QMessageBox*>(w)->text();
            if (!hasKeyboard(w)) return;
            typeKeys({u"Return"_s});
            if (w->isVisible()) {
                ADD_FAILURE() << "the message box was not closed by its key";
                w->close();
            }
        },
        false);
    const auto payEnterTwice = [this] {
        hook->on(u"TFrmCash"_s, [](QWidget* w) {
            if (!hasKeyboard(w)) return;
            typeKeys({u"Return"_s, u"Return"_s});
        });
    };
    server->stop();

    typeKeys({u"1"_s, u"0"_s, u"1"_s, u"0"_s, u"0"_s, u"1"_s, u"Return"_s});
    ASSERT_EQ(lines(), 1) << "a scan sells from the till's own store";
    EXPECT_TRUE(till->FOffline->IsOffline());
    EXPECT_TRUE(till->LabelOnline->text().startsWith(u"离线"_s)) << till->LabelOnline->text().toStdString();
    ASSERT_TRUE(hasKeyboard(till));
    const QString twoWays = billNo();
    // F9: Down to the bank transfer, 5 and Enter, 10 in cash and Enter, Enter pays
    hook->on(u"TFrmCash"_s, [](QWidget* w) {
        if (!hasKeyboard(w)) return;
        typeKeys({u"Down"_s, u"5"_s, u"Return"_s, u"1"_s, u"0"_s, u"Return"_s, u"Return"_s});
    });
    typeKeys({u"F9"_s});
    ASSERT_EQ(lines(), 0) << "paid offline";
    ASSERT_TRUE(hasKeyboard(till));

    // F3 holds the next sale on this till, another customer pays, F4 and Enter take it back
    typeKeys({u"1"_s, u"0"_s, u"1"_s, u"0"_s, u"0"_s, u"2"_s, u"Return"_s});
    const QString held = billNo();
    typeKeys({u"F3"_s});
    EXPECT_EQ(said, QStringList{u"确实要挂单吗？"_s});
    ASSERT_EQ(lines(), 0) << "held";
    ASSERT_TRUE(hasKeyboard(till));
    typeKeys({u"1"_s, u"0"_s, u"1"_s, u"0"_s, u"0"_s, u"1"_s, u"Return"_s});
    const QString between = billNo();
    payEnterTwice();
    typeKeys({u"F9"_s});
    ASSERT_EQ(lines(), 0);
    ASSERT_TRUE(hasKeyboard(till));
    hook->on(u"frmQdLocal"_s, [](QWidget* w) {
        if (!hasKeyboard(w)) return;
        typeKeys({u"Return"_s});
    });
    typeKeys({u"F4"_s});
    EXPECT_EQ(billNo(), held);
    ASSERT_EQ(lines(), 1) << "recalled";
    ASSERT_TRUE(hasKeyboard(till));
    EXPECT_EQ(QApplication::focusWidget(), till->RzButtonEdit_HP);
    payEnterTwice();
    typeKeys({u"F9"_s});
    ASSERT_EQ(lines(), 0);
    EXPECT_EQ(till->LabelOnline->text(), u"离线  待上传3笔"_s);

    // a code the store does not know, and what waits for the server, say
    // so; Enter closes each message and gives the keys back
    said.clear();
    typeKeys({u"9"_s, u"9"_s, u"9"_s, u"Return"_s});
    EXPECT_EQ(said.size(), 1);
    ASSERT_TRUE(hasKeyboard(till));
    EXPECT_EQ(lines(), 0);
    said.clear();
    typeKeys({u"ctrl+F10"_s});
    EXPECT_EQ(said, QStringList{TillOffline::CannotMessage(u"退货"_s)});
    ASSERT_TRUE(hasKeyboard(till));
    EXPECT_EQ(QApplication::focusWidget(), till->RzButtonEdit_HP);

    // Ctrl+F11 lists them; Esc gives the keys back
    int listed = 0;
    hook->on(u"frmOfflineSales"_s, [&listed](QWidget* w) {
        if (!hasKeyboard(w)) return;
        listed = w->findChild<QListWidget*>(u"lstOffline"_s)->count();
        typeKeys({u"Escape"_s});
    });
    typeKeys({u"ctrl+F11"_s});
    EXPECT_EQ(listed, 3);
    ASSERT_TRUE(hasKeyboard(till));

    server->start();
    till->FOffline->Tick();
    EXPECT_TRUE(QTest::qWaitFor([this] { return !till->FOffline->IsOffline(); }, 10000));
    EXPECT_EQ(till->FOffline->Store().PendingCount(), 0);
    EXPECT_TRUE(till->LabelOnline->text().isEmpty()) << till->LabelOnline->text().toStdString();
    EXPECT_EQ(count(u"select count(*) from LSKDZB"_s), before + 3);
    for (const QString& no : {twoWays, held, between})
        EXPECT_EQ(count(u"select count(*) from LSKDZB where DJBH = '%1' and JE = 10"_s.arg(no)), 1) << no.toStdString();
    EXPECT_EQ(server->scalarAsServer("001",
                                     "select group_concat(SFKFSID || ':' || JE, ';') from (select F.* from LSKDFK F, "
                                     "LSKDZB Z where F.ZBID = Z.ID and Z.DJBH = '" +
                                         twoWays.toStdString() + "' order by F.XH)"),
              "2:5.0;1:5.0");
    ASSERT_TRUE(hasKeyboard(till));
    typeKeys({u"1"_s, u"0"_s, u"1"_s, u"0"_s, u"0"_s, u"1"_s, u"Return"_s});
    EXPECT_EQ(lines(), 1) << "the scan after the outage reaches the code box";
}
