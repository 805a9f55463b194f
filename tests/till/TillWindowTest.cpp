// The till driven by keyboard as a cashier drives it, against a real server:
// scans, discount, payment with change, hold and recall, member, lock,
// receipt, and what happens when the server refuses a sale.

#include "TillFixture.h"
#include "commands/MenuCommands.h"
#include "pos/HeldSales.h"
#include "pos/TFrmCash.h"
#include "pos/TFrmLockScreen.h"
#include "pos/TFrmModify.h"
#include "pos/TFrmQd.h"
#include "pos/TFrmZk.h"
#include "pos/TfrmLsOut.h"
#include "pos/TfrmLskdWork.h"
#include "registers/TfrmVip.h"
#include "rights/TGlobal.h"
#include "rights/TSystemFunctionRight.h"
#include "services/ScriptedDialogService.h"
#include "session/SessionState.h"
#include "widgets/DataControls.h"
#include "widgets/DataGrid.h"
#include "widgets/ModalWindowHook.h"
#include "widgets/TableSource.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

using platform::ClientDataSet;
using platform::ScriptedDialogService;

// Walks one sale from first scan through to the next sale. Two scans of 101001 at 10 each make 20,
// F6 with a rate of 0.9 makes 18, and F9 with 100 received gives 82 back. The following scan then
// opens a bill whose number is one above the first.
TEST_F(Till, CashierRoadScanDiscountPayWithChangeThenNextSale) {
    open();
    EXPECT_EQ(till->windowTitle(), QStringLiteral("销售单"));
    EXPECT_FALSE(till->ToolBar1->isVisible());
    EXPECT_TRUE(till->PanelBottom->isVisible());
    scan(u"101001"_s);
    scan(u"101001"_s);  // the same code twice: two lines of one
    // Each scan adds its own line with quantity 1 rather than raising the first line's quantity,
    // as the check on SL below shows.
    ASSERT_EQ(lines(), 2);
    EXPECT_EQ(till->FMxDataSet->value(u"SL"_s).toDouble(), 1.0);
    // The total label shows no trailing decimals: 2 lines × 10 = 20.
    EXPECT_EQ(till->Label_HJ->text(), u"20"_s);
    const QString first = billNo();
    EXPECT_TRUE(first.startsWith(u"PS"_s)) << first.toStdString();

    // The handler is registered before F6 is pressed. It runs while the discount dialog is open,
    // because that dialog is modal inside press().
    onModal("TFrmZk", [](QWidget* w) {
        auto* zk = static_cast<TFrmZk*>(w);
        EXPECT_EQ(zk->EditZk->text(), u"1.0"_s);
        zk->EditZk->selectAll();
        QTest::keyClicks(zk->EditZk, u"0.9"_s);
        QTest::keyClick(zk->EditZk, Qt::Key_Return);  // to the OK button
        // Return in the rate box only moves focus to OK. The second Return, on the button, is what
        // accepts.
        EXPECT_EQ(zk->focusWidget(), zk->btnOk);
        QTest::keyClick(zk->focusWidget(), Qt::Key_Return);
    });
    press(Qt::Key_F6);
    // 20 × 0.9 = 18, applied to the whole sale.
    EXPECT_EQ(till->Label_HJ->text(), u"18"_s);

    QString change;
    // The change is copied out inside the handler, because the dialog and its fields are gone once
    // press() returns.
    onModal("TFrmCash", [&change](QWidget* w) {
        auto* cash = static_cast<TFrmCash*>(w);
        EXPECT_EQ(cash->EditYs->text(), u"18"_s);
        EXPECT_EQ(cash->EditSs->text(), u"18"_s);
        // Printing is ticked so the receipt reaches the preview counted further down.
        cash->chkPrint->setChecked(true);
        QTest::keyClicks(cash->EditSs, u"100"_s);  // replaces the selected amount
        QTest::keyClick(cash->EditSs, Qt::Key_Return);
        // EditZl is read before confirming: 100 received − 18 due = 82.
        change = cash->EditZl->text();
        QTest::keyClick(cash->focusWidget(), Qt::Key_Return);
    });
    press(Qt::Key_F9);
    EXPECT_EQ(change, u"82"_s);

    // empty and ready; the sale whole with its ledger rows, valued at cost (no
    // stock on hand: the purchase price, 1.60) and the line keeping that cost
    EXPECT_EQ(lines(), 0);
    EXPECT_TRUE(till->FZbDataSet->isEmpty());
    EXPECT_EQ(till->Label_HJ->text(), u"0"_s);
    const QString where = QStringLiteral(" where DJBH = '%1'").arg(first);
    // The header keeps the discounted total, 18, and the store.
    EXPECT_EQ(count(u"select count(*) from LSKDZB"_s + where + u" and JE = 18 and CKID = 1"_s), 1);
    // Each line stores the sale's rate in NSL and keeps its own quantity of 1.
    EXPECT_EQ(count(u"select count(*) from LSKD"_s + where + u" and NSL = 0.9 and SL = 1"_s), 2);
    // One ledger row per line: Flag -1, bill type PS, and valued at the 1.60 cost rather than the
    // selling price.
    EXPECT_EQ(
        count(u"select count(*) from Inv_ItemList"_s + where + u" and Flag = -1 and BillType = 'PS' and JE = 1.6"_s),
        2);
    EXPECT_EQ(count(u"select count(*) from LSKD"_s + where + u" and CBDJ = 1.6"_s), 2);

    // the receipt went to the print layer with what was received and given back
    const auto previews = dialogs->prompts(ScriptedDialogService::Kind::PrintPreview);
    ASSERT_EQ(previews.size(), 1);
    // Column 0 holds each receipt row's label and column 4 its amount; they are joined with '='
    // for the checks.
    const platform::SimpleTable receipt = till->FLastReceipt.Table();
    QStringList texts;
    for (int r = 0; r < receipt.rowCount(); ++r) texts << receipt.text(r, 0) + u"="_s + receipt.text(r, 4);
    EXPECT_TRUE(texts.contains(u"实收=100.00"_s)) << texts.join(u' ').toStdString();
    EXPECT_TRUE(texts.contains(u"找零=82.00"_s));
    EXPECT_TRUE(texts.contains(u"合计=18.00"_s));
    // Painting the preview into a PDF in a temporary folder proves it actually renders; a file
    // size of zero would mean nothing was drawn.
    QTemporaryDir dir;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(u"receipt.pdf"_s));
    previews.first().paint(printer);
    EXPECT_GT(QFileInfo(dir.filePath(u"receipt.pdf"_s)).size(), 0);

    // the next scan starts the next sale
    scan(u"101002"_s);
    EXPECT_EQ(lines(), 1);
    EXPECT_NE(billNo(), first);
    // Bill numbers run consecutively, so the new number's numeric part is the first one's plus
    // one.
    EXPECT_EQ(BillNoToNumber(billNo()), BillNoToNumber(first) + 1);
}

