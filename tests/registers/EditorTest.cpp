// The record editor over the shared warehouse data set, saving to a real server.

#include "RegisterFixture.h"
#include "TestSignIn.h"
#include "TestWindows.h"

#include "net/ServerConnection.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace platform;

// Before each test, opens the shared CK data set ordered by ID, so the first row is ID 1 and
// stepping moves in ID order.
class Editor : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        data->Ck->setCommandText(u"select * from CK order by ID"_s);
        data->Ck->open();
        // The labels set here are the names the required-field messages quote.
        data->Ck->fieldByName(u"MC"_s)->setDisplayLabel(u"仓库名称"_s);
        data->Ck->fieldByName(u"F1"_s)->setDisplayLabel(u"所属部门"_s);
    }
    // Mode A starts an insert and titles the window for adding, while M works on the current row
    // and titles it for modifying. The returned pointer owns the window, which is destroyed when
    // it goes out of scope.
    std::unique_ptr<TestCkEdit> editor(const QString& mode) {
        auto e = std::make_unique<TestCkEdit>();
        e->FEditMode = mode;
        e->show();
        return e;
    }
    // The condition is raw SQL, so the caller must double any quote in text, as in 'O''Neil'.
    int rows(const QString& where) { return scalar(u"select count(*) from CK where "_s + where).toInt(); }
};

TEST_F(Editor, RefusesEmptyRequiredFieldsWithMessageAndFocus) {
    auto e = editor(u"A"_s);
    EXPECT_EQ(e->windowTitle(), QStringLiteral("仓库基础资料增加"));
    EXPECT_EQ(data->Ck->state(), DataSetState::Insert);
    // Both required fields are empty. Only the first, MC, is reported, focus moves to its edit and
    // the insert stays open.
    e->btnOk_New->click();
    ASSERT_EQ(dialogs->prompts().size(), 1);
    EXPECT_EQ(dialogs->prompts()[0].message.text, QStringLiteral("'仓库名称'未录入, 请继续录入!"));
    EXPECT_EQ(dialogs->prompts()[0].message.caption, QStringLiteral("录入错误"));
    EXPECT_EQ(e->focusWidget(), e->edMC);
    EXPECT_EQ(data->Ck->state(), DataSetState::Insert);

    // a numeric required field left at 0 is refused as well
    data->Ck->setValue(u"MC"_s, u"新仓"_s);
    // MC is filled now, but F1 is still 0, which counts as not entered.
    e->btnOk_New->click();
    EXPECT_EQ(dialogs->messageTexts().last(), QStringLiteral("'所属部门'未录入, 请继续录入!"));
    EXPECT_EQ(e->focusWidget(), e->edF1);
    // Neither refused attempt stored anything.
    EXPECT_EQ(rows(u"MC = '新仓'"_s), 0);
}

TEST_F(Editor, RefusesADuplicateKeyAndQuotesTheValue) {
    auto e = editor(u"A"_s);
    // 总仓 is already in CK, so the save is refused with the name's label in the message, and the
    // editor stays open in Insert.
    data->Ck->setValue(u"MC"_s, u"总仓"_s);
    data->Ck->setValue(u"F1"_s, 1);
    e->btnOk_New->click();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{QStringLiteral("【仓库名称】不能重复，请重新输入！")});
    EXPECT_EQ(data->Ck->state(), DataSetState::Insert);
    EXPECT_TRUE(e->isVisible());

    // A name with a single quote passes the duplicate check and is stored, and the message count
    // stays at one.
    data->Ck->setValue(u"MC"_s, u"O'Neil"_s);
    e->btnOk_New->click();
    EXPECT_EQ(dialogs->messageTexts().size(), 1);
    EXPECT_EQ(e->result(), QDialog::Accepted);
    EXPECT_EQ(rows(u"MC = 'O''Neil'"_s), 1);
}

TEST_F(Editor, NewRowsTakeTheNextIdAndAddingContinues) {
    // Read before the editor opens, so the two saves must take next and next + 1.
    const int next = scalar(u"select max(ID) from CK"_s).toInt() + 1;
    auto e = editor(u"A"_s);
    for (const char* name : {"甲仓", "乙仓"}) {
        data->Ck->setValue(u"MC"_s, QString::fromUtf8(name));
        data->Ck->setValue(u"F1"_s, 1);
        // Saves the row and opens a new insert, with focus back on the ID edit.
        e->btnInsert_New->click();
        EXPECT_EQ(data->Ck->state(), DataSetState::Insert) << name;
        EXPECT_EQ(e->focusWidget(), e->RzDBEdit_ID);
    }
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    EXPECT_EQ(scalar(u"select ID from CK where MC = '甲仓'"_s).toInt(), next);
    EXPECT_EQ(scalar(u"select ID from CK where MC = '乙仓'"_s).toInt(), next + 1);
    // FLastID holds the last stored ID as text.
    EXPECT_EQ(e->FLastID, QString::number(next + 1));
    // "取消" throws away only the third, empty row
    e->btnCancel_New->click();
    EXPECT_EQ(data->Ck->state(), DataSetState::Browse);
    EXPECT_EQ(e->result(), QDialog::Rejected);
    // Only the two saved rows are at or above next.
    EXPECT_EQ(rows(u"ID >= "_s + QString::number(next)), 2);
    EXPECT_TRUE(data->Ck->locate(u"MC"_s, {u"乙仓"_s}));
}

