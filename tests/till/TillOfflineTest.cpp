// Two tills selling through an outage of the server and bringing every sale
// home once. Till 1 is the window of this test; till 2 runs in a process of
// its own (this program started again with SHOPDESK_TILL_CHILD set), so that
// it can be killed with SIGKILL while it uploads and started again. What
// the server stored is read back from its database.

#include "FakeReceiptPrinter.h"
#include "ProtocolBatch.h"
#include "TestRegistry.h"
#include "TillFixture.h"
#include "TillShiftCall.h"
#include "data/TData.h"
#include "net/ServerConnection.h"
#include "pos/TFrmCash.h"
#include "pos/TFrmDaySales.h"
#include "pos/TFrmReprint.h"
#include "pos/TillLocalStore.h"
#include "pos/TillOffline.h"
#include "pos/TillReceipts.h"
#include "printing/GbkText.h"
#include "rights/TGlobal.h"
#include "rights/TSystemFunctionRight.h"
#include "session/SysConfig.h"

#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTableWidget>
#include <QTest>

#include <chrono>
#include <iostream>
#include <random>
#include <string>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

const char* kChildVariable = "SHOPDESK_TILL_CHILD";

// The cashier's keys on a till window, shared by both tills.
struct Keys {
    TfrmLsOut* till;
    platform::ModalWindowHook& hook;
    platform::ScriptedDialogService& dialogs;

    void onModal(const char* name, std::function<void(QWidget*)> act) {
        hook.on(QLatin1String(name), [act](QWidget* w) {
            QApplication::setActiveWindow(w);
            act(w);
        });
    }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QApplication::setActiveWindow(till);
        QTest::keyClick(till->focusWidget() ? till->focusWidget() : till, Qt::Key(key), modifiers);
    }
    void scan(const QString& code) {
        QApplication::setActiveWindow(till);
        QTest::keyClicks(till->RzButtonEdit_HP, code);
        QTest::keyClick(till->RzButtonEdit_HP, Qt::Key_Return);
    }
    void payCash(const QString& received) {
        onModal("TFrmCash", [received](QWidget* w) {
            auto* cash = static_cast<TFrmCash*>(w);
            cash->chkPrint->setChecked(false);
            QTest::keyClicks(cash->EditSs, received);
            QTest::keyClick(cash->EditSs, Qt::Key_Return);
            QTest::keyClick(cash->btnOk, Qt::Key_Return);
        });
        press(Qt::Key_F9);
    }
    // Down to the bank transfer, `transfer`, then the rest in cash.
    void payTwoWays(const QString& transfer, const QString& cash) {
        onModal("TFrmCash", [transfer, cash](QWidget* w) {
            auto* dialog = static_cast<TFrmCash*>(w);
            dialog->chkPrint->setChecked(false);
            QTest::keyClick(dialog->EditSs, Qt::Key_Down);
            QTest::keyClicks(dialog->EditSs, transfer);
            QTest::keyClick(dialog->EditSs, Qt::Key_Return);
            QTest::keyClicks(dialog->EditSs, cash);
            QTest::keyClick(dialog->EditSs, Qt::Key_Return);
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
        });
        press(Qt::Key_F9);
    }
    void hold() {
        dialogs.queueAnswer(platform::Yes);
        press(Qt::Key_F3);
    }
    // F4 and Enter on the first sale held on this till.
    void recall() {
        onModal("frmQdLocal",
                [](QWidget* w) { QTest::keyClick(w->findChild<QListWidget*>(u"lstHeld"_s), Qt::Key_Return); });
        press(Qt::Key_F4);
    }
    int lines() const { return till->FMxDataSet->recordCount(); }
    // F10 with `billNo` typed over the number offered.
    void reprint(const QString& billNo) {
        onModal("TFrmReprint", [billNo](QWidget* w) {
            auto* dialog = static_cast<TFrmReprint*>(w);
            QTest::keyClicks(dialog->EditBillNo, billNo);
            QTest::keyClick(dialog->EditBillNo, Qt::Key_Return);
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
        });
        press(Qt::Key_F10);
    }
    // F11: the numbers listed (with the temporary one a sale had, if any),
    // then Enter on the first row and Esc.
    QStringList daySales() {
        QStringList listed;
        onModal("TFrmDaySales", [&listed](QWidget* w) {
            auto* list = static_cast<TFrmDaySales*>(w);
            for (list->cdsSales->first(); !list->cdsSales->eof(); list->cdsSales->next())
                listed << (list->cdsSales->value(u"DJBH"_s).toString() + u' ' +
                           list->cdsSales->value(u"ManualBillNo"_s).toString())
                              .trimmed();
            list->cdsSales->first();
            QTest::keyClick(list->DBGrid1, Qt::Key_Return);
            QTest::keyClick(list->DBGrid1, Qt::Key_Escape);
        });
        press(Qt::Key_F11);
        return listed;
    }
};

