// Warehouses, money accounts, payment methods, income/expense categories and
// bank movements on a real server.

#include "RegisterFixture.h"

#include "registers/TfrmArapType.h"
#include "registers/TfrmArapYhck.h"
#include "registers/TfrmArapZcLb.h"
#include "registers/TfrmArapZh.h"
#include "registers/TfrmStockCode.h"
#include "registers/TfrmStockEdit.h"
#include "registers/TfrmYhckqkEdit.h"
#include "registers/TfrmZhEdit.h"

#include "dataset/Field.h"
#include "widgets/DataControls.h"

#include <QAction>
#include <QPushButton>

using namespace Qt::StringLiterals;

using namespace platform;

// The fixture adds nothing to ServerFixture; each test works on the server's rows.
class MoneyRegisters : public ServerFixture {};

TEST_F(MoneyRegisters, RowsInUseAreNotDeletedAndTheMessageNamesTheUser) {
    // These inserts set up the uses: a stock row on warehouse 2, an LLZB bill on warehouse 3,
    // nothing on warehouse 4, an FYKZZB bill using payment method 2 and account 1, and an FYKZ
    // line using category 91.
    exec(u"insert into HPKC(HPID, CKID, QCS, JCS) values (1, 2, 0, 3)"_s);
    exec(u"insert into CK(ID, MC, XH, F1) values (3, '空仓', 3, 1)"_s);
    exec(u"insert into LLZB(ID, DJBH, CKID) values (1, 'LL2020010001', 3)"_s);
    exec(u"insert into CK(ID, MC, XH, F1) values (4, '新仓', 4, 1)"_s);
    exec(u"insert into FYKZZB(ID, DJBH, SFKFSID, ZHID) values (1, 'FY2020010001', 2, 1)"_s);
    exec(u"insert into SRZCLB(ID, BH, MC, SRL) values (91, 'Z91', '房租补贴', False)"_s);
    exec(u"insert into FYKZ(ZBID, HH, SRZCLBID, JE) values (1, 1, 91, 100)"_s);
    struct Case {
        std::function<TSimpleRegister*()> make;
        const char* table;
        int id;
        const char* message;  // empty: deleted
    } cases[] = {
        {[] { return new TfrmStockCode; }, "CK", 2, "该仓库已被【库存】使用,不能删除！"},
        {[] { return new TfrmStockCode; }, "CK", 3, "该仓库已被【领料单】使用,不能删除！"},
        {[] { return new TfrmStockCode; }, "CK", 4, ""},
        {[] { return new TfrmArapZh; }, "ZH", 2, "该帐户已被【收付款方式】使用,不能删除！"},
        {[] { return new TfrmArapZh; }, "ZH", 1, "该帐户已被【收付款方式】使用,不能删除！"},
        {[] { return new TfrmArapType; }, "SFKFS", 2, "该收付款方式已被【费用开支单】使用,不能删除！"},
        {[] { return new TfrmArapZcLb; }, "SRZCLB", 91, "该收入支出类别已被【费用开支单】使用,不能删除！"},
    };
    // Each case opens a register, locates the row and confirms the delete, then checks the server.
    // A row in use stays, and the last message names what uses it; a row in use nowhere is gone.
    // For account 1 the expected message still names payment methods, although the FYKZZB bill
    // also uses it.
    for (const Case& c : cases) {
        const QString table = QLatin1String(c.table);
        std::unique_ptr<TSimpleRegister> reg(c.make());
        reg->show();
        ASSERT_TRUE(reg->FDataSet->locate(u"ID"_s, {c.id})) << c.table << c.id;
        // Messages shown so far are counted, so a case is judged only on messages it produced
        // itself.
        const int shown = int(messages().size());
        // The Yes is queued in advance to answer the delete confirmation.
        dialogs->queueAnswer(Yes);
        reg->aDelExecute();
        const int left = scalar(u"select count(*) from "_s + table + u" where ID = "_s + QString::number(c.id)).toInt();
        if (*c.message) {
            ASSERT_GT(messages().size(), shown);
            EXPECT_EQ(messages().last(), QString::fromUtf8(c.message));
            EXPECT_EQ(left, 1);
        } else {
            EXPECT_EQ(left, 0) << c.table << c.id;
        }
        // Each register is closed and freed at the end of its case, so every case starts on a
        // fresh one.
        reg->close();
    }
}

// Another workstation stores a bill on the warehouse while the user confirms
// the delete: the check inside the delete's batch still stops it.
TEST_F(MoneyRegisters, ABillStoredWhileTheDeleteIsConfirmedStillStopsIt) {
    exec(u"insert into CK(ID, MC, XH, F1) values (5, '将用仓', 5, 1)"_s);
    TfrmStockCode reg;
    reg.show();
    ASSERT_TRUE(reg.FDataSet->locate(u"ID"_s, {5}));
    // The hook answers only the delete confirmation. While that question is open it stores an LLZB
    // bill on warehouse 5 through another session, then answers Yes; any other message gets
    // NoButton.
    dialogs->onMessage = [&](const platform::MessageRequest& m) -> int {
        if (m.text != u"确定要删除此项资料吗?"_s) return platform::NoButton;
        server->runAsServer("001", "insert into LLZB(ID, DJBH, CKID) values (2, 'LL2020010002', 5)");
        return Yes;
    };
    reg.aDelExecute();
    // The hook is cleared so it does not answer messages shown later in the test.
    dialogs->onMessage = nullptr;
    EXPECT_EQ(scalar(u"select count(*) from CK where ID = 5"_s).toInt(), 1);
    EXPECT_EQ(messages().last(), u"仓库可能被单据引用,不能删除！"_s);
    EXPECT_TRUE(reg.FDataSet->locate(u"ID"_s, {5})) << "the row is shown again";
}

