/*
 * Drives the group-rights window TfrmPopedom against the fixture's data. SetUp signs in as SYS,
 * adds one group without rights and opens the form on it. Each test ticks nodes in the function
 * tree (fcTreeView1) or in the selected node's action list (fcTreeView2), saves, and reads
 * Sys_GroupFuncRight back through a query. The tests cover how ticks spread up and down the tree,
 * adding, renaming and deleting groups with their users and rights, and the question asked for
 * unsaved ticks. They also cover a save that either stores all rows or none, and use of the window
 * by keyboard.
 */
#include "ShellFixture.h"

#include "admin/TfrmPopedom.h"
#include "admin/TfrmUserGroupEdit.h"
#include "dataset/ClientDataSet.h"
#include "forms/TfrmComEdit.h"
#include "widgets/CheckTreeView.h"
#include "widgets/DataGrid.h"
#include "widgets/ModalWindowHook.h"

#include <sqlite3.h>
#include <QApplication>
#include <QPushButton>
#include <QTest>

using platform::CheckTreeView;

class PopedomTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        connectData();
        signIn(QStringLiteral("SYS"), QStringLiteral("系统管理组"));
        // The empty object list leaves the group without rights, which the first test relies on
        // when it expects no checked node.
        makeGroup(QStringLiteral("收银组"), 1, {});
        form = std::make_unique<TfrmPopedom>();
        form->show();
        // The form follows the current record of the AppUserGroup dataset, so locating a group
        // there is what selects it in the window; currentGroup confirms that the switch took hold.
        ASSERT_TRUE(data->AppUserGroup->locate(QStringLiteral("gName"), {QStringLiteral("收银组")}));
        ASSERT_EQ(form->currentGroup(), QStringLiteral("收银组"));
    }
    void TearDown() override {
        // The form is released before the fixture tears down, the reverse of the order in SetUp.
        form.reset();
        ShellFixture::TearDown();
    }
    // Finds a tree node by its menu object name. A missing one is reported as a non-fatal failure
    // that names the object, and nullptr is returned to the caller.
    QTreeWidgetItem* node(const char* object) const {
        QTreeWidgetItem* n = form->findNode(QLatin1String(object));
        EXPECT_NE(n, nullptr) << object;
        return n;
    }
    // Changing the check state fires the same reactions as a user's tick: ancestors, children, the
    // action list and the Apply button all follow.
    static void click(QTreeWidgetItem* n, bool on) { n->setCheckState(0, on ? Qt::Checked : Qt::Unchecked); }
    std::unique_ptr<TfrmPopedom> form;
};

TEST_F(PopedomTest, ChecksClimbAndFollowAndASaveReadsBack) {
    EXPECT_TRUE(form->fcTreeView1->checkedNodes().isEmpty());
    QTreeWidgetItem* hp = node("mnuHp");
    QTreeWidgetItem* bm = node("mnuBm");
    QTreeWidgetItem* base = hp->parent();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->text(0), QStringLiteral("基本资料"));

    click(hp, true);  // a leaf checks its ancestors
    EXPECT_TRUE(CheckTreeView::isChecked(base));
    // A leaf ticked this way is given all of its actions, which for mnuHp are Insert, Delete and
    // Print.
    EXPECT_EQ(TfrmPopedom::funcItems(hp), QStringLiteral("Insert,Delete,Print"));
    click(bm, true);
    click(hp, false);  // a checked sibling keeps the parent
    EXPECT_TRUE(CheckTreeView::isChecked(base));
    // Unticking a leaf also empties its action list, even while a sibling keeps the parent ticked.
    EXPECT_TRUE(TfrmPopedom::funcItems(hp).isEmpty());
    click(bm, false);  // the last one unchecks it
    EXPECT_FALSE(CheckTreeView::isChecked(base));

    // A parent passes its state to its children.
    QTreeWidgetItem* purchase = node("mnuCgsh")->parent();
    click(purchase, true);
    // Ticking a parent ticks every child; these purchasing nodes are among the rows the save below
    // must write.
    for (int i = 0; i < purchase->childCount(); ++i) EXPECT_TRUE(CheckTreeView::isChecked(purchase->child(i)));

    // "Y" on the selected node; its items show on the right; one is taken away there.
    form->fcTreeView1->setCurrentItem(hp);
    // Y ticks the current node and fills fcTreeView2 with its actions, each shown as caption and
    // description. Unticking Delete there changes what is saved and enables Apply.
    QTest::keyClick(form->fcTreeView1, Qt::Key_Y);
    EXPECT_TRUE(CheckTreeView::isChecked(hp));
    ASSERT_EQ(form->fcTreeView2->topLevelItemCount(), 3);
    EXPECT_EQ(form->fcTreeView2->topLevelItem(0)->text(0), QStringLiteral("新增: 新增资料"));
    for (QTreeWidgetItem* item : form->fcTreeView2->allNodes())
        if (CheckTreeView::nodeData(item).toString() == QLatin1String("Delete")) item->setCheckState(0, Qt::Unchecked);
    EXPECT_TRUE(form->btnApply->isEnabled());

    // A successful save returns true and disables Apply, because nothing is left unsaved.
    ASSERT_TRUE(form->SaveRights());
    EXPECT_FALSE(form->btnApply->isEnabled());
    QStringList rows;
    platform::ClientDataSet* tmp = data->Tmp;
    tmp->close();
    tmp->setCommandText(
        QStringLiteral("select ObjectName, FuncItems, CompanyCode from Sys_GroupFuncRight where "
                       "UserGroupNo = '收银组' order by FuncNodeNo"));
    tmp->open();
    for (tmp->first(); !tmp->eof(); tmp->next())
        rows << tmp->field(0)->asString() + QLatin1Char('=') + tmp->field(1)->asString();
    tmp->close();
    EXPECT_TRUE(rows.contains(QStringLiteral("mnuHp=Insert,Print")));
    EXPECT_TRUE(rows.contains(QStringLiteral("mnuCgsh=Insert,Delete,Auditing1,UnAudit,Print")));
    // An unticked node gets no row at all, not a row with an empty action list.
    EXPECT_FALSE(rows.contains(QStringLiteral("mnuBm=")));
    EXPECT_EQ(rows.size(), 7);  // the six purchasing nodes and goods

    // Read back into a fresh tree.
    form->LoadFuncTree();
    EXPECT_TRUE(CheckTreeView::isChecked(node("mnuHp")));
    EXPECT_FALSE(CheckTreeView::isChecked(node("mnuBm")));
    EXPECT_EQ(TfrmPopedom::funcItems(node("mnuHp")), QStringLiteral("Insert,Print"));
}