TEST_F(Editor, TwoEditorsSavingAtOnceNeverShareAnId) {
    // another till stores a row with the ID this editor has just drawn
    platform::ServerConnection other;
    connectAndSignIn(other, *server);
    auto e = editor(u"A"_s);
    int drawn = 0;
    // Runs after the editor has taken its ID and before its row is stored. In that gap the other
    // connection stores a row with the very same ID.
    e->afterIdDrawn = [&] {
        drawn = data->Ck->fieldByName(u"ID"_s)->asInteger();
        other.execute(u"pTmp"_s, u"insert into CK(ID, MC, F1) values (%1, '他仓', 1)"_s.arg(drawn));
    };
    data->Ck->setValue(u"MC"_s, u"本仓"_s);
    data->Ck->setValue(u"F1"_s, 1);
    e->btnOk_New->click();
    ASSERT_GT(drawn, 0);
    EXPECT_TRUE(dialogs->prompts(ScriptedDialogService::Kind::Error).isEmpty());
    EXPECT_EQ(e->result(), QDialog::Accepted);
    // The other row keeps the drawn ID, and the editor's row ends up at drawn + 1 with no error
    // prompt.
    EXPECT_EQ(scalar(u"select ID from CK where MC = '他仓'"_s).toInt(), drawn);
    EXPECT_EQ(scalar(u"select ID from CK where MC = '本仓'"_s).toInt(), drawn + 1);
    EXPECT_EQ(e->FLastID, QString::number(drawn + 1));
}

// Another workstation has drawn an ID for its new warehouse and not saved it
// yet: the editor's row takes the next one, and both rows are stored.
TEST_F(Editor, ANewRowTakesItsIdFromTheServersCounter) {
    platform::ServerConnection other;
    connectAndSignIn(other, *server);
    // Reserved on the server but not yet used. The editor then gets reserved + 1, and the reserved
    // ID stays free for the other connection to store.
    const qint64 reserved = other.nextId(u"CK"_s);
    auto e = editor(u"A"_s);
    data->Ck->setValue(u"MC"_s, u"丙仓"_s);
    data->Ck->setValue(u"F1"_s, 1);
    e->btnOk_New->click();
    EXPECT_EQ(e->result(), QDialog::Accepted);
    EXPECT_EQ(scalar(u"select ID from CK where MC = '丙仓'"_s).toLongLong(), reserved + 1);
    // execute returns the number of rows it affected.
    EXPECT_EQ(other.execute(u"pTmp"_s, u"insert into CK(ID, MC, F1) values (%1, '他仓', 1)"_s.arg(reserved)), 1);
    EXPECT_EQ(rows(u"ID = %1 and MC = '他仓'"_s.arg(reserved)), 1);
}

TEST_F(Editor, SteppingAsksToSaveAndCancelStays) {
    data->Ck->first();
    auto e = editor(u"M"_s);
    EXPECT_EQ(e->windowTitle(), QStringLiteral("仓库基础资料修改"));
    data->Ck->edit();
    data->Ck->setValue(u"BZ"_s, u"改过"_s);
    // Cancel to the save question: the step does not happen, and the unsaved edit stays on row 1.
    dialogs->queueAnswer(Cancel);
    e->btnNext_New->click();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{QStringLiteral("是否保存对当前资料的修改?")});
    EXPECT_EQ(data->Ck->recNo(), 1);
    EXPECT_EQ(data->Ck->fieldByName(u"BZ"_s)->asString(), QStringLiteral("改过"));

    // Yes stores the change on row 1 and moves to row 2, which enables the prior button.
    dialogs->queueAnswer(Yes);
    e->btnNext_New->click();
    EXPECT_EQ(data->Ck->recNo(), 2);
    EXPECT_TRUE(e->btnPrior_New->isEnabled());
    EXPECT_EQ(scalar(u"select BZ from CK where ID = 1"_s).toString(), QStringLiteral("改过"));
    e->btnCancel_New->click();
    // the editor's hooks are gone from the shared data set
    EXPECT_FALSE(data->Ck->events().beforePost);
}

