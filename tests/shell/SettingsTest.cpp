// The settings window (company record, audit levels, the bill lists' default
// dates in System/SystemSet.ini) and the operation log window.

#include "ShellFixture.h"

#include "admin/TSystemSetFrm.h"
#include "admin/TfrmLog.h"
#include "dataset/ClientDataSet.h"
#include "session/BillListDates.h"
#include "widgets/DataControls.h"
#include "widgets/DataGrid.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

// Signs in as SYS and leaves set 001 with no audited bill and an empty item ledger, because audit
// levels may only change while no bill is audited.
class SettingsTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        connectData();
        signIn(QStringLiteral("SYS"), QStringLiteral("系统管理组"));
        // A set without audited bills.
        server->runAsServer("001", "delete from Inv_ItemList");
        // uFlag 0 on every bill head table means no bill has taken an audit step.
        for (const char* t : {"CGSHZB", "XSKDZB", "LSKDZB", "KCPDZB", "CKDBZB", "QTKCBDZB", "CGTHZB", "XSTHZB"})
            server->runAsServer("001", std::string("update ") + t + " set uFlag = 0");
    }
    // Shows the window, lets `change` work on it, presses OK; true when it closed.
    bool settle(const std::function<void(TSystemSetFrm&)>& change) {
        // The window lives only for this call; result() after OK tells whether it accepted or
        // stayed open after a refusal.
        TSystemSetFrm w;
        w.show();
        change(w);
        w.btnOk_New->click();
        return w.result() == QDialog::Accepted;
    }
    // Lists the audit items whose IndexNo starts with 04, in order, as "IndexNo FuncItemNo
    // FuncItemName" joined by ", ", or an empty string when none exist, as with one audit level.
    std::string auditItems() {
        return server->scalarAsServer(
            "001",
            "select coalesce(group_concat(IndexNo || ' ' || FuncItemNo || ' ' || FuncItemName, ', '), '') from "
            "(select * from Sys_FuncItem where IndexNo like '04%' order by IndexNo)");
    }
    // Reads the level count and company name as "count|name".
    std::string companyRow() {
        return server->scalarAsServer("001", "select fAuditNum || '|' || fCompanyName from CompanyInfo");
    }
};