TEST_F(PopedomTest, GroupsAreAddedAndAGroupInUseIsNotDeleted) {
    // The hook runs the lambda when the TfrmUserGroupEdit dialog opens modally, so AddGroup's
    // dialog is filled in and confirmed without any input.
    platform::ModalWindowHook hook;
    hook.on(QStringLiteral("TfrmUserGroupEdit"), [](QWidget* w) {
        auto* editor = static_cast<TfrmUserGroupEdit*>(w);
        editor->FEditDataSet->fieldByName(QStringLiteral("gName"))->setValue(QStringLiteral("采购组"));
        editor->FEditDataSet->fieldByName(QStringLiteral("bmid"))->setValue(1);
        editor->btnOk_New->click();
    });
    form->AddGroup();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from AppUserGroup where gName = '采购组'")).toInt(), 1);

    ASSERT_TRUE(data->AppUserGroup->locate(QStringLiteral("gName"), {QStringLiteral("收银组")}));
    // A user in the group is inserted straight on the server, so DeleteGroup finds the group
    // referenced, shows one message and deletes nothing.
    server->runAsServer(
        "001", "insert into AppUser(ID, uCode, uName, gName, uPassword) values (9, 'C1', '收银员', '收银组', '')");
    form->DeleteGroup();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{QStringLiteral("用户组被【用户管理】引用,不能删除！")});
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from AppUserGroup where gName = '收银组'")).toInt(), 1);

    ASSERT_TRUE(data->AppUserGroup->locate(QStringLiteral("gName"), {QStringLiteral("采购组")}));
    click(node("mnuHp"), true);
    ASSERT_TRUE(form->SaveRights());
    // The queued Yes answers DeleteGroup's confirmation. Deleting an unused group also removes its
    // rights rows, which were saved just before so that there is something to remove.
    dialogs->queueAnswer(platform::Yes);
    form->DeleteGroup();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from AppUserGroup where gName = '采购组'")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Sys_GroupFuncRight where UserGroupNo = '采购组'")).toInt(),
              0);
}

