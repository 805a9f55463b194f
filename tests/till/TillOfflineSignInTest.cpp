// A till whose program is started again while the server is away: the
// cashier who signed in online at this workstation signs in against the
// till's store, sells, and the sales reach the server once it is back.
// "Started again" is a fresh window stack with nothing of the last run but
// the workstation's files: no sign-in, no session, no kept answers.

#include "TestRegistry.h"
#include "TillFixture.h"
#include "data/TData.h"
#include "net/ServerConnection.h"
#include "pos/TFrmLockScreen.h"
#include "pos/TfrmOfflineLogin.h"
#include "pos/TillLocalStore.h"
#include "pos/TillOffline.h"
#include "pos/TillSignIn.h"
#include "session/TfrmLogin.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QLabel>
#include <QTest>

#include <iostream>

using namespace Qt::StringLiterals;

class OfflineSignIn : public Till {
protected:
    int count(const QString& sql) { return std::stoi(server->scalarAsServer("001", sql.toStdString())); }

    // The online sign-in of the start-up: the server checks the password,
    // then the workstation keeps the user for an offline sign-in.
    void signInOnline(const QString& code, const QString& password) {
        data->cn->signOut();
        const QJsonObject user = data->cn->signIn(u"001"_s, code, password, u"TILL-1"_s);
        LoginUserID = user.value(u"ID"_s).toInt();
        LoginUserCode = user.value(u"uCode"_s).toString();
        LoginUserName = user.value(u"uName"_s).toString();
        LoginUserGroup = user.value(u"gName"_s).toString();
        RememberTillUser(password);
    }

    // The program ends (the till closed) and starts again while the server is away.
    void restart() {
        delete till.data();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        data->cn->signOut();  // the sign-in of the last run is gone with it
        session::ResetSession();
        global.reset();  // an offline start opens the till alone, without the main window
    }

    // The offline sign-in keyed: the user chosen by its code, the password, Enter twice.
    void keyIn(TfrmOfflineLogin& login, const QString& code, const QString& password) {
        login.show();
        QApplication::setActiveWindow(&login);
        login.cbCode->setCurrentIndex(login.cbCode->findData(code));
        login.edtPassword->setFocus();
        login.edtPassword->selectAll();
        QTest::keyClicks(login.edtPassword, password);
        QTest::keyClick(login.edtPassword, Qt::Key_Return);
        if (login.isVisible()) QTest::keyClick(login.focusWidget(), Qt::Key_Return);
    }

    // The till as the start-up opens it after an offline sign-in.
    void openOffline(const QString& password) {
        till = new TfrmLsOut;
        till->FOpenMode = BillOpenMode::Modify;
        till->FStartOffline = true;
        till->FSignInAgain = TillSignInAgain(password);
        till->show();
        QApplication::setActiveWindow(till);
    }

    // C1 (cashier, password "c1pw") and M1 (supervisor) on the server.
    void cashierWithPassword() {
        signInCashier();
        server->runAsServer("001", "update AppUser set uPassword = 'c1pw' where uCode = 'C1'");
        signInOnline(u"C1"_s, u"c1pw"_s);
    }
};