// The code box is trimmed before lookup. An unknown code shows a message and leaves its text,
// blanks included, in place; a bar code with blanks still finds goods 101002.
TEST_F(Till, UnknownCodeChangesNothingBarCodeAndBlanksFindTheGoods) {
    open();
    scan(u"  999999 "_s);
    EXPECT_EQ(dialogs->messageTexts().value(0), u"没有该编号的货品"_s);
    EXPECT_TRUE(till->FZbDataSet->isEmpty());
    EXPECT_EQ(lines(), 0);
    EXPECT_EQ(till->RzButtonEdit_HP->text(), u"  999999 "_s);  // left to be corrected

    till->RzButtonEdit_HP->clear();
    scan(u" 6901234567892 "_s);  // a scanner's bar code with blanks
    ASSERT_EQ(lines(), 1);
    // The bar code resolves to the item code 101002 and its price of 10.
    EXPECT_EQ(till->FMxDataSet->value(u"aBH"_s).toString(), u"101002"_s);
    EXPECT_EQ(till->FMxDataSet->value(u"DJ"_s).toDouble(), 10.0);

    // the quantity box applies to the next goods, then is 1 again
    till->EditSL->setText(u"3"_s);
    scan(u"101003"_s);
    EXPECT_EQ(till->FMxDataSet->value(u"SL"_s).toDouble(), 3.0);
    EXPECT_EQ(till->EditSL->text(), u"1"_s);
}