void usePrinter(quint16 port) {
    const QString config = session::SysConfigPath();
    session::WriteSysConfigValue(config, u"ReceiptPrinter"_s, u"127.0.0.1:%1"_s.arg(port));
    session::WriteSysConfigValue(config, u"ReceiptWidth"_s, u"58"_s);
}

// Ten paid sales (12 lines at 10.00 each when the goods cost 10): one held
// and recalled, one paid by transfer and cash. Every payment empties the
// window; a failure says which sale.
void sellTen(Keys& k) {
    k.scan(u"101001"_s);
    k.payCash(u"10"_s);
    ASSERT_EQ(k.lines(), 0) << "sale 1";
    k.scan(u"101001"_s);
    k.scan(u"6901234567892"_s);  // 101002 by its bar code
    k.payTwoWays(u"5"_s, u"15"_s);
    ASSERT_EQ(k.lines(), 0) << "sale 2 (two ways)";
    k.scan(u"101002"_s);
    k.hold();
    ASSERT_EQ(k.lines(), 0) << "held";
    k.scan(u"101001"_s);
    k.payCash(u"10"_s);
    ASSERT_EQ(k.lines(), 0) << "sale 3";
    k.recall();
    ASSERT_EQ(k.lines(), 1) << "recalled";
    k.scan(u"101001"_s);
    k.payCash(u"20"_s);
    ASSERT_EQ(k.lines(), 0) << "sale 4 (recalled)";
    for (int i = 5; i <= 10; ++i) {
        k.scan(u"101002"_s);
        k.payCash(u"10"_s);
        ASSERT_EQ(k.lines(), 0) << "sale " << i;
    }
}

// The till's next tick finds the server again (its port tried without
// waiting, then the upload): false when it did not within the time.
bool reconnect(TillOffline& offline) {
    offline.Tick();
    for (int i = 0; i < 400 && offline.IsOffline(); ++i) QTest::qWait(25);
    return !offline.IsOffline();
}

// The next line the other process writes that starts with "TILL ", without
// the mark; empty when it did not come in time.
QString tillLine(QProcess& p, int seconds = 120) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        while (p.canReadLine()) {
            const QString line = QString::fromUtf8(p.readLine()).trimmed();
            if (line.startsWith(u"TILL "_s)) return line.mid(5);
        }
        if (p.state() == QProcess::NotRunning) return {};
        p.waitForReadyRead(200);
    }
    return {};
}

class OfflineTill : public Till {
protected:
    int count(const QString& sql) { return std::stoi(server->scalarAsServer("001", sql.toStdString())); }
    QString text(const QString& sql) {
        return QString::fromStdString(server->scalarAsServer("001", sql.toStdString()));
    }

