// The record editor over the shared warehouse data set, saving to a real server.

#include "TestSignIn.h"
#include "RegisterFixture.h"
#include "TestWindows.h"

#include "net/ServerConnection.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

using namespace platform;

class Editor : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        data->Ck->setCommandText("select * from CK order by ID");
        data->Ck->open();
        data->Ck->fieldByName("MC")->setDisplayLabel("仓库名称");
        data->Ck->fieldByName("F1")->setDisplayLabel("所属部门");
    }
    std::unique_ptr<TestCkEdit> editor(const QString& mode) {
        auto e = std::make_unique<TestCkEdit>();
        e->FEditMode = mode;
        e->show();
        return e;
    }
    int rows(const QString& where) { return scalar("select count(*) from CK where " + where).toInt(); }
};

TEST_F(Editor, RefusesEmptyRequiredFieldsWithMessageAndFocus) {
    auto e = editor("A");
    EXPECT_EQ(e->windowTitle(), QStringLiteral("仓库基础资料增加"));
    EXPECT_EQ(data->Ck->state(), DataSetState::Insert);
    e->btnOk_New->click();
    ASSERT_EQ(dialogs->prompts().size(), 1);
    EXPECT_EQ(dialogs->prompts()[0].message.text, QStringLiteral("'仓库名称'未录入, 请继续录入!"));
    EXPECT_EQ(dialogs->prompts()[0].message.caption, QStringLiteral("录入错误"));
    EXPECT_EQ(e->focusWidget(), e->edMC);
    EXPECT_EQ(data->Ck->state(), DataSetState::Insert);

    // a numeric required field left at 0 is refused as well
    data->Ck->setValue("MC", "新仓");
    e->btnOk_New->click();
    EXPECT_EQ(dialogs->messageTexts().last(), QStringLiteral("'所属部门'未录入, 请继续录入!"));
    EXPECT_EQ(e->focusWidget(), e->edF1);
    EXPECT_EQ(rows("MC = '新仓'"), 0);
}

TEST_F(Editor, RefusesADuplicateKeyAndQuotesTheValue) {
    auto e = editor("A");
    data->Ck->setValue("MC", "总仓");
    data->Ck->setValue("F1", 1);
    e->btnOk_New->click();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{QStringLiteral("【仓库名称】不能重复，请重新输入！")});
    EXPECT_EQ(data->Ck->state(), DataSetState::Insert);
    EXPECT_TRUE(e->isVisible());

    data->Ck->setValue("MC", "O'Neil");
    e->btnOk_New->click();
    EXPECT_EQ(dialogs->messageTexts().size(), 1);
    EXPECT_EQ(e->result(), QDialog::Accepted);
    EXPECT_EQ(rows("MC = 'O''Neil'"), 1);
}

TEST_F(Editor, NewRowsTakeTheNextIdAndAddingContinues) {
    const int next = scalar("select max(ID) from CK").toInt() + 1;
    auto e = editor("A");
    for (const char* name : {"甲仓", "乙仓"}) {
        data->Ck->setValue("MC", QString::fromUtf8(name));
        data->Ck->setValue("F1", 1);
        e->btnInsert_New->click();
        EXPECT_EQ(data->Ck->state(), DataSetState::Insert) << name;
        EXPECT_EQ(e->focusWidget(), e->RzDBEdit_ID);
    }
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    EXPECT_EQ(scalar("select ID from CK where MC = '甲仓'").toInt(), next);
    EXPECT_EQ(scalar("select ID from CK where MC = '乙仓'").toInt(), next + 1);
    EXPECT_EQ(e->FLastID, QString::number(next + 1));
    // "取消" throws away only the third, empty row
    e->btnCancel_New->click();
    EXPECT_EQ(data->Ck->state(), DataSetState::Browse);
    EXPECT_EQ(e->result(), QDialog::Rejected);
    EXPECT_EQ(rows("ID >= " + QString::number(next)), 2);
    EXPECT_TRUE(data->Ck->locate("MC", {"乙仓"}));
}

TEST_F(Editor, TwoEditorsSavingAtOnceNeverShareAnId) {
    // another till stores a row with the ID this editor has just drawn
    platform::ServerConnection other;
    connectAndSignIn(other, *server);
    auto e = editor("A");
    int drawn = 0;
    e->afterIdDrawn = [&] {
        drawn = data->Ck->fieldByName("ID")->asInteger();
        other.execute("pTmp", QString("insert into CK(ID, MC, F1) values (%1, '他仓', 1)").arg(drawn));
    };
    data->Ck->setValue("MC", "本仓");
    data->Ck->setValue("F1", 1);
    e->btnOk_New->click();
    ASSERT_GT(drawn, 0);
    EXPECT_TRUE(dialogs->prompts(ScriptedDialogService::Kind::Error).isEmpty());
    EXPECT_EQ(e->result(), QDialog::Accepted);
    EXPECT_EQ(scalar("select ID from CK where MC = '他仓'").toInt(), drawn);
    EXPECT_EQ(scalar("select ID from CK where MC = '本仓'").toInt(), drawn + 1);
    EXPECT_EQ(e->FLastID, QString::number(drawn + 1));
}