TEST_F(OfflineSignIn, ATillRestartedDuringAnOutageSignsInOfflineSellsAndStoresEachSaleOnceWhenTheServerIsBack) {
    cashierWithPassword();
    const int salesBefore = count(u"select count(*) from LSKDZB"_s);
    open();  // the till's first opening makes its store and takes the cashier's verifier
    ASSERT_TRUE(till->FOffline);
    ASSERT_FALSE(till->FOffline->IsOffline()) << till->FOffline->LastProblem().toStdString();

    const QString shop = scalar(u"select top 1 fCompanyName from CompanyInfo"_s).toString();
    ASSERT_FALSE(shop.isEmpty());
    server->stop();
    restart();
    TfrmOfflineLogin login;
    ASSERT_TRUE(login.usable());
    EXPECT_EQ(login.cbAccount->currentText(), u"001"_s);
    keyIn(login, u"C1"_s, u"c1pw"_s);
    ASSERT_EQ(login.result(), QDialog::Accepted);
    EXPECT_EQ(LoginUserCode, u"C1"_s);
    EXPECT_EQ(LoginUserGroup, u"收银组"_s);
    EXPECT_EQ(CurrentAccountNo, u"001"_s);

    openOffline(login.password());
    ASSERT_TRUE(till->FOffline && till->FOffline->IsOffline());
    ASSERT_TRUE(dialogs->prompts().isEmpty()) << "nothing to say on opening";
    EXPECT_TRUE(till->LabelOnline->text().startsWith(u"离线"_s)) << till->LabelOnline->text().toStdString();
    EXPECT_FALSE(till->FPermits.Holds("PriceChange")) << "the cashier's group may only sell, offline as well";
    EXPECT_NEAR(till->FPermits.MinDiscount(), 0.8, 1e-9) << "the company's settings kept from the last run";
    scan(u"101001"_s);
    pay(u"10"_s);
    ASSERT_EQ(lines(), 0) << "sale 1 paid offline";
    scan(u"101001"_s);
    scan(u"6901234567892"_s);
    pay(u"20"_s);
    ASSERT_EQ(lines(), 0) << "sale 2 paid offline";
    EXPECT_EQ(till->FLastReceipt.shop, shop) << "the shop's name kept from the last run";
    EXPECT_EQ(till->FOffline->Store().PendingCount(), 2);
    EXPECT_EQ(count(u"select count(*) from LSKDZB"_s), salesBefore);
    // F2 locks the till; offline the cashier's password opens it again, a wrong one does not
    bool lockedAfterWrong = false, lockedAfterRight = true;
    onModal("TFrmLockScreen", [&](QWidget* w) {
        auto* lock = static_cast<TFrmLockScreen*>(w);
        QTest::keyClicks(lock->EditPassword, u"nope"_s);
        QTest::keyClick(lock->EditPassword, Qt::Key_Return);
        lockedAfterWrong = lock->isVisible();
        lock->EditPassword->clear();
        QTest::keyClicks(lock->EditPassword, u"c1pw"_s);
        QTest::keyClick(lock->EditPassword, Qt::Key_Return);
        lockedAfterRight = lock->isVisible();
    });
    press(Qt::Key_F2);
    EXPECT_TRUE(lockedAfterWrong);
    EXPECT_FALSE(lockedAfterRight);

    server->start();
    // the next tick finds the server: signs in with the password typed offline, then uploads
    till->FOffline->Tick();
    for (int i = 0; i < 400 && till->FOffline->IsOffline(); ++i) QTest::qWait(25);
    ASSERT_FALSE(till->FOffline->IsOffline()) << till->FOffline->LastProblem().toStdString();
    EXPECT_TRUE(data->cn->isSignedIn());
    EXPECT_EQ(till->FOffline->Store().PendingCount(), 0);
    EXPECT_EQ(till->FOffline->Store().RefusedCount(), 0);

    EXPECT_EQ(count(u"select count(*) from LSKDZB"_s), salesBefore + 2);
    const QString fresh = u" from LSKDZB Z where Z.CZY = '收银员'"_s;
    EXPECT_EQ(count(u"select count(*)"_s + fresh), 2);
    EXPECT_EQ(count(u"select count(*) from LSKD D, LSKDZB Z where D.ZBID = Z.ID and Z.CZY = '收银员'"_s), 3);
    EXPECT_EQ(count(u"select count(*)"_s + fresh +
                    u" and (select count(*) from LSKD D where D.ZBID = Z.ID) = "
                    "(select count(*) from Inv_ItemList I where I.DJBH = Z.DJBH and I.BillType = 'PS')"_s),
              2)
        << "each sale with its ledger rows";
    EXPECT_EQ(count(u"select count(*)"_s + fresh +
                    u" and abs((select sum(F.JE) from LSKDFK F where F.ZBID = Z.ID) - Z.JE) < 0.005"_s),
              2)
        << "each sale with its payments";
}

