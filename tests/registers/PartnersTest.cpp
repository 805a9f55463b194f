// Customers, vendors and members: registers and editors on a real server.

#include "RegisterFixture.h"

#include "registers/TfrmCust.h"
#include "registers/TfrmCustomEdit.h"
#include "registers/TfrmKhXx.h"
#include "registers/TfrmVendCust.h"
#include "registers/TfrmVendCustEdit.h"
#include "registers/TfrmVip.h"
#include "registers/TfrmVipEdit.h"
#include "rights/TGlobal.h"
#include "rights/TSystemFunctionRight.h"
#include "session/SessionState.h"

#include "dataset/Field.h"
#include "net/ServerConnection.h"
#include "widgets/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

using namespace platform;

// The fixture adds nothing to ServerFixture; the partner tables are read from and written to the
// server it sets up.
class Partners : public ServerFixture {};

TEST_F(Partners, CustomersAndVendorsSaveRefuseAndKeepServerBalances) {
    // One case per partner table. Each runs an add with its checks, a balance change from bills, a
    // refused and then a hidden delete, and select mode.
    struct Case {
        const char* table;
        std::function<TPartnerRegister*()> makeRegister;
        const char* shortName;
        const char* missing;  // the required-field message when only code and name are typed
        // %1 is replaced by the new partner's ID, giving a bill that uses the partner so its
        // delete is refused.
        const char* billInsert;
    } cases[] = {
        {"KH", [] { return new TfrmCust; }, "客户简称", "'所属地区'未录入, 请继续录入!",
         "insert into XSKDZB(ID, DJBH, KHID) values (1, 'XS2020010001', %1)"},
        {"GYS", [] { return new TfrmVendCust; }, "供应商简称", "",
         "insert into CGSHZB(ID, DJBH, GYSID) values (1, 'CG2020010001', %1)"},
    };
    for (const Case& c : cases) {
        const QString table = QLatin1String(c.table);
        std::unique_ptr<TPartnerRegister> reg(c.makeRegister());
        reg->show();
        ClientDataSet* ds = reg->FDataSet;
        ASSERT_TRUE(ds);
        // Rows listed before the add; once the new partner is marked ZT and the list is read
        // again, the count must be back to this.
        const int before = ds->recordCount();

        // a new partner: required fields, then a short name already used
        regtest::onNextModal(table == u"KH"_s ? u"TfrmCustomEdit"_s : u"TfrmVendCustEdit"_s, [&](QWidget* w) {
            // The editor is driven through the register's data set ds, which the editor is
            // expected to share.
            auto* e = static_cast<TfrmComEdit*>(w);
            ds->setValue(u"BH"_s, u"N01"_s);
            ds->setValue(u"MC"_s, u"新伙伴"_s);
            // Only the customer case has a required field besides code and name. Setting DQID also
            // fills the aDQMC lookup with that region's name.
            if (*c.missing) {
                e->btnOk_New->click();
                EXPECT_EQ(messages().last(), QString::fromUtf8(c.missing));
                ds->setValue(u"DQID"_s, 1);
                EXPECT_EQ(ds->value(u"aDQMC"_s).toString(), scalar(u"select MC from DQ where ID = 1"_s).toString());
            }
            // The fixture already holds this short name for the table, so the save is refused with
            // the duplicate message that names the short-name field.
            ds->setValue(u"MC"_s, table == u"KH"_s ? u"零售客户"_s : u"华联食品批发"_s);
            e->btnOk_New->click();
            EXPECT_EQ(messages().last(),
                      QStringLiteral("【%1】不能重复，请重新输入！").arg(QString::fromUtf8(c.shortName)));
            ds->setValue(u"MC"_s, u"新伙伴"_s);
            e->btnOk_New->click();
            // The editor hides only after a save succeeds.
            EXPECT_FALSE(e->isVisible());
        });
        reg->aNew->trigger();
        // The new ID is read from the server; an empty result means the save never reached it.
        const QString id = scalar(u"select ID from "_s + table + u" where MC = '新伙伴'"_s).toString();
        ASSERT_FALSE(id.isEmpty()) << c.table;

        // a bill changes the balance while the list is on screen; a save shows the stored balance and leaves it alone
        reg->aRefreshExecute();
        ASSERT_TRUE(ds->locate(u"ID"_s, {id.toInt()}));
        // (the server keeps the balances from the bills: an audited bill of 500 and an advance of 200)
        const bool customer = table == u"KH"_s;
        exec(
            u"insert into %1(ID, DJBH, RQ, %2, CKID, JE, %3, uFlag) values (2026039001, '%4', #2026-03-01#, %5, 1, "
            "500, 0, 1)"_s.arg(customer ? u"XSKDZB"_s : u"CGSHZB"_s, customer ? u"KHID"_s : u"GYSID"_s,
                               customer ? u"XSJE"_s : u"XFJE"_s, customer ? u"XS2026039001"_s : u"CS2026039001"_s, id));
        exec(
            u"insert into %1(ID, DJBH, RQ, %2, FKLX, YFJE, FKJE, JE, uFlag) values (2026039001, '%3', #2026-03-01#, "
            "%4, 2, 200, 200, 200, 1)"_s.arg(customer ? u"XSSKZB"_s : u"CGFKZB"_s, customer ? u"KHID"_s : u"GYSID"_s,
                                             customer ? u"XS2026039001"_s : u"CF2026039001"_s, id));
        regtest::onNextModal(table == u"KH"_s ? u"TfrmCustomEdit"_s : u"TfrmVendCustEdit"_s, [&](QWidget* w) {
            auto* e = static_cast<TfrmComEdit*>(w);
            // An existing row has to be put into edit state before a value is set.
            ds->edit();
            ds->setValue(u"LXR"_s, u"王"_s);
            e->btnOk_New->click();
        });
        reg->aModify->trigger();
        // aSJJE is 300, the 500 on the sales or purchase bill less the 200 paid in advance. QMJE
        // 500 and YXJE 200 are the server's stored values, which the save leaves alone.
        EXPECT_DOUBLE_EQ(ds->value(u"aSJJE"_s).toDouble(), 300) << c.table;
        EXPECT_DOUBLE_EQ(ds->value(u"QMJE"_s).toDouble(), 500);
        // No pending changes are left in ds after the save.
        EXPECT_EQ(ds->changeCount(), 0);
        EXPECT_EQ(scalar(u"select count(*) from "_s + table + u" where ID = "_s + id +
                         u" and LXR = '王' and QMJE = 500 and YXJE = 200"_s)
                      .toInt(),
                  1);

        // a partner on a bill stays; one not in use leaves the list after the next re-query
        exec(QString::fromUtf8(c.billInsert).arg(id));
        dialogs->queueAnswer(Yes);
        reg->aDelExecute();
        EXPECT_EQ(messages().last(), QStringLiteral("该数据已被引用,不能删除！"));
        EXPECT_EQ(scalar(u"select count(*) from "_s + table + u" where ID = "_s + id).toInt(), 1);
        // ZT is set directly on the server; after the next read the partner is gone from the list.
        // fetchAll is called before counting so the count covers the whole result.
        exec(u"update "_s + table + u" set ZT = True where ID = "_s + id);
        reg->aRefreshExecute();
        ds->fetchAll();
        EXPECT_EQ(ds->recordCount(), before) << c.table;

        // select mode hands back ID and short name
        reg->SetSelectMode(true);
        ds->first();
        reg->btnSelectExitClick();
        EXPECT_EQ(reg->FSelectID,
                  scalar(u"select top 1 ID from "_s + table + u" where not ZT order by BH"_s).toString());
        EXPECT_EQ(reg->FSelectName,
                  scalar(u"select top 1 MC from "_s + table + u" where not ZT order by BH"_s).toString());
        EXPECT_FALSE(reg->isVisible());
    }
}