TEST_F(PopedomTest, UnsavedTicksAskBeforeAnotherGroupOrClosing) {
    // Counts the stored rights rows of a group by its name.
    auto rightsOf = [this](const char* group) {
        return scalar(QStringLiteral("select count(*) from Sys_GroupFuncRight where UserGroupNo = '%1'")
                          .arg(QString::fromUtf8(group)))
            .toInt();
    };
    click(node("mnuHp"), true);
    ASSERT_TRUE(form->hasUnsavedRights());
    // Cancel: the grid comes back to the group and the ticks stay.
    dialogs->queueAnswer(platform::Cancel);
    // Moving the grid to another group while ticks are unsaved asks whether to save. Cancel puts
    // the grid back on the group and keeps the tick.
    data->AppUserGroup->locate(QStringLiteral("gName"), {QStringLiteral("系统管理组")});
    EXPECT_EQ(dialogs->messageTexts(), QStringList{QStringLiteral("是否保存对当前资料的修改?")});
    EXPECT_EQ(form->currentGroup(), QStringLiteral("收银组"));
    EXPECT_TRUE(CheckTreeView::isChecked(node("mnuHp")));
    // No: the ticks are dropped and the other group's rights show.
    dialogs->queueAnswer(platform::No);
    // No drops the ticks: nothing is stored for the first group and the form reports no unsaved
    // rights.
    data->AppUserGroup->locate(QStringLiteral("gName"), {QStringLiteral("系统管理组")});
    EXPECT_FALSE(form->hasUnsavedRights());
    EXPECT_EQ(rightsOf("收银组"), 0);
    // Back without changes: no question. Closing with ticks and Yes saves them.
    data->AppUserGroup->locate(QStringLiteral("gName"), {QStringLiteral("收银组")});
    // Still only the two earlier messages, so coming back without changes asked nothing.
    EXPECT_EQ(dialogs->messageTexts().size(), 2);
    click(node("mnuBm"), true);
    dialogs->queueAnswer(platform::Cancel);
    // close returns false when the save question is cancelled, and true after Yes, which stores
    // the ticks.
    EXPECT_FALSE(form->close());
    dialogs->queueAnswer(platform::Yes);
    EXPECT_TRUE(form->close());
    EXPECT_GE(rightsOf("收银组"), 1);
}