// Each case builds a fresh discount dialog and calls accept() directly, so no till or server is
// involved. An empty message means the rate was accepted. "0." is refused like 0, so the accepted
// range is above 0 up to and including 1.
TEST_F(Till, DiscountMustLieAboveZeroUpToOne) {
    struct Case {
        const char* typed;
        const char* message;  // "" when accepted
    } cases[] = {{"", "折扣不能为空!"},
                 {"1.5", "请输入折扣：0-1之间"},
                 {"0", "请输入折扣：0-1之间"},
                 {"0.", "请输入折扣：0-1之间"},
                 {"0.85", ""},
                 {"1", ""}};
    for (const Case& c : cases) {
        // Clearing first makes value(0) this case's message, not a leftover from the case before.
        dialogs->clear();
        TFrmZk zk;
        zk.EditZk->clear();
        QTest::keyClicks(zk.EditZk, QString::fromUtf8(c.typed));
        zk.accept();
        EXPECT_EQ(dialogs->messageTexts().value(0), QString::fromUtf8(c.message)) << c.typed;
        // The dialog is accepted exactly when no message was expected.
        EXPECT_EQ(zk.result() == QDialog::Accepted, *c.message == 0) << c.typed;
    }
    TFrmZk zk;
    zk.EditZk->clear();
    QTest::keyClicks(zk.EditZk, u"0.a8-"_s);  // only digits and the point get through
    EXPECT_EQ(zk.EditZk->text(), u"0.8"_s);
    // Two beeps, one each for the refused 'a' and '-'.
    EXPECT_EQ(dialogs->prompts(ScriptedDialogService::Kind::Beep).size(), 2);
}

// Zero, text and infinity are each refused before any goods are looked up. No line is added, and
// the quantity box goes back to 1.
TEST_F(Till, QuantityBoxTakesOnlyAFiniteNumberOtherThanZero) {
    open();
    for (const char* typed : {"0", "abc", "inf"}) {
        dialogs->clear();
        till->EditSL->setText(QString::fromLatin1(typed));
        scan(QStringLiteral("101001"));
        EXPECT_EQ(dialogs->messageTexts().value(0), QStringLiteral("请输入正确的数量！")) << typed;
        EXPECT_EQ(lines(), 0) << typed;
        EXPECT_EQ(till->EditSL->text(), QStringLiteral("1")) << typed;
        // The code box is emptied so the next case starts from a blank scan.
        till->RzButtonEdit_HP->clear();
    }
}

// With 18 due: 17.99 is refused as short, "abc" as not an amount, 18 gives 0 change and 20.5 gives
// 2.5. A refused amount leaves the change at "0".
TEST_F(Till, PaymentTakesOnlyAnAmountThatCoversTheSale) {
    struct Case {
        const char* received;
        const char* message;  // "" when taken
        const char* change;
    } cases[] = {
        {"17.99", "实收金额不足！", "0"}, {"abc", "请输入实收金额！", "0"}, {"18", "", "0"}, {"20.5", "", "2.5"}};
    for (const Case& c : cases) {
        dialogs->clear();
        TFrmCash cash;
        cash.SetAmountDue(u"18"_s);
        cash.EditSs->setText(QString::fromUtf8(c.received));
        cash.accept();
        EXPECT_EQ(dialogs->messageTexts().value(0), QString::fromUtf8(c.message)) << c.received;
        EXPECT_EQ(cash.result() == QDialog::Accepted, *c.message == 0) << c.received;
        EXPECT_EQ(cash.EditZl->text(), QString::fromUtf8(c.change)) << c.received;
    }
}