TEST_F(Partners, NewMemberIsIssuedOnTheServersDayAndCardNumbersDoNotRepeat) {
    TfrmVip reg;
    reg.show();
    EXPECT_FALSE(reg.TabStatus->isVisible());
    regtest::onNextModal(u"TfrmVipEdit"_s, [&](QWidget* w) {
        auto* e = static_cast<TfrmVipEdit*>(w);
        ClientDataSet* ds = data->VIP;
        // The start date is compared as yyyy-MM-dd text with getServerDate, so a new member starts
        // on the server's day, not the workstation's.
        EXPECT_EQ(ds->value(u"dBeginDate"_s).toDate().toString(u"yyyy-MM-dd"_s), data->cn->getServerDate());
        EXPECT_FALSE(ds->value(u"IsClose"_s).toBool());
        ds->setValue(u"VIPCardID"_s, u"V0001"_s);
        ds->setValue(u"VIPName"_s, u"王芳"_s);
        e->btnOk_New->click();
        EXPECT_EQ(messages().last(), QStringLiteral("【卡号编码】不能重复，请重新输入！"));
        ds->setValue(u"VIPCardID"_s, u"V0002"_s);
        e->btnOk_New->click();
    });
    reg.aNew->trigger();
    EXPECT_EQ(scalar(u"select VIPName from VIP where VIPCardID = 'V0002'"_s).toString(), u"王芳"_s);
    reg.SetSelectMode(true);
    ASSERT_TRUE(data->VIP->locate(u"VIPCardID"_s, {u"V0002"_s}));
    reg.btnSelectExitClick();
    EXPECT_EQ(reg.FSelectName, u"王芳"_s);
}