TEST_F(PopedomTest, RenamedGroupTakesItsUsersAndRightsAlong) {
    // Saved rights and a user in the group exist before the rename, so both can be checked to
    // follow the new name.
    click(node("mnuHp"), true);
    ASSERT_TRUE(form->SaveRights());
    server->runAsServer(
        "001", "insert into AppUser(ID, uCode, uName, gName, uPassword) values (9, 'C1', '收银员', '收银组', '')");
    const int rights =
        scalar(QStringLiteral("select count(*) from Sys_GroupFuncRight where UserGroupNo = '收银组'")).toInt();
    ASSERT_GE(rights, 1);
    platform::ModalWindowHook hook;
    hook.on(QStringLiteral("TfrmUserGroupEdit"), [](QWidget* w) {
        auto* editor = static_cast<TfrmUserGroupEdit*>(w);
        editor->FEditDataSet->edit();  // what the name box does on the first key
        editor->FEditDataSet->fieldByName(QStringLiteral("gName"))->setValue(QStringLiteral("前台组"));
        editor->btnOk_New->click();
        if (editor->isVisible()) editor->reject();  // a refused rename fails the test instead of hanging it
    });
    // The rename must move the AppUser row and every rights row to the new name, leave nothing
    // under the old name and raise no error prompt.
    form->ModifyGroup();
    EXPECT_EQ(scalar(QStringLiteral("select gName from AppUser where uCode = 'C1'")).toString(),
              QStringLiteral("前台组"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Sys_GroupFuncRight where UserGroupNo = '前台组'")).toInt(),
              rights);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Sys_GroupFuncRight where UserGroupNo = '收银组'")).toInt(),
              0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from AppUserGroup where gName = '收银组'")).toInt(), 0);
    EXPECT_TRUE(dialogs->prompts(platform::ScriptedDialogService::Kind::Error).isEmpty());
}

TEST_F(PopedomTest, ARefusedSaveKeepsTheOldRights) {
    click(node("mnuHp"), true);
    ASSERT_TRUE(form->SaveRights());

    // The database refuses one of the new rows: nothing of the new set is stored.
    sqlite3* db = nullptr;
    // Opens the set's database file directly under the server's data root to add a trigger that
    // aborts any insert of an mnuBm rights row.
    ASSERT_EQ(sqlite3_open((server->dataRoot() + QStringLiteral("/data/001/ZrData.mdb")).toUtf8().constData(), &db),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER refuse_bm BEFORE INSERT ON Sys_GroupFuncRight WHEN NEW.ObjectName = 'mnuBm' "
                           "BEGIN SELECT RAISE(ABORT, 'refused for the test'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    // The new set swaps mnuHp for mnuBm, and the mnuBm insert is aborted. SaveRights must return
    // false with one error prompt. The stored set must still be the single old mnuHp row, so the
    // old rows are not lost to the failed save.
    click(node("mnuHp"), false);
    click(node("mnuBm"), true);
    EXPECT_FALSE(form->SaveRights());
    ASSERT_EQ(dialogs->prompts(platform::ScriptedDialogService::Kind::Error).size(), 1);

    QStringList rows;
    platform::ClientDataSet* tmp = data->Tmp;
    tmp->close();
    tmp->setCommandText(QStringLiteral("select ObjectName from Sys_GroupFuncRight where UserGroupNo = '收银组'"));
    tmp->open();
    for (tmp->first(); !tmp->eof(); tmp->next()) rows << tmp->field(0)->asString();
    tmp->close();
    EXPECT_EQ(rows, QStringList{QStringLiteral("mnuHp")});
}

// The till's node offers what a cashier does beyond selling; a group given
// selling and price changes keeps exactly those.
TEST_F(PopedomTest, TheTillNodeOffersItsActionsBesideSelling) {
    // mnuXXKD's actions are compared by the caption before the colon, in the order the list shows
    // them.
    QTreeWidgetItem* till = node("mnuXXKD");
    EXPECT_EQ(till->text(0), QStringLiteral("前台销售"));
    form->fcTreeView1->setCurrentItem(till);
    QTest::keyClick(form->fcTreeView1, Qt::Key_Y);
    QStringList offered;
    for (QTreeWidgetItem* item : form->fcTreeView2->allNodes())
        offered << item->text(0).section(QLatin1Char(':'), 0, 0);
    EXPECT_EQ(offered,
              (QStringList{QStringLiteral("使用"), QStringLiteral("改价"), QStringLiteral("单品折扣"),
                           QStringLiteral("整单折扣"), QStringLiteral("退货"), QStringLiteral("删除单品"),
                           QStringLiteral("删除整单"), QStringLiteral("原单退货"), QStringLiteral("全部销售")}));
    // Only Run and PriceChange stay ticked; the saved FuncItems holds them in list order, joined
    // by commas.
    for (QTreeWidgetItem* item : form->fcTreeView2->allNodes()) {
        const QString no = CheckTreeView::nodeData(item).toString();
        if (no != QLatin1String("Run") && no != QLatin1String("PriceChange")) item->setCheckState(0, Qt::Unchecked);
    }
    ASSERT_TRUE(form->SaveRights());
    EXPECT_EQ(GetSqlValue(QStringLiteral("select FuncItems from Sys_GroupFuncRight where UserGroupNo = '收银组' and "
                                         "ObjectName = 'mnuXXKD'"))
                  .toString(),
              QStringLiteral("Run,PriceChange"));
}

// The groups, the rights tree and the rights of the chosen item are walked by
// keyboard: Tab goes from the list of groups to the tree and on to the item's
// rights, Y ticks a node, Space a right; the rights applied are those ticked.
TEST_F(PopedomTest, GroupsRightsTreeAndItemRightsAreWalkedByKeyboard) {
    // The form is made the active window first, so that the focus changes caused by the key
    // presses take effect.
    QApplication::setActiveWindow(form.get());
    form->DBGrid1->setFocus();
    // Tab moves focus from the group grid to the rights tree, and a second Tab moves it to the
    // action list.
    QTest::keyClick(form->DBGrid1, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->fcTreeView1);
    form->fcTreeView1->setCurrentItem(node("mnuHp"));
    QTest::keyClick(form->fcTreeView1, Qt::Key_Y);
    ASSERT_EQ(TfrmPopedom::funcItems(node("mnuHp")), QStringLiteral("Insert,Delete,Print"));
    QTest::keyClick(form->fcTreeView1, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->fcTreeView2);
    // the second right (删除) is taken away by Space
    QTest::keyClick(form->fcTreeView2, Qt::Key_Home);
    QTest::keyClick(form->fcTreeView2, Qt::Key_Down);
    ASSERT_TRUE(form->fcTreeView2->currentItem());
    EXPECT_EQ(CheckTreeView::nodeData(form->fcTreeView2->currentItem()).toString(), QStringLiteral("Delete"));
    QTest::keyClick(form->fcTreeView2, Qt::Key_Space);
    EXPECT_FALSE(CheckTreeView::isChecked(form->fcTreeView2->currentItem()));
    ASSERT_TRUE(form->btnApply->isEnabled());
    // Apply stores the list just as SaveRights does; the stored FuncItems no longer has Delete.
    form->btnApply->click();
    EXPECT_EQ(GetSqlValue(QStringLiteral("select FuncItems from Sys_GroupFuncRight where UserGroupNo = '收银组' and "
                                         "ObjectName = 'mnuHp'"))
                  .toString(),
              QStringLiteral("Insert,Print"));
}