// F5 edits the current line. Cancel keeps quantity 1 and the total of 20, while OK with 3 gives 3
// × 10 + 10 = 40.
TEST_F(Till, ChangeLineOkStoresCancelTakesBackWhatWasTyped) {
    open();
    scan(u"101001"_s);
    scan(u"101002"_s);
    press(Qt::Key_Up);  // the arrows choose the line from the code box
    // After two scans the second line is current; Up moves to the first, record number 1.
    ASSERT_EQ(till->FMxDataSet->recNo(), 1);
    onModal("TFrmModify", [](QWidget* w) {
        auto* m = static_cast<TFrmModify*>(w);
        EXPECT_EQ(m->EditBH->text(), u"101001"_s);
        // Selecting first makes the typed 5 replace the 1, so Cancel is tested against a real
        // change.
        m->EditSL->selectAll();
        QTest::keyClicks(m->EditSL, u"5"_s);
        m->btnCancel->click();
    });
    press(Qt::Key_F5);
    EXPECT_EQ(till->FMxDataSet->value(u"SL"_s).toDouble(), 1.0);
    EXPECT_EQ(till->Label_HJ->text(), u"20"_s);

    onModal("TFrmModify", [](QWidget* w) {
        auto* m = static_cast<TFrmModify*>(w);
        // Focus and selection are set so the typed 3 replaces the old quantity rather than joining
        // it.
        m->EditSL->setFocus();
        m->EditSL->selectAll();
        QTest::keyClicks(m->EditSL, u"3"_s);
        m->btnOk->click();
    });
    press(Qt::Key_F5);
    EXPECT_EQ(till->FMxDataSet->value(u"SL"_s).toDouble(), 3.0);
    EXPECT_EQ(till->Label_HJ->text(), u"40"_s);

    // F7 removes the current line after asking
    dialogs->queueAnswer(platform::Yes);
    // The queued Yes answers the removal question that F7 asks.
    press(Qt::Key_F7);
    ASSERT_EQ(lines(), 1);
    EXPECT_EQ(till->FMxDataSet->value(u"aBH"_s).toString(), u"101002"_s);
    // Only 101002, at 10, is left.
    EXPECT_EQ(till->Label_HJ->text(), u"10"_s);
}

// The quantity box opens with its text selected: what the cashier types
// replaces it instead of being appended to it.
TEST_F(Till, ChangeLineTypedQuantityReplacesTheOldOne) {
    // No selectAll here, unlike the test above. If the dialog did not open with the quantity
    // selected, typing 6 after the existing 1 would give 16 instead of 6.
    open();
    scan(u"101001"_s);
    onModal("TFrmModify", [](QWidget* w) {
        auto* m = static_cast<TFrmModify*>(w);
        // The dialog is made active so focusWidget() reports its own focus rather than the till's.
        QApplication::setActiveWindow(m);
        ASSERT_EQ(QApplication::focusWidget(), m->EditSL);
        QTest::keyClicks(m->EditSL, u"6"_s);
        m->btnOk->click();
    });
    press(Qt::Key_F5);
    EXPECT_EQ(till->FMxDataSet->value(u"SL"_s).toDouble(), 6.0);
}

// A sale counts when it is paid: holding writes no ledger rows, the payment
// writes each line once.
TEST_F(Till, EveryLineIsInTheLedgerOnceWhateverTheHoldsAndRecalls) {
    // Each road is a run of till actions on one sale. The ledger is checked after every step, so a
    // stray write from a hold or recall shows up at once.
    const std::vector<std::vector<const char*>> roads = {
        {"hold", "recall", "pay"},
        {"hold", "recall", "hold", "recall", "pay"},
        {"hold", "recall", "scan", "hold", "recall", "pay"},
    };
    open();
    for (const auto& road : roads) {
        scan(u"101001"_s);
        scan(u"101002"_s);
        const QString no = billNo();
        // The count starts at the two scanned lines, and a scan step adds one: the third road ends
        // with 3 lines and 3 ledger rows.
        int expected = 2;
        for (const char* step : road) {
            const std::string s = step;
            if (s == "hold")
                hold();
            else if (s == "recall")
                recall();
            else if (s == "scan")
                scan(u"101003"_s), ++expected;
            else
                pay(u"100"_s);
            // Ledger rows appear only on payment. Every hold or recall before it must leave 0.
            EXPECT_EQ(ledgerRows(no), s == "pay" ? expected : 0) << s << " of " << road.size();
        }
        EXPECT_EQ(count(u"select count(*) from LSKD where DJBH = '"_s + no + u"'"_s), expected);
        // A paid sale ends with an empty BillType, neither held nor recalled.
        EXPECT_EQ(scalar(u"select BillType from LSKDZB where DJBH = '"_s + no + u"'"_s).toString(), u""_s);
        EXPECT_TRUE(till->FZbDataSet->isEmpty());
    }
    // a cancelled recall leaves the window as it was
    scan(u"101001"_s);
    const QString held = billNo();
    hold();
    // F4 lists the held sales, and Cancel closes the list without taking any. The window stays
    // empty and the sale stays on hold as '1'.
    onModal("TFrmQd", [](QWidget* w) { static_cast<TFrmQd*>(w)->btnCancel->click(); });
    press(Qt::Key_F4);
    EXPECT_TRUE(till->FZbDataSet->isEmpty());
    EXPECT_EQ(scalar(u"select BillType from LSKDZB where DJBH = '"_s + held + u"'"_s).toString(), u"1"_s);
    // a sale in progress is not thrown away by a recall
    scan(u"101002"_s);
    // F4 with unpaid lines on screen is refused with a message, and the line is kept.
    press(Qt::Key_F4);
    EXPECT_TRUE(dialogs->messageTexts().contains(u"当前销售单尚未收款，请先收款或挂单！"_s));
    EXPECT_EQ(lines(), 1);
}