// A member's discount is stored as the till reads it: a factor; a
// percentage typed is converted once, nothing else is taken.
TEST_F(Partners, AMembersDiscountIsStoredAsTheTillReadsIt) {
    TfrmVip reg;
    reg.show();
    // Worked cases: 0.9 is stored as is; 95 is taken as a percentage and stored as 0.95; 100 and 1
    // leave no discount stored; 150 and -5 are refused with a message about the allowed range.
    const struct {
        const char* card;
        QVariant typed;
        QString stored;  // "" none stored, "-" refused
    } cases[] = {
        {"V0201", 0.9, u"0.9"_s}, {"V0202", 95, u"0.95"_s}, {"V0203", 100, u""_s},
        {"V0204", 1, u""_s},      {"V0205", 150, u"-"_s},   {"V0206", -5, u"-"_s},
    };
    for (const auto& c : cases) {
        regtest::onNextModal(u"TfrmVipEdit"_s, [&](QWidget* w) {
            auto* e = static_cast<TfrmVipEdit*>(w);
            ClientDataSet* ds = data->VIP;
            ds->setValue(u"VIPCardID"_s, QString::fromLatin1(c.card));
            ds->setValue(u"VIPName"_s, u"会员"_s);
            ds->setValue(u"iDiscount"_s, c.typed);
            e->btnOk_New->click();
            // A refused save leaves the editor open, so it is cancelled to let trigger return.
            if (e->isVisible()) e->btnCancel_New->click();
        });
        reg.aNew->trigger();
        const QString card = QString::fromLatin1(c.card);
        if (c.stored == u"-"_s) {
            EXPECT_EQ(scalar(u"select count(*) from VIP where VIPCardID = '%1'"_s.arg(card)).toInt(), 0) << c.card;
            EXPECT_TRUE(messages().last().contains(u"折扣须为"_s)) << c.card;
        } else {
            EXPECT_EQ(
                scalar(u"select iif(iDiscount is null, '', iDiscount & '') from VIP where VIPCardID = '%1'"_s.arg(card))
                    .toString(),
                c.stored)
                << c.card;
        }
    }
}