    // Till 2 in its own process: "sell" opens it and sells when told,
    // "restart" opens it (which uploads what is left) and says how it stands.
    void startChild(QProcess& p, const QString& mode) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kChildVariable), u"%1;%2"_s.arg(server->port()).arg(mode));
        env.insert(u"SHOPDESK_HOME"_s, homeTwo.path());
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.start(QCoreApplication::applicationFilePath(), {u"--gtest_filter=OfflineTillChild.*"_s});
        ASSERT_TRUE(p.waitForStarted());
    }
    static void tell(QProcess& p, const char* line) {
        p.write(line);
        p.write("\n");
        p.waitForBytesWritten();
    }

    QTemporaryDir homeTwo;
};

TEST_F(OfflineTill, TwoTillsSellThroughAnOutageAndEachSaleIsStoredOnceWithItsLedgerAndPayments) {
    signInCashier();
    session::WriteSysConfigValue(session::SysConfigPath(), QString(shopdesk::till::kTillNameKey), u"T001"_s);
    const int salesBefore = count(u"select count(*) from LSKDZB"_s);
    const QString numbersBefore = text(u"select ifnull(group_concat(quote(DJBH)), '''''') from LSKDZB"_s);
    open();
    ASSERT_TRUE(till->FOffline);
    EXPECT_FALSE(till->FOffline->IsOffline()) << till->FOffline->LastProblem().toStdString();
    EXPECT_TRUE(till->LabelOnline->text().isEmpty());

    QProcess two;
    startChild(two, u"sell"_s);
    ASSERT_EQ(tillLine(two), u"ready"_s) << two.readAllStandardError().toStdString();

    server->stop();
    Keys keys{till, *hook, *dialogs};
    sellTen(keys);
    EXPECT_TRUE(till->FOffline->IsOffline());
    EXPECT_TRUE(till->LabelOnline->text().startsWith(u"离线"_s)) << till->LabelOnline->text().toStdString();
    EXPECT_EQ(till->FOffline->Store().PendingCount(), 10);
    tell(two, "sell");
    ASSERT_EQ(tillLine(two), u"sold 10"_s) << two.readAllStandardError().toStdString();
    // the server's price changes while the tills cannot see it
    server->runAsServer("001", "update HP set JQJ = 12 where BH = '101001'");
    // what waits for the server says so
    dialogs->clear();
    keys.press(Qt::Key_F10, Qt::ControlModifier);
    EXPECT_EQ(dialogs->messageTexts(), QStringList{TillOffline::CannotMessage(u"退货"_s)});

    server->start();
    // till 2 is killed while it uploads, then started again
    std::random_device seed;
    const int delay = std::uniform_int_distribution<int>(0, 80)(seed);
    tell(two, "upload");
    ASSERT_EQ(tillLine(two), u"uploading"_s);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    two.kill();
    two.waitForFinished();
    const int storedAtKill = count(u"select count(*) from LSKDZB"_s) - salesBefore;
    std::cout << "till 2 killed " << delay << " ms into its upload, " << storedAtKill << " sales stored by then\n";
    QProcess again;
    startChild(again, u"restart"_s);
    EXPECT_EQ(tillLine(again), u"pending 0 refused 0"_s) << again.readAllStandardError().toStdString();
    again.waitForFinished();

    // till 1 finds the server on its next tick and uploads
    EXPECT_TRUE(reconnect(*till->FOffline));
    EXPECT_EQ(till->FOffline->Store().PendingCount(), 0);
    EXPECT_EQ(till->FOffline->Store().RefusedCount(), 0);
    EXPECT_TRUE(till->LabelOnline->text().isEmpty()) << till->LabelOnline->text().toStdString();

    // all 20 sales once, paid, with real numbers (no till's temporary one), each
    // with its ledger rows and payments summing to its total
    const QString fresh = u" from LSKDZB Z where Z.DJBH not in (%1)"_s.arg(numbersBefore);
    EXPECT_EQ(count(u"select count(*)"_s + fresh), 20);
    EXPECT_EQ(count(u"select count(distinct DJBH) from LSKDZB"_s), salesBefore + 20);
    EXPECT_EQ(count(u"select count(*)"_s + fresh + u" and length(Z.DJBH) = 12 and ifnull(Z.BillType, '') = ''"_s), 20);
    EXPECT_EQ(
        count(u"select count(*) from LSKD D, LSKDZB Z where D.ZBID = Z.ID and Z.DJBH not in (%1)"_s.arg(numbersBefore)),
        24);
    EXPECT_EQ(count(u"select count(*)"_s + fresh +
                    u" and (select count(*) from LSKD D where D.ZBID = Z.ID) = "
                    "(select count(*) from Inv_ItemList I where I.DJBH = Z.DJBH and I.BillType = 'PS')"_s),
              20);
    EXPECT_EQ(count(u"select count(*)"_s + fresh +
                    u" and abs((select sum(F.JE) from LSKDFK F where F.ZBID = Z.ID) - Z.JE) < 0.005"_s),
              20);
    EXPECT_EQ(count(u"select count(*) from LSKDFK F, LSKDZB Z where F.ZBID = Z.ID and Z.DJBH not in (%1)"_s.arg(
                  numbersBefore)),
              22);
    EXPECT_EQ(count(u"select count(*) from LSKDFK F, LSKDZB Z where F.ZBID = Z.ID and F.SFKFSID = 2 and "
                    "Z.DJBH not in (%1)"_s.arg(numbersBefore)),
              2)
        << "the transfers of both tills";
    // the customer paid the price the till knew: 10, though the goods cost 12 now
    EXPECT_EQ(count(u"select count(*) from LSKD D, HP H, LSKDZB Z where D.HPID = H.ID and D.ZBID = Z.ID and "
                    "H.BH = '101001' and D.DJ = 10 and Z.DJBH not in (%1)"_s.arg(numbersBefore)),
              8);
    EXPECT_EQ(text(u"select JQJ from HP where BH = '101001'"_s), u"12.0"_s);
    // the manager's list: both tills, nothing pending
    EXPECT_EQ(count(u"select count(*) from Pos_Till where SYJ in ('T001', 'T002') and Pending = 0 and Refused = 0"_s),
              2);
}