// Two tills race for one held sale. The handler claims it over a second connection while the list
// is open, then picks it with Return. This till gets the taken message and stays empty.
TEST_F(Till, OfTwoTillsRecallingOneHeldSaleOnlyOneGetsIt) {
    open();
    scan(u"101001"_s);
    const QString no = billNo();
    hold();
    // The bill number's numeric part is the ID handed to ClaimHeldSale.
    const qint64 id = BillNoToNumber(no);
    auto other = secondClient();
    onModal("TFrmQd", [&](QWidget* w) {
        // Exactly the one held sale is listed.
        EXPECT_EQ(static_cast<TFrmQd*>(w)->cdsHeld->recordCount(), 1);
        EXPECT_TRUE(ClaimHeldSale(*other, id));  // the other till is quicker
        QTest::keyClick(static_cast<TFrmQd*>(w)->DBGrid1, Qt::Key_Return);
    });
    press(Qt::Key_F4);
    EXPECT_TRUE(dialogs->messageTexts().contains(HeldSaleTakenMessage()));
    EXPECT_TRUE(till->FZbDataSet->isEmpty());
    // A second claim of the same sale fails.
    EXPECT_FALSE(ClaimHeldSale(*other, id));  // taken once only
}

// F8 on a recalled, stored sale removes its header, lines and ledger rows. A sale that was never
// stored is simply cleared from the window.
TEST_F(Till, DeleteSaleRemovesLinesHeaderAndLedgerRows) {
    open();
    scan(u"101001"_s);
    scan(u"101002"_s);
    const QString no = billNo();
    hold();
    // Holding wrote no ledger rows, so the ledger check after deleting can only stay at 0.
    ASSERT_EQ(ledgerRows(no), 0);
    recall();
    ASSERT_EQ(lines(), 2);
    dialogs->queueAnswer(platform::Yes);
    press(Qt::Key_F8);
    EXPECT_EQ(count(u"select count(*) from LSKDZB where DJBH = '"_s + no + u"'"_s), 0);
    EXPECT_EQ(count(u"select count(*) from LSKD where DJBH = '"_s + no + u"'"_s), 0);
    EXPECT_EQ(ledgerRows(no), 0);
    EXPECT_TRUE(till->FZbDataSet->isEmpty());

    // a sale never stored just goes
    scan(u"101001"_s);
    // The queued Yes confirms the F8 question.
    dialogs->queueAnswer(platform::Yes);
    press(Qt::Key_F8);
    EXPECT_EQ(lines(), 0);
    EXPECT_EQ(count(u"select count(*) from LSKDZB"_s), 0);
}