TEST_F(SettingsTest, DateRangesGoThroughTheIniToTheBillLists) {
    // No file yet: today, N = 1 for the window (0 for a bill list).
    ASSERT_FALSE(QFile::exists(SystemSetIniPath()));
    EXPECT_EQ(ReadBillListDates().day, 0);
    bool shownDefaults = false;
    settle([&](TSystemSetFrm& w) {
        shownDefaults = w.rgDateRange->checkedId() == 0 && w.seDay->value() == 1 &&
                        w.dtpDateA->date() == QDate::currentDate() && w.dtpDateB->date() == QDate::currentDate() &&
                        !w.seDay->isEnabled() && !w.dtpDateA->isEnabled();
        // Range 2 enables only the day count and range 3 only the two dates.
        w.rgDateRange->button(2)->click();
        EXPECT_TRUE(w.seDay->isEnabled());
        EXPECT_FALSE(w.dtpDateB->isEnabled());
        w.rgDateRange->button(3)->click();
        EXPECT_FALSE(w.seDay->isEnabled());
        EXPECT_TRUE(w.dtpDateA->isEnabled() && w.dtpDateB->isEnabled());
    });
    EXPECT_TRUE(shownDefaults);

    // A fixed day makes the expected ranges exact. Each case sets every input, saves, and reads
    // the range back through ReadBillListDates.
    const QDate today(2026, 2, 10);
    struct Case {
        int range;
        QDate from, to;
        bool filtered;
    };
    // Range 0 is the given day, 1 its whole month, 2 the last N days up to it counting both ends
    // (N = 7 starts six days earlier), 3 the two chosen dates, and 4 no filter at all.
    const Case cases[] = {
        {0, today, today, true},
        {1, QDate(2026, 2, 1), QDate(2026, 2, 28), true},
        {2, QDate(2026, 2, 3), today, true},  // N = 7
        {3, QDate(2025, 12, 1), QDate(2026, 1, 31), true},
        {4, today, today, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        EXPECT_TRUE(settle([&](TSystemSetFrm& w) {
            w.rgDateRange->button(c.range)->click();
            w.seDay->setValue(7);
            w.dtpDateA->setDate(QDate(2025, 12, 1));
            w.dtpDateB->setDate(QDate(2026, 1, 31));
        }));
        const BillListDates read = ReadBillListDates();
        EXPECT_EQ(read.itemIndex, c.range);
        const BillListDates::Range r = read.rangeOn(today);
        EXPECT_EQ(r.from, c.from);
        EXPECT_EQ(r.to, c.to);
        EXPECT_EQ(r.filtered, c.filtered);
    }
    // The window shows what it wrote.
    settle([&](TSystemSetFrm& w) {
        // The last case stored range 4, and the day count and end date written with it come back
        // as well.
        EXPECT_EQ(w.rgDateRange->checkedId(), 4);
        EXPECT_EQ(w.seDay->value(), 7);
        EXPECT_EQ(w.dtpDateB->date(), QDate(2026, 1, 31));
    });
}

TEST_F(SettingsTest, AuditLevelsChangeTheAuditItemsWithTheCompanyRecordInOneGo) {
    // The set starts with one level, which has none of these items.
    EXPECT_EQ(auditItems(), "");
    EXPECT_TRUE(settle([](TSystemSetFrm& w) {
        EXPECT_EQ(w.fAuditNum->count(), 9);
        // Three levels add items 041 and 042, and the name typed in is saved with them in the same
        // OK.
        w.fAuditNum->setCurrentText(QStringLiteral("3"));
        typeInto(w.RzDBEdit_ID, QStringLiteral("新名称"));
    }));
    EXPECT_EQ(dialogs->messageTexts(), QStringList{QStringLiteral("设置多层审核成功，请关闭软件重新登录！")});
    EXPECT_EQ(auditItems(), "041 Auditing2 二审, 042 Auditing3 三审");
    EXPECT_EQ(companyRow(), "3|新名称");

    // The same number: the audit items are not touched.
    server->runAsServer("001", "update Sys_FuncItem set FuncItemDesc = 'mark' where IndexNo = '041'");
    dialogs->clear();
    // Item 041 was marked just above, so this save with an unchanged level count can be shown to
    // leave the items alone; no message appears either.
    EXPECT_TRUE(settle([](TSystemSetFrm& w) { typeInto(w.fLawMan, QStringLiteral("张三")); }));
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    EXPECT_EQ(server->scalarAsServer("001", "select FuncItemDesc from Sys_FuncItem where IndexNo = '041'"), "mark");
    EXPECT_EQ(server->scalarAsServer("001", "select fLawMan from CompanyInfo"), "张三");

    // One level: the extra items go, none come.
    EXPECT_TRUE(settle([](TSystemSetFrm& w) { w.fAuditNum->setCurrentText(QStringLiteral("1")); }));
    // Back to one level, 041 and 042 are removed and nothing is added.
    EXPECT_EQ(auditItems(), "");
    EXPECT_EQ(companyRow(), "1|新名称");
}

TEST_F(SettingsTest, AuditLevelsStayWhileAnyBillHasAnAuditStep) {
    const QString refused = QStringLiteral("重新设置多层审核时，不能有已经审核的单据。请把已经审核的单据全部消审！");
    // Either an audited bill head or a flagged ledger row blocks the change; each is removed again
    // before the next case.
    for (const char* fixture :
         {"insert into CGSHZB(ID, DJBH, uFlag) values (2026010001, 'CG2026010001', 1)",
          "insert into Inv_ItemList(RQ, BillType, Flag, DJBH, HPID, SL) values ('2026-01-01', 'CG', 1, 'CG1', 1, 1)"}) {
        SCOPED_TRACE(fixture);
        server->runAsServer("001", fixture);
        dialogs->clear();
        EXPECT_FALSE(settle([](TSystemSetFrm& w) {
            w.fAuditNum->setCurrentText(QStringLiteral("2"));
            typeInto(w.RzDBEdit_ID, QStringLiteral("不该保存"));
        }));
        EXPECT_EQ(dialogs->messageTexts(), QStringList{refused});
        EXPECT_EQ(auditItems(), "");
        // Neither the new level nor the typed name reaches the record, which stays at one level.
        EXPECT_NE(companyRow(), "2|不该保存");
        EXPECT_EQ(companyRow().substr(0, 2), "1|");
        server->runAsServer("001", "delete from CGSHZB where ID = 2026010001");
        server->runAsServer("001", "delete from Inv_ItemList");
    }
    // A refused number is not left in the record: choosing the old number
    // again and OK saves the rest with the stored number, and logs no change.
    server->runAsServer("001", "insert into XSKDZB(ID, DJBH, uFlag) values (2026010002, 'XS2026010002', 2)");
    // A bill with uFlag 2 blocks the change as well.
    dialogs->clear();
    EXPECT_TRUE(settle([](TSystemSetFrm& w) {
        w.fAuditNum->setCurrentText(QStringLiteral("2"));
        // This OK is refused and the window stays open, so choosing the old number and settle's
        // own OK then save the rest.
        w.btnOk_New->click();
        w.fAuditNum->setCurrentText(QStringLiteral("1"));
        typeInto(w.RzDBEdit_ID, QStringLiteral("改名"));
    }));
    EXPECT_EQ(dialogs->messageTexts(), QStringList{refused});
    EXPECT_EQ(companyRow(), "1|改名");
    EXPECT_EQ(auditItems(), "");
    // Saving with the stored number again writes no audit-level log entry.
    EXPECT_EQ(server->scalarAsServer("001", "select count(*) from AppLog where CZ like '设置多层审核%'"), "0");
}

TEST_F(SettingsTest, LogWindowShowsTheServersRowsAndDeletesUpToAndIncludingADate) {
    server->runAsServer("001",
                        "insert into AppLog(uName, cName, CZ, RQ, SJ) values "
                        "('甲', 'W1', '旧一', '2026-03-01', '08:00'), ('甲', 'W1', '旧二', '2026-03-02', '23:59'), "
                        "('乙', 'W2', '新', '2026-03-03', '00:01')");
    // The window shows the server's AppLog rows, among them the sign-in that SetUp wrote.
    TfrmLog log;
    log.show();
    QStringList operations;
    for (data->AppLog->first(); !data->AppLog->eof(); data->AppLog->next())
        operations << data->AppLog->value(QStringLiteral("CZ")).toString();
    EXPECT_TRUE(operations.contains(QStringLiteral("登录系统")))
        << operations.join(QLatin1Char(',')).toStdString();  // this test's own sign-in

    ASSERT_TRUE(log.aDel->isVisible());
    ASSERT_TRUE(log.aDel->isEnabled());
    // aDel opens the delete panel on today's date; No closes it without deleting anything.
    log.aDel->trigger();
    ASSERT_TRUE(log.pnlDelete->isVisible());
    EXPECT_EQ(log.dtpDelete->date(), QDate::currentDate());
    log.btnNo->click();
    EXPECT_FALSE(log.pnlDelete->isVisible());
    EXPECT_EQ(server->scalarAsServer("001", "select count(*) from AppLog where RQ < '2026-03-04'"), "3");

    log.aDel->trigger();
    // Deleting up to the chosen day removes both rows on or before it, keeps the later row, and
    // adds a log row for the deletion itself.
    log.dtpDelete->setDate(QDate(2026, 3, 2));
    log.btnYes->click();
    EXPECT_FALSE(log.pnlDelete->isVisible());
    EXPECT_EQ(dialogs->messageTexts(), QStringList{QStringLiteral("已删除 2026-03-02 及之前的日志资料!")});
    EXPECT_EQ(server->scalarAsServer("001", "select group_concat(CZ) from AppLog where RQ < '2026-03-04'"), "新");
    EXPECT_EQ(server->scalarAsServer("001", "select count(*) from AppLog where CZ = '删除日志 2026-03-02'"), "1");
    // After the delete, the window's dataset holds as many rows as the server.
    EXPECT_EQ(data->AppLog->recordCount(), std::stoi(server->scalarAsServer("001", "select count(*) from AppLog")));
}