// The server restarts while the cashier sells (an update at noon): the sales
// made while it was down go up once it is back, and the till sells on, all
// under the cashier's sign-in from before, with no password asked.
TEST_F(OfflineTill, TheTillSellsOnAcrossAServerRestartWithoutSigningInAgain) {
    signInCashier();
    int asked = 0;
    data->cn->setSignInRenewer([&] {
        ++asked;
        return false;
    });
    const int salesBefore = count(u"select count(*) from LSKDZB"_s);
    open();
    ASSERT_TRUE(till->FOffline);
    Keys keys{till, *hook, *dialogs};
    keys.scan(u"101001"_s);
    keys.payCash(u"10"_s);
    ASSERT_EQ(keys.lines(), 0) << "sold before the restart";
    server->restart([&] {
        keys.scan(u"101002"_s);
        keys.payCash(u"10"_s);
        ASSERT_EQ(keys.lines(), 0) << "sold while the server was down";
        EXPECT_TRUE(till->FOffline->IsOffline());
    });
    EXPECT_TRUE(reconnect(*till->FOffline)) << till->FOffline->LastProblem().toStdString();
    EXPECT_EQ(till->FOffline->Store().PendingCount(), 0);
    EXPECT_EQ(till->FOffline->Store().RefusedCount(), 0);
    keys.scan(u"101001"_s);
    keys.payCash(u"10"_s);
    ASSERT_EQ(keys.lines(), 0) << "sold after the restart";

    EXPECT_EQ(asked, 0);
    EXPECT_EQ(count(u"select count(*) from LSKDZB"_s), salesBefore + 3);
    EXPECT_EQ(dialogs->messageTexts(), QStringList());
}