// The ledger insert is refused after the lines and header went in. Nothing of the sale may remain
// on the server, and the window keeps its lines, number and total. Once the refusal is lifted,
// paying again stores it under the same number.
TEST_F(Till, RefusedSaleStaysOnScreenAndNothingIsStored) {
    open();
    scan(u"101001"_s);
    scan(u"101002"_s);
    const QString no = billNo();
    refuseInserts(u"Inv_ItemList"_s);  // the ledger fails after lines and header went in
    pay(u"50"_s);
    ASSERT_FALSE(dialogs->messageTexts().isEmpty());
    EXPECT_TRUE(dialogs->messageTexts().last().contains(u"库存记帐失败"_s))
        << dialogs->messageTexts().last().toStdString();
    EXPECT_EQ(lines(), 2);
    EXPECT_EQ(billNo(), no);
    EXPECT_EQ(till->Label_HJ->text(), u"20"_s);
    EXPECT_EQ(count(u"select count(*) from LSKDZB"_s), 0);
    EXPECT_EQ(count(u"select count(*) from LSKD"_s), 0);
    EXPECT_EQ(ledgerRows(no), 0);

    // Passing false turns the refusal for Inv_ItemList off again.
    refuseInserts(u"Inv_ItemList"_s, false);
    pay(u"50"_s);
    EXPECT_EQ(lines(), 0);
    EXPECT_EQ(count(u"select count(*) from LSKD where DJBH = '"_s + no + u"'"_s), 2);
    EXPECT_EQ(ledgerRows(no), 2);
}

// F2 locks the till. Escape does not close the lock, another user is refused, and SYS with a wrong
// password is refused. Only those two messages are shown, so the third try unlocks.
TEST_F(Till, LockOpensOnlyForTheCashierOrSysAndKeepsTheSale) {
    open();
    scan(u"101001"_s);
    std::vector<std::pair<QString, QString>> tries = {{u"ABC"_s, u""_s}, {u"SYS"_s, u"wrong"_s}, {u"SYS"_s, u""_s}};
    bool stillLockedAfterEsc = false;
    onModal("TFrmLockScreen", [&](QWidget* w) {
        auto* lock = static_cast<TFrmLockScreen*>(w);
        QTest::keyClick(lock->EditPassword, Qt::Key_Escape);
        // Read right after Escape: a lock still visible proves Escape cannot dismiss it.
        stillLockedAfterEsc = lock->isVisible();
        for (const auto& [user, password] : tries) {
            lock->EditUser->setText(user);
            lock->EditPassword->setText(password);
            QTest::keyClick(lock->EditPassword, Qt::Key_Return);
        }
    });
    press(Qt::Key_F2);
    EXPECT_TRUE(stillLockedAfterEsc);
    const QStringList shown = dialogs->messageTexts();
    ASSERT_EQ(shown.size(), 2) << shown.join(u' ').toStdString();
    EXPECT_EQ(shown[0], u"只有当前收银员或系统管理员才能解锁！"_s);
    EXPECT_EQ(shown[1], u"密码错误，不能解锁！"_s);
    EXPECT_EQ(lines(), 1);  // the sale is still there
    // Focus returns to the code box so scanning carries on at once.
    EXPECT_EQ(till->focusWidget(), till->RzButtonEdit_HP);
    scan(u"101002"_s);  // the check's own sign-in left the till's as it was
    EXPECT_EQ(lines(), 2);
}

// F12 opens the member register, and choosing card V0001 with the select button attaches that
// member. The till shows the member's name and rate, and the paid header keeps the member's ID,
// which joins back to the name.
TEST_F(Till, MemberButtonStoresTheMembersIdAndTheReportsReadItsName) {
    open();
    onModal("TfrmVip", [](QWidget* w) {
        auto* reg = static_cast<TfrmVip*>(w);
        ASSERT_TRUE(reg->FDataSet->locate(u"VIPCardID"_s, {u"V0001"_s}));
        reg->btnSelectExit->click();
    });
    press(Qt::Key_F12);
    EXPECT_EQ(till->DBEditVIP->text(), u"李明"_s);
    const QLabel* status = till->findChild<QLabel*>(u"LabelReceipt"_s);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), u"会员 李明：会员折扣 95 折（售价 × 0.95）"_s);
    scan(u"101001"_s);
    const QString no = billNo();
    pay(u"10"_s);
    // The paid sale's header carries the chosen member's ID.
    EXPECT_EQ(count(u"select VIPID from LSKDZB where DJBH = '"_s + no + u"'"_s), 1);
    EXPECT_EQ(
        scalar(u"select V.VIPName from LSKDZB Z, VIP V where Z.VIPID = V.ID and Z.DJBH = '"_s + no + u"'"_s).toString(),
        u"李明"_s);
}