// The duplicate rule sees the text still in the edit (Alt+O leaves the focus
// there), runs when an existing row is renamed, and on "是" when stepping.
TEST_F(Editor, DuplicateRuleSeesTypedTextRenamesAndStepping) {
    const QString taken = QStringLiteral("【仓库名称】不能重复，请重新输入！");
    const QString first = scalar(u"select MC from CK where ID = 1"_s).toString();
    // Inserted without going through the data set, so the data set is closed and reopened to see
    // the row.
    exec(u"insert into CK(ID, MC, XH, F1) values (9, 'WH9', 9, 1)"_s);
    data->Ck->close();
    data->Ck->open();
    auto e = editor(u"A"_s);
    data->Ck->setValue(u"F1"_s, 1);
    e->edMC->setFocus();
    // The text is typed but not yet posted, so the duplicate check must read it from the edit.
    QTest::keyClicks(e->edMC, u"WH9"_s);
    e->btnOk_New->click();
    EXPECT_EQ(messages(), QStringList{taken});
    EXPECT_EQ(rows(u"MC = 'WH9'"_s), 1);
    e->btnCancel_New->click();

    ASSERT_TRUE(data->Ck->locate(u"ID"_s, {2}));
    const QString second = data->Ck->fieldByName(u"MC"_s)->asString();
    auto m = editor(u"M"_s);
    data->Ck->edit();
    // Row 2 renamed to row 1's name is refused with a second message, and the stored name stays
    // unchanged.
    data->Ck->setValue(u"MC"_s, first);
    m->btnOk_New->click();
    EXPECT_EQ(messages().size(), 2);
    EXPECT_EQ(scalar(u"select MC from CK where ID = 2"_s).toString(), second);
    data->Ck->setValue(u"MC"_s, second);  // its own name again: no test
    data->Ck->setValue(u"BZ"_s, u"改过"_s);
    m->btnOk_New->click();
    // No new message: saving a row under its own name is not a duplicate.
    EXPECT_EQ(messages().size(), 2);
    EXPECT_EQ(m->result(), QDialog::Accepted);
    EXPECT_EQ(scalar(u"select BZ from CK where ID = 2"_s).toString(), QStringLiteral("改过"));

    data->Ck->first();
    auto step = editor(u"M"_s);
    data->Ck->edit();
    data->Ck->setValue(u"MC"_s, second);
    // Yes to saving while stepping runs the duplicate rule too. The save is refused, the cursor
    // stays on row 1 and the stored name is unchanged.
    dialogs->queueAnswer(Yes);
    step->btnNext_New->click();
    EXPECT_EQ(messages().last(), taken);
    EXPECT_EQ(data->Ck->recNo(), 1);
    EXPECT_EQ(scalar(u"select MC from CK where ID = 1"_s).toString(), first);
    step->btnCancel_New->click();
}

// Esc and the close box: nothing typed closes at once; typed changes are
// offered for saving (是 saves, 否 discards, 取消 stays).
TEST_F(Editor, EscAndTheCloseBoxOfferTypedChangesForSaving) {
    auto untouched = editor(u"A"_s);
    // Nothing was typed, so Esc closes at once with no question, and the insert is cancelled.
    QTest::keyClick(untouched->edMC, Qt::Key_Escape);
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_FALSE(untouched->isVisible());
    EXPECT_EQ(data->Ck->state(), DataSetState::Browse);

    auto typed = editor(u"A"_s);
    data->Ck->setValue(u"F1"_s, 1);
    QTest::keyClicks(typed->edMC, u"East"_s);
    dialogs->queueAnswer(Cancel);
    // Cancel keeps the editor open with its insert.
    QTest::keyClick(typed->edMC, Qt::Key_Escape);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("是否保存对当前资料的修改?")});
    EXPECT_TRUE(typed->isVisible());
    EXPECT_EQ(data->Ck->state(), DataSetState::Insert);
    dialogs->queueAnswer(Yes);
    // Yes saves East and closes the editor as accepted.
    QTest::keyClick(typed->edMC, Qt::Key_Escape);
    EXPECT_FALSE(typed->isVisible());
    EXPECT_EQ(typed->result(), QDialog::Accepted);
    EXPECT_EQ(rows(u"MC = 'East'"_s), 1);

    ASSERT_TRUE(data->Ck->locate(u"MC"_s, {u"East"_s}));
    auto closing = editor(u"M"_s);
    QTest::keyClicks(closing->edMC, u"X"_s);
    dialogs->queueAnswer(No);
    closing->close();
    // Three questions so far: the two Esc presses on the typed editor and this close.
    EXPECT_EQ(messages().size(), 3);
    EXPECT_FALSE(closing->isVisible());
    // No throws away the typed X, so nothing is pending and MC reads East again.
    EXPECT_EQ(data->Ck->changeCount(), 0);
    EXPECT_EQ(data->Ck->fieldByName(u"MC"_s)->asString(), u"East"_s);
    EXPECT_EQ(rows(u"MC = 'East'"_s), 1);
}