// A sale the server refuses when it comes home (its goods were deleted
// meanwhile) stays on the till: counted in the status line, listed by
// Ctrl+F11 with the server's reason, never uploaded as stored, and its
// receipt printed again by F10 from the till.
TEST_F(OfflineTill, ASaleRefusedOnUploadStaysOnTheTillAndIsListedWithTheReason) {
    signInCashier();
    server->runAsServer("001", "update HP set JQJ = 10 where BH = '101003'");
    open();
    server->stop();
    Keys keys{till, *hook, *dialogs};
    keys.scan(u"101001"_s);
    keys.payCash(u"10"_s);
    keys.scan(u"101003"_s);
    const QString refused = billNo();
    keys.payCash(u"10"_s);
    ASSERT_EQ(keys.lines(), 0);
    server->runAsServer("001", "delete from HP where BH = '101003'");
    server->start();
    EXPECT_TRUE(reconnect(*till->FOffline));
    EXPECT_EQ(till->FOffline->Store().PendingCount(), 0);
    ASSERT_EQ(till->FOffline->Store().RefusedCount(), 1);
    EXPECT_EQ(till->FOffline->Store().Refused().at(0).saleNo, refused);
    EXPECT_EQ(count(u"select count(*) from LSKDZB where DJBH = '%1'"_s.arg(refused)), 0);
    EXPECT_EQ(till->LabelOnline->text(), u"被拒1笔(Ctrl+F11)"_s);
    QStringList listed;
    keys.onModal("frmOfflineSales", [&listed](QWidget* w) {
        auto* list = w->findChild<QListWidget*>(u"lstOffline"_s);
        for (int i = 0; i < list->count(); ++i) listed << list->item(i)->text();
        QTest::keyClick(list, Qt::Key_Escape);
    });
    keys.press(Qt::Key_F11, Qt::ControlModifier);
    ASSERT_EQ(listed.size(), 1);
    EXPECT_TRUE(listed[0].startsWith(u"被拒  "_s + refused)) << listed[0].toStdString();
    // the server has no such sale: F10 prints the customer's receipt from the till
    const auto previews = [this] {
        return dialogs->prompts(platform::ScriptedDialogService::Kind::PrintPreview).size();
    };
    const auto before = previews();
    keys.reprint(refused);
    EXPECT_EQ(previews(), before + 1) << dialogs->messageTexts().join(u'|').toStdString();
}

// A sale held on the server and recalled before the outage is paid offline
// as the update of that stored sale; held again offline it would be stored
// twice (kept here and on the server), so the till refuses that hold.
TEST_F(OfflineTill, ASaleRecalledFromTheServerIsPaidOfflineOnceAndNotHeldAgainLocally) {
    signInCashier();
    open();
    Keys keys{till, *hook, *dialogs};
    keys.scan(u"101001"_s);
    const QString no = billNo();
    keys.hold();
    ASSERT_EQ(keys.lines(), 0);
    recall();  // the server's list, online
    ASSERT_EQ(billNo(), no);
    server->stop();
    dialogs->clear();
    keys.hold();
    EXPECT_EQ(dialogs->messageTexts().value(1), TillOffline::CannotMessage(u"再挂起从服务器取来的单，请收款"_s));
    EXPECT_EQ(billNo(), no) << "the sale stays on screen";
    keys.payCash(u"10"_s);
    ASSERT_EQ(keys.lines(), 0);
    EXPECT_TRUE(till->FOffline->IsOffline());
    EXPECT_EQ(till->FOffline->Store().PendingCount(), 1);
    server->start();
    EXPECT_TRUE(reconnect(*till->FOffline));
    EXPECT_EQ(till->FOffline->Store().PendingCount(), 0);
    EXPECT_EQ(till->FOffline->Store().RefusedCount(), 0);
    EXPECT_EQ(
        count(u"select count(*) from LSKDZB where DJBH = '%1' and ifnull(BillType, '') = '' and JE = 10"_s.arg(no)), 1);
    EXPECT_EQ(count(u"select count(*) from Inv_ItemList where DJBH = '%1'"_s.arg(no)), 1);
    EXPECT_EQ(count(u"select count(*) from LSKDFK F, LSKDZB Z where F.ZBID = Z.ID and Z.DJBH = '%1'"_s.arg(no)), 1);
}