// Closing with lines and answering Yes stores the sale on hold as '1' with no ledger rows. A
// recalled sale shows '2' while on screen, and closing with No returns it to '1'. The retail list
// then opens it for viewing only.
TEST_F(Till, LeavingWithASaleKeepsItOnHoldAndAStoredSaleShowsReadOnly) {
    open();
    scan(u"101001"_s);
    const QString no = billNo();
    dialogs->queueAnswer(platform::Yes);  // keep it
    till->close();
    EXPECT_FALSE(till->isVisible());
    EXPECT_EQ(scalar(u"select BillType from LSKDZB where DJBH = '"_s + no + u"'"_s).toString(), u"1"_s);
    EXPECT_EQ(ledgerRows(no), 0);
    // The closed till is deleted so the next open() builds a new one.
    delete till.data();

    // a recalled sale given up unpaid goes back on hold
    open();
    recall();
    ASSERT_EQ(billNo(), no);
    // '2' marks a held sale while it is recalled onto a till.
    EXPECT_EQ(scalar(u"select BillType from LSKDZB where DJBH = '"_s + no + u"'"_s).toString(), u"2"_s);
    dialogs->queueAnswer(platform::No);
    till->close();
    EXPECT_EQ(scalar(u"select BillType from LSKDZB where DJBH = '"_s + no + u"'"_s).toString(), u"1"_s);
    EXPECT_EQ(ledgerRows(no), 0);
    delete till.data();
    // the retail list opens the stored sale read-only, whichever way it is opened
    TfrmLskdWork list;
    list.show();
    QApplication::setActiveWindow(&list);
    ASSERT_EQ(list.FDataSet->recordCount(), 1);
    int shown = -1;
    bool selling = true, titleEnabled = true;
    onModal("TfrmLsOut", [&](QWidget* w) {
        auto* sale = static_cast<TfrmLsOut*>(w);
        shown = sale->FMxDataSet->recordCount();
        // Hidden selling panels and a disabled title mark a view that cannot change the sale.
        selling = sale->PanelBottom->isVisible() || sale->PanelRight->isVisible();
        titleEnabled = sale->pTitle->isEnabled();
        sale->aDelSale->trigger();  // nothing to do in a view
        sale->close();
    });
    list.aModify->trigger();
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(selling);
    EXPECT_FALSE(titleEnabled);
    // The delete in the view removed nothing: the single line is still stored.
    EXPECT_EQ(count(u"select count(*) from LSKD"_s), 1);
}

// POS单总表 offers no delete for a paid sale (a return takes it back) and
// refuses it if asked; a sale on hold can still be deleted there.
TEST_F(Till, TheRetailListDeletesAHeldSaleButNeverAPaidOne) {
    // One sale is paid and one is left on hold. For the paid one the delete action is disabled,
    // and a direct delete is refused with the message pointing to a return; its line and ledger
    // row stay. The held one can be deleted.
    open();
    scan(u"101001"_s);
    const QString paid = billNo();
    pay(u"10"_s);
    scan(u"101002"_s);
    const QString held = billNo();
    dialogs->queueAnswer(platform::Yes);  // kept on hold
    till->close();
    delete till.data();
    dialogs->clear();

    TfrmLskdWork list;
    list.show();
    QApplication::setActiveWindow(&list);
    ASSERT_TRUE(list.FDataSet->locate(u"DJBH"_s, {paid}));
    EXPECT_FALSE(list.aDel->isEnabled());
    list.DeleteCurrentRow();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{u"已付款的零售单不能删除，请用退货冲回！"_s});
    EXPECT_EQ(count(u"select count(*) from LSKD where DJBH = '"_s + paid + u"'"_s), 1);
    // The paid one-line sale keeps its single ledger row.
    EXPECT_EQ(ledgerRows(paid), 1);
    dialogs->clear();

    ASSERT_TRUE(list.FDataSet->locate(u"DJBH"_s, {held}));
    EXPECT_TRUE(list.aDel->isEnabled());
    dialogs->queueAnswer(platform::Yes);
    list.DeleteCurrentRow();
    EXPECT_EQ(count(u"select count(*) from LSKDZB where DJBH = '"_s + held + u"'"_s), 0);
}