TEST_F(OfflineSignIn, OnlyUsersWhoSignedInHereAreOfferedAndWrongPasswordsAreRefusedUpToTheLimit) {
    cashierWithPassword();
    open();
    ASSERT_TRUE(till->FOffline);
    server->stop();
    restart();

    TfrmOfflineLogin login;
    ASSERT_EQ(login.cbCode->count(), 1);
    EXPECT_EQ(login.cbCode->itemData(0).toString(), u"C1"_s);
    EXPECT_LT(login.cbCode->findData(u"M1"_s), 0) << "the supervisor never signed in at this till";
    EXPECT_LT(login.cbCode->findData(u"SYS"_s), 0) << "signed out before the cashier signed in";

    for (int i = 1; i < TfrmOfflineLogin::kMaxFailures; ++i) {
        keyIn(login, u"C1"_s, u"wrong"_s);
        ASSERT_TRUE(login.isVisible()) << "try " << i;
        EXPECT_EQ(login.passwordFailures(), i);
    }
    EXPECT_TRUE(LoginUserCode.isEmpty()) << "nobody signed in";
    EXPECT_EQ(dialogs->messageTexts().last(), u"无效的密码, 请重新输入!"_s);
    keyIn(login, u"C1"_s, u"wrong"_s);
    EXPECT_FALSE(login.isVisible());
    EXPECT_EQ(login.result(), QDialog::Rejected) << "the last allowed try closes the sign-in";
}

TEST_F(OfflineSignIn, AUserRemovedOnTheServerNoLongerSignsInOfflineAfterTheNextRefresh) {
    cashierWithPassword();
    open();
    ASSERT_TRUE(till->FOffline);
    signInOnline(u"M1"_s, u"m1pw"_s);  // the store is there now: kept at once
    ASSERT_EQ(till->FOffline->Store().Users().size(), 2);
    server->runAsServer("001", "delete from AppUser where uCode = 'C1'");
    ASSERT_TRUE(till->FOffline->Sync());
    TillUser found;
    EXPECT_FALSE(till->FOffline->Store().User(u"C1"_s, found));
    EXPECT_TRUE(till->FOffline->Store().CheckUser(u"m1"_s, u"m1pw"_s, found)) << "codes in any letter case";
    EXPECT_EQ(found.code, u"M1"_s);

    // the cost of one check, against a password guessed from the till's disk
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(till->FOffline->Store().CheckUser(u"M1"_s, u"guess"_s, found));
    std::cout << "one offline password check (" << TillLocalStore::kVerifierIterations << " rounds): " << t.elapsed()
              << " ms\n";
}

TEST_F(OfflineSignIn, APasswordChangedOnTheServerMeanwhileIsAskedForOnceItIsBackAndReplacesTheOldOneOffline) {
    cashierWithPassword();
    open();
    ASSERT_TRUE(till->FOffline);
    server->stop();
    restart();
    TfrmOfflineLogin login;
    keyIn(login, u"C1"_s, u"c1pw"_s);
    ASSERT_EQ(login.result(), QDialog::Accepted);
    openOffline(login.password());
    scan(u"101001"_s);
    pay(u"10"_s);
    ASSERT_EQ(till->FOffline->Store().PendingCount(), 1);

    server->start();
    server->runAsServer("001", "update AppUser set uPassword = 'new1' where uCode = 'C1'");
    bool asked = false;
    onModal("TfrmLogin", [&asked](QWidget* w) {
        auto* again = static_cast<TfrmLogin*>(w);
        asked = !again->cbCode->isEnabled() && again->cbCode->currentText() == u"C1"_s;
        QTest::keyClicks(again->edtPassword, u"new1"_s);
        QTest::keyClick(again->edtPassword, Qt::Key_Return);
        if (again->isVisible()) QTest::keyClick(again->focusWidget(), Qt::Key_Return);
    });
    till->FOffline->Tick();
    for (int i = 0; i < 400 && till->FOffline->IsOffline(); ++i) QTest::qWait(25);
    ASSERT_FALSE(till->FOffline->IsOffline()) << till->FOffline->LastProblem().toStdString();
    EXPECT_TRUE(asked) << "the cashier who signed in offline is asked, nobody else";
    EXPECT_EQ(till->FOffline->Store().PendingCount(), 0);
    TillUser kept;
    EXPECT_TRUE(till->FOffline->Store().CheckUser(u"C1"_s, u"new1"_s, kept));
    EXPECT_FALSE(till->FOffline->Store().CheckUser(u"C1"_s, u"c1pw"_s, kept)) << "the old password no longer opens";
}