// A till whose reserved numbers ran out sells under a temporary number of
// its own; the upload gives the sale a real one and the server keeps the
// temporary one beside it, so F10 finds the sale by the number on the
// customer's receipt, and every reprint (F10, F11) shows both.
TEST_F(OfflineTill, ASaleSoldUnderATemporaryNumberIsReprintedWithBothNumbersAndFoundByEither) {
    FakeReceiptPrinter printer;
    usePrinter(printer.port());
    signInCashier();
    open();
    TillLocalStore& store = till->FOffline->Store();
    const QDate today = QDate::currentDate();
    while (store.NumbersLeft(today) > 0) store.TakeNumber(today);  // the block used up
    server->stop();
    Keys keys{till, *hook, *dialogs};
    keys.scan(u"101001"_s);
    const QString temporary = billNo();
    ASSERT_TRUE(TillLocalStore::isTemporary(temporary)) << temporary.toStdString();
    pay(u"10"_s, true);
    ASSERT_TRUE(printer.waitForJobs(1));
    EXPECT_TRUE(printing::fromGbk(printer.jobs().at(0)).contains(u"单号："_s + temporary));

    server->start();
    ASSERT_TRUE(reconnect(*till->FOffline));
    EXPECT_EQ(store.PendingCount(), 0);
    const QString real = text(u"select DJBH from LSKDZB where ManualBillNo = '%1'"_s.arg(temporary));
    ASSERT_EQ(real.size(), 12);
    EXPECT_FALSE(TillLocalStore::isTemporary(real));

    const auto printedBoth = [&](int job) {
        const QString printed = printing::fromGbk(printer.jobs().at(job));
        EXPECT_TRUE(printed.contains(u"** 重印 **"_s)) << printed.toStdString();
        EXPECT_TRUE(printed.contains(u"单号："_s + real)) << printed.toStdString();
        EXPECT_TRUE(printed.contains(u"离线单号："_s + temporary)) << printed.toStdString();
    };
    // F10 by the temporary number the customer holds
    keys.reprint(temporary);
    ASSERT_TRUE(printer.waitForJobs(2));
    printedBoth(1);
    // F11 lists it with both numbers; Enter prints it again
    EXPECT_EQ(keys.daySales(), QStringList{real + u' ' + temporary});
    ASSERT_TRUE(printer.waitForJobs(3));
    printedBoth(2);
}

// Offline, F10 and F11 work on the sales this till made offline: the receipt
// as it was paid (payments, change), under the number it has now; another
// number is not there to print.
TEST_F(OfflineTill, OfflineF10AndF11ReprintTheSalesThisTillMadeOffline) {
    FakeReceiptPrinter printer;
    usePrinter(printer.port());
    signInCashier();
    open();
    server->stop();
    Keys keys{till, *hook, *dialogs};
    keys.scan(u"101001"_s);
    const QString first = billNo();
    keys.payCash(u"50"_s);
    keys.scan(u"101002"_s);
    const QString second = billNo();
    keys.payCash(u"10"_s);
    ASSERT_TRUE(till->FOffline->IsOffline());
    const int printed = int(printer.jobs().size());
    dialogs->clear();

    keys.reprint(first);
    ASSERT_TRUE(printer.waitForJobs(printed + 1)) << dialogs->messageTexts().join(u'|').toStdString();
    const QString text = printing::fromGbk(printer.jobs().at(printed));
    EXPECT_TRUE(text.contains(u"** 重印 **"_s) && text.contains(u"单号："_s + first)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"50.00"_s) && text.contains(u"40.00"_s)) << "cash and change: " << text.toStdString();
    EXPECT_EQ(keys.daySales(), (QStringList{second, first}));
    ASSERT_TRUE(printer.waitForJobs(printed + 2));
    EXPECT_TRUE(printing::fromGbk(printer.jobs().at(printed + 1)).contains(u"单号："_s + second));
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(u'|').toStdString();

    keys.reprint(u"PS0000000000"_s);
    EXPECT_EQ(dialogs->messageTexts().value(0), u"离线时只能重打本机今天的销售：没有单号为PS0000000000的销售！"_s);
    EXPECT_FALSE(printer.waitForJobs(printed + 3, 300));
}