// A cashier's retail list holds the cashier's own sales and totals; a group
// given 全部销售 sees every cashier's, as SYS does.
TEST_F(Till, ACashierSeesTheOwnSalesInTheRetailListUnlessGivenAll) {
    // Both sales are made by the signed-in cashier, and the second is then moved to another
    // cashier on the server. The list shows only the cashier's own sale and total unless the
    // group's rights for mnuXXKD include AllSales.
    signInCashier();
    open();
    scan(u"101001"_s);
    const QString own = billNo();
    pay(u"10"_s);
    scan(u"101002"_s);
    const QString other = billNo();
    pay(u"20"_s);
    till->close();
    delete till.data();
    // CZY is rewritten directly so the second sale belongs to a different cashier.
    server->runTool("001", u"update LSKDZB set CZY = '另一收银员' where DJBH = '%1'"_s.arg(other));
    const double ownAmount = scalar(u"select JE from LSKDZB where DJBH = '%1'"_s.arg(own)).toDouble();
    const double otherAmount = scalar(u"select JE from LSKDZB where DJBH = '%1'"_s.arg(other)).toDouble();
    ASSERT_GT(ownAmount, 0);
    ASSERT_GT(otherAmount, 0);

    const auto listed = [](TfrmLskdWork& list) {
        QStringList numbers;
        for (int r = 0; r < list.FDataSet->recordCount(); ++r)
            numbers << list.FDataSet->valueAt(r, list.FDataSet->fieldByName(u"DJBH"_s)->index()).toString();
        return numbers;
    };
    const struct {
        const char* items;
        bool all;
    } cases[] = {{"Run", false}, {"Run,AllSales", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items);
        // The group's rights are rewritten before each list is built, giving one list per rights
        // setting.
        server->runAsServer("001", std::string("update Sys_GroupFuncRight set FuncItems = '") + c.items +
                                       "' where UserGroupNo = '收银组' and ObjectName = 'mnuXXKD'");
        TfrmLskdWork list;
        list.show();
        const QStringList numbers = listed(list);
        EXPECT_TRUE(numbers.contains(own));
        EXPECT_EQ(numbers.contains(other), c.all);
        // The footer sum of the aSKJE column must match the sales listed: the own amount alone, or
        // both amounts.
        const int amount = list.DBGrid1->findColumn(u"aSKJE"_s);
        EXPECT_NEAR(list.DBGrid1->footerSum(amount), c.all ? ownAmount + otherAmount : ownAmount, 0.001);
        list.close();
    }
}

// Both menu entries open the till titled 销售单, and Escape in the code box closes it. The shift
// dialog is answered with two Returns.
TEST_F(Till, FrontDeskSalesMenuAndNavigationOpenTheTill) {
    // the first entry opens the cashier's shift with its float; the second finds it open
    onModal("TFrmShiftOpen", [](QWidget* w) {
        QTest::keyClick(w->focusWidget(), Qt::Key_Return);
        QTest::keyClick(w->focusWidget(), Qt::Key_Return);
    });
    for (const char* item : {"mnuXXKD", "mnuLl"}) {
        // Neither entry is marked pending, so each runs as a real command.
        EXPECT_FALSE(commands::isPendingMenuItem(QLatin1String(item)));
        QString caption;
        onModal("TfrmLsOut", [&caption](QWidget* w) {
            caption = w->windowTitle();
            QTest::keyClick(static_cast<TfrmLsOut*>(w)->RzButtonEdit_HP, Qt::Key_Escape);
        });
        EXPECT_TRUE(commands::runMenuCommand(QLatin1String(item), nullptr));
        EXPECT_EQ(caption, u"销售单"_s) << item;
    }
    // One shift row and a highest ZT of 0: the shift was opened only once across both entries.
    EXPECT_EQ(server->scalarAsServer("001", "select count(*) || '|' || max(ZT) from LSBC"), "1|0");
}