TEST_F(MoneyRegisters, WarehouseAndAccountEditors) {
    TfrmStockCode warehouses;
    warehouses.show();
    regtest::onNextModal(u"TfrmStockEdit"_s, [&](QWidget* w) {
        auto* e = static_cast<TfrmStockEdit*>(w);
        // A new warehouse is given the next XH, one above the largest stored.
        EXPECT_EQ(data->Ck->value(u"XH"_s).toInt(), scalar(u"select max(XH) + 1 from CK"_s).toInt());
        // This name is expected to clash with an existing warehouse, so the editor stays open and
        // a second name is tried.
        data->Ck->setValue(u"MC"_s, u"门店仓"_s);
        data->Ck->setValue(u"F1"_s, 2);
        e->btnOk_New->click();
        EXPECT_EQ(messages().last(), QStringLiteral("【仓库名称】不能重复，请重新输入！"));
        data->Ck->setValue(u"MC"_s, u"三号仓"_s);
        e->btnOk_New->click();
    });
    warehouses.aNew->trigger();
    EXPECT_EQ(scalar(u"select count(*) from CK where MC = '三号仓' and F1 = 2"_s).toInt(), 1);

    // bank fields only for a bank account; the balance the bills keep is shown as stored
    data->Zh->setCommandText(u"select * from ZH order by ID"_s);
    data->Zh->open();
    ASSERT_TRUE(data->Zh->locate(u"ID"_s, {2}));
    // (the server keeps it from the bills: an audited income of 880 into the account)
    exec(
        u"insert into QTSRZB(ID, DJBH, RQ, SFKFSID, ZHID, JE, uFlag) values (2026039001, 'SR2026039001', "
        "#2026-03-01#, 2, 2, 880, 1)"_s);
    // The bill is inserted after data->Zh was read, so the 880 checked after saving comes from the
    // server rather than from the first read.
    TfrmZhEdit account;
    account.FEditMode = u"M"_s;
    account.show();
    EXPECT_TRUE(account.edKHYH->isEnabled());
    data->Zh->edit();
    // Clearing YHL disables both bank fields at once, but YHZH keeps its text, and the stored row
    // below still holds it.
    data->Zh->setValue(u"YHL"_s, false);
    EXPECT_FALSE(account.edKHYH->isEnabled());
    EXPECT_FALSE(account.edYHZH->isEnabled());
    EXPECT_EQ(account.edYHZH->text(), u"3602000109000054321"_s);
    account.btnOk_New->click();
    EXPECT_DOUBLE_EQ(data->Zh->value(u"QMJE"_s).toDouble(), 880);
    EXPECT_EQ(
        scalar(u"select count(*) from ZH where ID = 2 and not YHL and QMJE = 880 and YHZH = '3602000109000054321'"_s)
            .toInt(),
        1);
}

// The editor first refuses the same account on both sides and stores nothing. After the incoming
// account is changed, a staff code typed into JSR shows as the staff name in the combo, and the
// name is what gets stored.
TEST_F(MoneyRegisters, BankMovementRefusesOneAccountAndTakesAStaffCodeAsTheName) {
    TfrmArapYhck list;
    list.show();
    regtest::onNextModal(u"TfrmYhckqkEdit"_s, [&](QWidget* w) {
        auto* e = static_cast<TfrmYhckqkEdit*>(w);
        ClientDataSet* ds = data->Yhckqk;
        ds->setValue(u"ZCZHID"_s, 2);
        ds->setValue(u"ZRZHID"_s, 2);
        ds->setValue(u"JE"_s, 500);
        e->btnOk_New->click();
        EXPECT_EQ(messages().last(), QStringLiteral("'转出帐户'与'转入帐户'不能相同, 请重新录入!"));
        EXPECT_EQ(scalar(u"select count(*) from YHCKQK"_s).toInt(), 0);
        ds->setValue(u"ZRZHID"_s, 1);
        ds->setValue(u"JSR"_s, u"001"_s);
        EXPECT_EQ(e->cbJSR->currentText(), u"张伟"_s);
        e->btnOk_New->click();
    });
    list.aNew->trigger();
    EXPECT_EQ(
        scalar(u"select count(*) from YHCKQK where JSR = '张伟' and ZCZHID = 2 and ZRZHID = 1 and JE = 500"_s).toInt(),
        1);
    // aZCZHMC is looked up from the outgoing account, 2.
    EXPECT_EQ(data->Yhckqk->value(u"aZCZHMC"_s).toString(), u"工商银行"_s);
}