// Offline a scale's label is read as online, its goods from the till's store.
TEST_F(OfflineTill, AScaleLabelSellsItsGoodsAndWeightOffline) {
    const QString config = session::SysConfigPath();
    session::WriteSysConfigValue(config, u"ScaleLayout"_s, u"2FCCCCCCVVVVX"_s);
    session::WriteSysConfigValue(config, u"ScaleValue"_s, u"weight"_s);
    session::WriteSysConfigValue(config, u"ScaleDecimals"_s, u"3"_s);
    signInCashier();
    open();
    server->stop();
    Keys keys{till, *hook, *dialogs};
    keys.scan(u"2010100104780"_s);  // 101001, 478 g
    ASSERT_EQ(keys.lines(), 1) << dialogs->messageTexts().join(u'|').toStdString();
    EXPECT_TRUE(till->FOffline->IsOffline());
    EXPECT_EQ(till->FMxDataSet->value(u"aBH"_s).toString(), u"101001"_s);
    const QString no = billNo();
    keys.payCash(u"10"_s);
    ASSERT_EQ(keys.lines(), 0);
    server->start();
    ASSERT_TRUE(reconnect(*till->FOffline));
    EXPECT_EQ(count(u"select count(*) from LSKD D, HP H, LSKDZB Z where D.HPID = H.ID and D.ZBID = Z.ID and "
                    "H.BH = '101001' and Z.DJBH = '%1' and abs(D.SL - 0.478) < 1e-9 and D.DJ = 10"_s.arg(no)),
              1);
}

// A sale given up with lines before it was ever stored leaves its line in
// the server's log: at once online, with the upload when it was given up
// offline; F8 and closing the window without keeping the sale alike.
TEST_F(OfflineTill, ASaleGivenUpUnstoredIsLoggedOnceOnlineAndAfterAnOutage) {
    session::WriteSysConfigValue(session::SysConfigPath(), QString(shopdesk::till::kTillNameKey), u"T001"_s);
    open();
    server->runAsServer("001", "delete from AppLog");
    const auto voids = [this] {
        return text(
            u"select ifnull(group_concat(X, ';'), '') from (select uName || ' ' || cName || ' ' || CZ as X "
            "from AppLog where CZ like '作废整单%' order by rowid)"_s);
    };
    Keys keys{till, *hook, *dialogs};
    keys.scan(u"101001"_s);
    keys.scan(u"101002"_s);
    const QString online = billNo();
    dialogs->queueAnswer(platform::Yes);
    keys.press(Qt::Key_F8);
    ASSERT_EQ(keys.lines(), 0);
    const QString who = LoginUserName.isEmpty() ? LoginUserCode : LoginUserName;
    const QString first = who + u" T001 作废整单 "_s + online + u" 2行 20.00"_s;
    EXPECT_EQ(voids(), first);

    server->stop();
    keys.scan(u"101001"_s);
    const QString offline = billNo();
    dialogs->queueAnswer(platform::Yes);
    keys.press(Qt::Key_F8);
    ASSERT_EQ(keys.lines(), 0);
    EXPECT_TRUE(till->FOffline->IsOffline());
    EXPECT_EQ(till->FOffline->Store().Voids().size(), 1);
    server->start();
    ASSERT_TRUE(reconnect(*till->FOffline));
    EXPECT_TRUE(till->FOffline->Store().Voids().isEmpty());
    const QString second = who + u" T001 作废整单 "_s + offline + u" 1行 10.00"_s;
    EXPECT_EQ(voids(), first + u';' + second);

    // the window closed with a sale on it, not kept
    keys.scan(u"101002"_s);
    const QString closed = billNo();
    dialogs->queueAnswer(platform::No);
    till->close();
    EXPECT_EQ(voids(), first + u';' + second + u';' + who + u" T001 作废整单 "_s + closed + u" 1行 10.00"_s);
}

