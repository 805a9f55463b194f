#pragma once
// The till window against a real server, keyed as a cashier keys it: the
// fixture's scans, payment, hold and recall press the keys a cashier presses
// and answer the till's dialogs as they come up.

#include "WindowFixture.h"
#include "pos/TFrmCash.h"
#include "pos/TFrmQd.h"
#include "pos/TfrmLsOut.h"
#include "services/ScriptedDialogService.h"
#include "session/SessionState.h"
#include "widgets/DataGrid.h"
#include "widgets/ModalWindowHook.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

class Till : public WindowFixture {
protected:
    Till() : WindowFixture("till_tests") {}

    void SetUp() override {
        // the workstation's settings (SysConfig.ini) of this test alone
        qputenv("SHOPDESK_HOME", home.path().toUtf8());
        WindowFixture::SetUp();
        CurrentAccountNo = QStringLiteral("001");
        DefaultCkID = 1;
        // two goods at 10.00, the second with a bar code
        ExecSql(QStringLiteral("update HP set JQJ = 10 where BH in ('101001', '101002')"));
        ExecSql(QStringLiteral("update HP set BARCODE = '6901234567892' where BH = '101002'"));
    }
    void TearDown() override {
        delete till.data();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WindowFixture::TearDown();
        qunsetenv("SHOPDESK_HOME");
    }

    TfrmLsOut* open(BillOpenMode mode = BillOpenMode::Modify) {
        till = new TfrmLsOut;
        till->FOpenMode = mode;
        till->show();
        QApplication::setActiveWindow(till);
        return till;
    }

    // A key as the cashier presses it: into the focused control.
    void press(int key) {
        QApplication::setActiveWindow(till);  // back from the last dialog
        QWidget* target = till->focusWidget() ? till->focusWidget() : till.data();
        QTest::keyClick(target, Qt::Key(key));
    }
    void scan(const QString& code) {
        QApplication::setActiveWindow(till);
        EXPECT_EQ(till->focusWidget(), till->RzButtonEdit_HP) << "the code box keeps the focus";
        QTest::keyClicks(till->RzButtonEdit_HP, code);
        QTest::keyClick(till->RzButtonEdit_HP, Qt::Key_Return);
    }
    // F9, the amount received typed, Enter to the OK button, Enter.
    void pay(const QString& received, bool receipt = false) {
        onModal("TFrmCash", [received, receipt](QWidget* w) {
            auto* cash = static_cast<TFrmCash*>(w);
            cash->chkPrint->setChecked(receipt);
            QTest::keyClicks(cash->EditSs, received);
            QTest::keyClick(cash->EditSs, Qt::Key_Return);
            EXPECT_EQ(cash->focusWidget(), cash->btnOk);
            QTest::keyClick(cash->btnOk, Qt::Key_Return);
        });
        press(Qt::Key_F9);
    }
    void hold() {
        dialogs->queueAnswer(platform::Yes);
        press(Qt::Key_F3);
    }
    // F4 and Enter on the first held sale.
    void recall() {
        onModal("TFrmQd", [](QWidget* w) { QTest::keyClick(static_cast<TFrmQd*>(w)->DBGrid1, Qt::Key_Return); });
        press(Qt::Key_F4);
    }

    // Acts on the next window of that class once it is up and active, as a
    // person would.
    void onModal(const char* name, std::function<void(QWidget*)> act) {
        hook->on(QLatin1String(name), [act](QWidget* w) {
            QApplication::setActiveWindow(w);
            act(w);
        });
    }

    // The till's user becomes cashier C1, whose group may only sell; M1 (password
    // "m1pw") is a supervisor who may do everything at the till; line
    // discounts down to 0.8 are free. The log starts empty.
    void signInCashier() {
        server->runAsServer(
            "001",
            "insert into AppUserGroup(gName, gMemo, bmid) values ('收银组', '', 1), ('主管组', '', 1);"
            "insert into Sys_GroupFuncRight values ('SD', '收银组', '0501', 'mnuXXKD', 'Run', '2026-01-01');"
            "insert into Sys_GroupFuncRight values ('SD', '主管组', '0501', 'mnuXXKD', "
            "'Run,PriceChange,LineDiscount,SaleDiscount,Refund,RemoveLine,RemoveSale,Return', '2026-01-01');"
            "insert into AppUser(ID, uCode, uName, gName, uPassword) values (7, 'C1', '收银员', '收银组', '');"
            "insert into AppUser(ID, uCode, uName, gName, uPassword) values (8, 'M1', '主管', '主管组', 'm1pw');"
            "update CompanyInfo set fMinDiscount = 0.8;");
        data->cn->signOut();
        data->cn->signIn(QStringLiteral("001"), QStringLiteral("C1"), QString(), QStringLiteral("TILL-1"));
        LoginUserCode = QStringLiteral("C1");
        LoginUserName = QStringLiteral("收银员");
        LoginUserGroup = QStringLiteral("收银组");
        server->runAsServer("001", "delete from AppLog");
    }
    std::string log() {
        return server->scalarAsServer(
            "001", "select ifnull(group_concat(CZ, ';'), '') from (select CZ from AppLog order by rowid)");
    }

    int lines() const { return till->FMxDataSet->recordCount(); }
    QString billNo() const {
        return till->FZbDataSet->isEmpty() ? QString() : till->FZbDataSet->value(QStringLiteral("DJBH")).toString();
    }

    QTemporaryDir home;
    QPointer<TfrmLsOut> till;
};