TEST_F(Editor, SteppingAsksToSaveAndCancelStays) {
    data->Ck->first();
    auto e = editor("M");
    EXPECT_EQ(e->windowTitle(), QStringLiteral("仓库基础资料修改"));
    data->Ck->edit();
    data->Ck->setValue("BZ", "改过");
    dialogs->queueAnswer(Cancel);
    e->btnNext_New->click();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{QStringLiteral("是否保存对当前资料的修改?")});
    EXPECT_EQ(data->Ck->recNo(), 1);
    EXPECT_EQ(data->Ck->fieldByName("BZ")->asString(), QStringLiteral("改过"));

    dialogs->queueAnswer(Yes);
    e->btnNext_New->click();
    EXPECT_EQ(data->Ck->recNo(), 2);
    EXPECT_TRUE(e->btnPrior_New->isEnabled());
    EXPECT_EQ(scalar("select BZ from CK where ID = 1").toString(), QStringLiteral("改过"));
    e->btnCancel_New->click();
    // the editor's hooks are gone from the shared data set
    EXPECT_FALSE(data->Ck->events().beforePost);
}

// The duplicate rule sees the text still in the edit (Alt+O leaves the focus
// there), runs when an existing row is renamed, and on "是" when stepping.
TEST_F(Editor, DuplicateRuleSeesTypedTextRenamesAndStepping) {
    const QString taken = QStringLiteral("【仓库名称】不能重复，请重新输入！");
    const QString first = scalar("select MC from CK where ID = 1").toString();
    exec("insert into CK(ID, MC, XH, F1) values (9, 'WH9', 9, 1)");
    data->Ck->close();
    data->Ck->open();
    auto e = editor("A");
    data->Ck->setValue("F1", 1);
    e->edMC->setFocus();
    QTest::keyClicks(e->edMC, "WH9");
    e->btnOk_New->click();
    EXPECT_EQ(messages(), QStringList{taken});
    EXPECT_EQ(rows("MC = 'WH9'"), 1);
    e->btnCancel_New->click();

    ASSERT_TRUE(data->Ck->locate("ID", {2}));
    const QString second = data->Ck->fieldByName("MC")->asString();
    auto m = editor("M");
    data->Ck->edit();
    data->Ck->setValue("MC", first);
    m->btnOk_New->click();
    EXPECT_EQ(messages().size(), 2);
    EXPECT_EQ(scalar("select MC from CK where ID = 2").toString(), second);
    data->Ck->setValue("MC", second);  // its own name again: no test
    data->Ck->setValue("BZ", "改过");
    m->btnOk_New->click();
    EXPECT_EQ(messages().size(), 2);
    EXPECT_EQ(m->result(), QDialog::Accepted);
    EXPECT_EQ(scalar("select BZ from CK where ID = 2").toString(), QStringLiteral("改过"));

    data->Ck->first();
    auto step = editor("M");
    data->Ck->edit();
    data->Ck->setValue("MC", second);
    dialogs->queueAnswer(Yes);
    step->btnNext_New->click();
    EXPECT_EQ(messages().last(), taken);
    EXPECT_EQ(data->Ck->recNo(), 1);
    EXPECT_EQ(scalar("select MC from CK where ID = 1").toString(), first);
    step->btnCancel_New->click();
}

// Esc and the close box: nothing typed closes at once; typed changes are
// offered for saving (是 saves, 否 discards, 取消 stays).
TEST_F(Editor, EscAndTheCloseBoxOfferTypedChangesForSaving) {
    auto untouched = editor("A");
    QTest::keyClick(untouched->edMC, Qt::Key_Escape);
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_FALSE(untouched->isVisible());
    EXPECT_EQ(data->Ck->state(), DataSetState::Browse);

    auto typed = editor("A");
    data->Ck->setValue("F1", 1);
    QTest::keyClicks(typed->edMC, "East");
    dialogs->queueAnswer(Cancel);
    QTest::keyClick(typed->edMC, Qt::Key_Escape);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("是否保存对当前资料的修改?")});
    EXPECT_TRUE(typed->isVisible());
    EXPECT_EQ(data->Ck->state(), DataSetState::Insert);
    dialogs->queueAnswer(Yes);
    QTest::keyClick(typed->edMC, Qt::Key_Escape);
    EXPECT_FALSE(typed->isVisible());
    EXPECT_EQ(typed->result(), QDialog::Accepted);
    EXPECT_EQ(rows("MC = 'East'"), 1);

    ASSERT_TRUE(data->Ck->locate("MC", {"East"}));
    auto closing = editor("M");
    QTest::keyClicks(closing->edMC, "X");
    dialogs->queueAnswer(No);
    closing->close();
    EXPECT_EQ(messages().size(), 3);
    EXPECT_FALSE(closing->isVisible());
    EXPECT_EQ(data->Ck->changeCount(), 0);
    EXPECT_EQ(data->Ck->fieldByName("MC")->asString(), "East");
    EXPECT_EQ(rows("MC = 'East'"), 1);
}