// The till keeps a sale the server stored for the days SysConfig.ini gives
// (TillOutboxDays) and prunes older ones when it opens.
TEST_F(OfflineTill, OpeningTheTillPrunesUploadedSalesOlderThanTheDaysSet) {
    session::WriteSysConfigValue(session::SysConfigPath(), u"TillOutboxDays"_s, u"5"_s);
    {
        TillLocalStore store(TillLocalStore::PathFor(u"001"_s), u"T001"_s);
        for (const auto& [no, days] : {std::pair{u"PS2026110001"_s, 6}, std::pair{u"PS2026110002"_s, 4}}) {
            OfflineSale sale;
            sale.saleNo = no;
            sale.requestId = u"kept-"_s + no;
            sale.batch = {{u"op"_s, u"pay"_s}, {u"lines"_s, QJsonArray{QJsonObject{{u"HPID"_s, 1}}}}};
            sale.soldAt = QDateTime::currentDateTime().addDays(-days);
            store.MarkStored(store.Enqueue(sale));
        }
    }
    open();
    ASSERT_TRUE(till->FOffline);
    EXPECT_EQ(till->FOffline->OutboxDays(), 5);
    OfflineSale found;
    EXPECT_FALSE(till->FOffline->Store().SaleByNumber(u"PS2026110001"_s, found));
    EXPECT_TRUE(till->FOffline->Store().SaleByNumber(u"PS2026110002"_s, found));
}

// ---------------------------------------------------------------- till 2

// Runs only as till 2 of the test above (SHOPDESK_TILL_CHILD = "port;mode").
class OfflineTillChild : public ::testing::Test {};

TEST_F(OfflineTillChild, RunsTheSecondTill) {
    const QStringList how = qEnvironmentVariable(kChildVariable).split(u';');
    if (how.size() != 2) GTEST_SKIP() << "till 2 of OfflineTill only";
    fillTestRegistry();
    static int argc = 1;
    static char name[] = "till_tests";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    TData data;
    connectAndSignIn(*data.cn, how[0].toInt(), u"001"_s, u"C1"_s, QString());
    platform::ScriptedDialogService dialogs;
    platform::ModalWindowHook hook;
    TGlobal global;
    FunctionRight()->AuditNum = 1;
    CurrentAccountNo = u"001"_s;
    DefaultCkID = 1;
    LoginUserCode = u"C1"_s;
    LoginUserName = u"收银员"_s;
    LoginUserGroup = u"收银组"_s;
    session::WriteSysConfigValue(session::SysConfigPath(), QString(shopdesk::till::kTillNameKey), u"T002"_s);
    // a small block of numbers: the later sales take temporary ones, replaced on upload
    session::WriteSysConfigValue(session::SysConfigPath(), u"TillNumberBlock"_s, u"4"_s);

    auto* till = new TfrmLsOut;
    const auto closed = qScopeGuard([till] {
        delete till;
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    till->FOpenMode = BillOpenMode::Modify;
    till->show();
    QApplication::setActiveWindow(till);
    ASSERT_TRUE(till->FOffline);
    TillLocalStore& store = till->FOffline->Store();
    if (how[1] == u"restart"_s) {  // opening uploaded what was left
        std::cout << "TILL pending " << store.PendingCount() << " refused " << store.RefusedCount() << std::endl;
        return;
    }
    std::cout << "TILL ready" << std::endl;
    std::string line;
    std::getline(std::cin, line);
    ASSERT_EQ(line, "sell");
    Keys keys{till, hook, dialogs};
    sellTen(keys);
    std::cout << "TILL sold " << store.PendingCount() << std::endl;
    std::getline(std::cin, line);
    ASSERT_EQ(line, "upload");
    std::cout << "TILL uploading" << std::endl;
    reconnect(*till->FOffline);
    std::cout << "TILL uploaded" << std::endl;
    std::getline(std::cin, line);  // killed before this
}

}  // namespace