// The member register shows no delete button; Ctrl+Delete deletes after its
// question, and not at all in a picker without the register's right.
TEST_F(Partners, MembersAreDeletedByCtrlDeleteWithoutAButton) {
    exec(u"insert into VIP(ID, VIPCardID, VIPName, IsClose) values (901, 'V0901', '李雷', false)"_s);
    TGlobal global;
    // The signed-in user is kept so it can be restored once both passes are done.
    const QString signedIn = LoginUserCode;
    for (const bool picker : {true, false}) {
        SCOPED_TRACE(picker ? "picker without the right" : "register");
        // In the picker pass the user is switched to C1, which the trace names as a user without
        // the register's right.
        LoginUserCode = picker ? u"C1"_s : signedIn;
        TfrmVip reg;
        reg.SetSelectMode(picker);
        reg.show();
        // The window is made active and the grid focused so that the Ctrl+Delete key press reaches
        // the grid.
        QApplication::setActiveWindow(&reg);
        EXPECT_FALSE(reg.btnDel->isVisible());
        ASSERT_TRUE(reg.FDataSet->locate(u"VIPCardID"_s, {u"V0901"_s}));
        reg.DBGrid1->setFocus();
        dialogs->queueAnswer(Yes);
        QTest::keyClick(reg.DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(scalar(u"select count(*) from VIP where VIPCardID = 'V0901'"_s).toInt(), picker ? 1 : 0)
            << messages().join(u'|').toStdString();
        // Clearing drops this pass's messages and any unused queued answer, so the second pass
        // starts clean.
        dialogs->clear();
    }
    LoginUserCode = signedIn;
}

// A picker opened from a bill or the till adds, changes and deletes rows
// only with the register's own menu right.
TEST_F(Partners, PickersEditRowsOnlyWithTheRegistersRight) {
    TGlobal global;
    const QString signedIn = LoginUserCode;
    LoginUserCode = u"C1"_s;
    // The same checks run for a vendor picker and a member picker, both opened in select mode by
    // C1.
    for (auto make : {std::function<TfrmComJbzl*()>([] { return new TfrmVendCust; }),
                      std::function<TfrmComJbzl*()>([] { return new TfrmVip; })}) {
        std::unique_ptr<TfrmComJbzl> picker(make());
        picker->SetSelectMode(true);
        picker->show();
        ASSERT_FALSE(picker->FDataSet->isEmpty());
        const int rows = picker->FDataSet->recordCount();
        EXPECT_FALSE(picker->aNew->isEnabled()) << picker->FRightsObject.toStdString();
        EXPECT_FALSE(picker->aModify->isEnabled());
        EXPECT_FALSE(picker->aDel->isEnabled());
        // A delete is attempted anyway with Yes queued; after a refresh the row count must be
        // unchanged.
        dialogs->queueAnswer(Yes);
        picker->aDelExecute();
        picker->aRefreshExecute();
        EXPECT_EQ(picker->FDataSet->recordCount(), rows);
        // The register's right opens them.
        FunctionRight()->AllowedMenus << picker->FRightsObject;
        picker->SetButton();
        EXPECT_TRUE(picker->aNew->isEnabled());
        EXPECT_TRUE(picker->aModify->isEnabled());
        FunctionRight()->AllowedMenus.clear();
    }
    LoginUserCode = signedIn;
}

TEST_F(Partners, CustomerInformationShowsAddressAndBank) {
    // Customer 2 is given a tax number and bank details first, so the labels have values to show.
    exec(u"update KH set NSH = '4401', KHYH = '工行', YHZH = '6222' where ID = 2"_s);
    TfrmKhXx info;
    info.FCustomerID = 2;
    regtest::onNextModal(u"TfrmKhXx"_s, [](QWidget* w) { static_cast<TfrmKhXx*>(w)->btnClose->click(); });
    // exec blocks until the hook clicks close; the labels are read afterwards and still hold what
    // the window loaded.
    info.exec();
    EXPECT_EQ(info.lblQC->text(), u"广州阳光便利店"_s);
    EXPECT_EQ(info.lblDZ->text(), u"广州市越秀区中山五路20号"_s);
    EXPECT_EQ(info.lblNSH->text(), u"4401"_s);
    EXPECT_EQ(info.lblYHZH->text(), u"6222"_s);
}

// A register open on screen keeps its rows and its place while a bill's picker
// of the same rows is used and closed; a vendor added in the picker is stored
// and chosen there.
TEST_F(Partners, AnOpenRegisterKeepsItsRowsWhileItsPickerIsUsed) {
    exec(u"insert into VIP(ID, VIPCardID, VIPName, IsClose) values (901, 'V0901', '李雷', false)"_s);
    TGlobal global;
    struct Case {
        const char* window;
        std::function<TfrmComJbzl*()> make;
    } cases[] = {
        {"TfrmVendCust", [] { return new TfrmVendCust; }},
        {"TfrmCust", [] { return new TfrmCust; }},
        {"TfrmVip", [] { return new TfrmVip; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        std::unique_ptr<TfrmComJbzl> reg(c.make());
        reg->show();
        ClientDataSet* ds = reg->FDataSet;
        ASSERT_TRUE(ds && ds->isActive());
        const int rows = ds->recordCount();
        ASSERT_GE(rows, 2);
        // Record 2 is chosen rather than the first, so any reset of the register's position to the
        // first row would show.
        ds->setRecNo(2);

        std::unique_ptr<TfrmComJbzl> picker(c.make());
        picker->SetSelectMode(true);
        // The hook matches the window by its object name, which here is the class name.
        regtest::onNextModal(QLatin1String(c.window), [](QWidget* w) {
            auto* p = static_cast<TfrmComJbzl*>(w);
            p->FDataSet->first();
            p->btnSelectExit->click();
        });
        picker->exec();
        EXPECT_TRUE(picker->FSelected);
        EXPECT_FALSE(picker->FSelectID.isEmpty());
        // The picker is destroyed before the checks, so whatever it does when it closes has
        // already happened.
        picker.reset();

        EXPECT_TRUE(ds->isActive());
        EXPECT_EQ(ds->recordCount(), rows);
        EXPECT_EQ(ds->recNo(), 2);
        EXPECT_EQ(reg->DBGrid1->model()->rowCount(), rows);
    }

    // added in the picker (by one who may): stored, chosen, and the register's list untouched
    const QString signedIn = LoginUserCode;
    // SYS is used as a user allowed to add; the guard restores the signed-in user even if the test
    // ends early.
    LoginUserCode = u"SYS"_s;
    const auto back = qScopeGuard([&] { LoginUserCode = signedIn; });
    TfrmVendCust reg;
    reg.show();
    const int rows = reg.FDataSet->recordCount();
    TfrmVendCust picker;
    picker.SetSelectMode(true);
    regtest::onNextModal(u"TfrmVendCust"_s, [](QWidget* w) {
        auto* p = static_cast<TfrmVendCust*>(w);
        // This hook is registered inside the picker's hook, so it applies to the editor that the
        // picker's aNew opens, not to the picker itself.
        regtest::onNextModal(u"TfrmVendCustEdit"_s, [](QWidget* e) {
            auto* editor = static_cast<TfrmComEdit*>(e);
            editor->FEditDataSet->setValue(u"BH"_s, u"G99"_s);
            editor->FEditDataSet->setValue(u"MC"_s, u"新供应商"_s);
            editor->btnOk_New->click();
        });
        p->aNew->trigger();
        p->btnSelectExit->click();
    });
    picker.exec();
    EXPECT_EQ(scalar(u"select count(*) from GYS where BH = 'G99' and MC = '新供应商'"_s).toInt(), 1)
        << messages().join(u'|').toStdString();
    EXPECT_TRUE(picker.FSelected);
    EXPECT_EQ(picker.FSelectID, scalar(u"select ID from GYS where BH = 'G99'"_s).toString());
    // The register was read before the add, so its count is unchanged and it does not list G99.
    EXPECT_EQ(reg.FDataSet->recordCount(), rows);
    EXPECT_FALSE(reg.FDataSet->locate(u"BH"_s, {u"G99"_s}));  // until the register reads its rows again
}
