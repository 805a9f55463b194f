// Customers, vendors and members: registers and editors on a real server.

#include "RegisterFixture.h"

#include "registers/TfrmCust.h"
#include "registers/TfrmCustomEdit.h"
#include "registers/TfrmKhXx.h"
#include "registers/TfrmVendCust.h"
#include "registers/TfrmVendCustEdit.h"
#include "registers/TfrmVip.h"
#include "registers/TfrmVipEdit.h"

#include "dataset/Field.h"
#include "net/ServerConnection.h"
#include "widgets/DataGrid.h"

#include <QAction>
#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace platform;

class Partners : public ServerFixture {};

TEST_F(Partners, CustomersAndVendorsSaveRefuseAndKeepServerBalances) {
    struct Case {
        const char* table;
        std::function<TPartnerRegister*()> makeRegister;
        const char* shortName;
        const char* missing;  // the required-field message when only code and name are typed
        const char* billInsert;
    } cases[] = {
        {"KH", [] { return new TfrmCust; }, "客户简称", "'所属地区'未录入, 请继续录入!",
         "insert into XSKDZB(ID, DJBH, KHID) values (1, 'XS2020010001', %1)"},
        {"GYS", [] { return new TfrmVendCust; }, "供应商简称", "",
         "insert into CGSHZB(ID, DJBH, GYSID) values (1, 'CG2020010001', %1)"},
    };
    for (const Case& c : cases) {
        const QString table = c.table;
        std::unique_ptr<TPartnerRegister> reg(c.makeRegister());
        reg->show();
        ClientDataSet* ds = reg->FDataSet;
        ASSERT_TRUE(ds);
        const int before = ds->recordCount();

        // a new partner: required fields, then a short name already used
        regtest::onNextModal(table == "KH" ? "TfrmCustomEdit" : "TfrmVendCustEdit", [&](QWidget* w) {
            auto* e = static_cast<TfrmComEdit*>(w);
            ds->setValue("BH", "N01");
            ds->setValue("MC", "新伙伴");
            if (*c.missing) {
                e->btnOk_New->click();
                EXPECT_EQ(messages().last(), QString::fromUtf8(c.missing));
                ds->setValue("DQID", 1);
                EXPECT_EQ(ds->value("aDQMC").toString(), scalar("select MC from DQ where ID = 1").toString());
            }
            ds->setValue("MC", table == "KH" ? "零售客户" : "华联食品批发");
            e->btnOk_New->click();
            EXPECT_EQ(messages().last(), QStringLiteral("【%1】不能重复，请重新输入！").arg(QString::fromUtf8(c.shortName)));
            ds->setValue("MC", "新伙伴");
            e->btnOk_New->click();
            EXPECT_FALSE(e->isVisible());
        });
        reg->aNew->trigger();
        const QString id = scalar("select ID from " + table + " where MC = '新伙伴'").toString();
        ASSERT_FALSE(id.isEmpty()) << c.table;

        // a bill changes the balance while the list is on screen; a save shows the stored balance and leaves it alone
        reg->aRefreshExecute();
        ASSERT_TRUE(ds->locate("ID", {id.toInt()}));
        exec("update " + table + " set QMJE = 500, YXJE = 200 where ID = " + id);
        regtest::onNextModal(table == "KH" ? "TfrmCustomEdit" : "TfrmVendCustEdit", [&](QWidget* w) {
            auto* e = static_cast<TfrmComEdit*>(w);
            ds->edit();
            ds->setValue("LXR", "王");
            e->btnOk_New->click();
        });
        reg->aModify->trigger();
        EXPECT_DOUBLE_EQ(ds->value("aSJJE").toDouble(), 300) << c.table;
        EXPECT_DOUBLE_EQ(ds->value("QMJE").toDouble(), 500);
        EXPECT_EQ(ds->changeCount(), 0);
        EXPECT_EQ(scalar("select count(*) from " + table + " where ID = " + id + " and LXR = '王' and QMJE = 500 and YXJE = 200")
                      .toInt(),
                  1);

        // a partner on a bill stays; one not in use leaves the list after the next re-query
        exec(QString::fromUtf8(c.billInsert).arg(id));
        dialogs->queueAnswer(Yes);
        reg->aDelExecute();
        EXPECT_EQ(messages().last(), QStringLiteral("该数据已被引用,不能删除！"));
        EXPECT_EQ(scalar("select count(*) from " + table + " where ID = " + id).toInt(), 1);
        exec("update " + table + " set ZT = True where ID = " + id);
        reg->aRefreshExecute();
        ds->fetchAll();
        EXPECT_EQ(ds->recordCount(), before) << c.table;

        // select mode hands back ID and short name
        reg->SetSelectMode(true);
        ds->first();
        reg->btnSelectExitClick();
        EXPECT_EQ(reg->FSelectID, scalar("select top 1 ID from " + table + " where not ZT order by BH").toString());
        EXPECT_EQ(reg->FSelectName, scalar("select top 1 MC from " + table + " where not ZT order by BH").toString());
        EXPECT_FALSE(reg->isVisible());
    }
}

TEST_F(Partners, NewMemberIsIssuedOnTheServersDayAndCardNumbersDoNotRepeat) {
    TfrmVip reg;
    reg.show();
    EXPECT_FALSE(reg.TabStatus->isVisible());
    regtest::onNextModal("TfrmVipEdit", [&](QWidget* w) {
        auto* e = static_cast<TfrmVipEdit*>(w);
        ClientDataSet* ds = data->VIP;
        EXPECT_EQ(ds->value("dBeginDate").toDate().toString("yyyy-MM-dd"), data->cn->getServerDate());
        EXPECT_FALSE(ds->value("IsClose").toBool());
        ds->setValue("VIPCardID", "V0001");
        ds->setValue("VIPName", "王芳");
        e->btnOk_New->click();
        EXPECT_EQ(messages().last(), QStringLiteral("【卡号编码】不能重复，请重新输入！"));
        ds->setValue("VIPCardID", "V0002");
        e->btnOk_New->click();
    });
    reg.aNew->trigger();
    EXPECT_EQ(scalar("select VIPName from VIP where VIPCardID = 'V0002'").toString(), "王芳");
    reg.SetSelectMode(true);
    ASSERT_TRUE(data->VIP->locate("VIPCardID", {"V0002"}));
    reg.btnSelectExitClick();
    EXPECT_EQ(reg.FSelectName, "王芳");
}

TEST_F(Partners, CustomerInformationShowsAddressAndBank) {
    exec("update KH set NSH = '4401', KHYH = '工行', YHZH = '6222' where ID = 2");
    TfrmKhXx info;
    info.FCustomerID = 2;
    regtest::onNextModal("TfrmKhXx", [](QWidget* w) { static_cast<TfrmKhXx*>(w)->btnClose->click(); });
    info.exec();
    EXPECT_EQ(info.lblQC->text(), "广州阳光便利店");
    EXPECT_EQ(info.lblDZ->text(), "广州市越秀区中山五路20号");
    EXPECT_EQ(info.lblNSH->text(), "4401");
    EXPECT_EQ(info.lblYHZH->text(), "6222");
}
