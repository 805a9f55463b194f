// The tree registers opened from their menu items, edited in place against a
// real server: the tree follows every post and delete.

#include "RegisterFixture.h"

#include "registers/ProjectCombos.h"
#include "registers/TDepartFrm.h"
#include "registers/TItemTypeFrm.h"
#include "registers/TPub_ProjectFrm.h"
#include "registers/TSearchItemTypeFrm.h"
#include "registers/TstDBTree.h"

#include "commands/MenuCommands.h"
#include "dataset/Field.h"
#include "widgets/DataControls.h"
#include "widgets/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace platform;

namespace {

template <class T>
T* openFromMenu(const char* menu, const char* objectName) {
    EXPECT_TRUE(commands::runMenuCommand(menu, nullptr));
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == objectName && w->isVisible()) return qobject_cast<T*>(w);
    return nullptr;
}

QString parentOf(TstDBTree* tree, const QString& key) {
    QTreeWidgetItem* n = tree->findNode(key);
    return n && n->parent() ? TstDBTree::NodeKey(n->parent()) : QStringLiteral("-");
}

QStringList childKeys(TstDBTree* tree, const QString& key) {
    QStringList keys;
    QTreeWidgetItem* n = tree->findNode(key);
    for (int i = 0; n && i < n->childCount(); ++i) keys << TstDBTree::NodeKey(n->child(i));
    return keys;
}

// Clicks a node as the user does (the click locates the row).
void clickNode(TstDBTree* tree, QTreeWidgetItem* node) {
    tree->scrollToItem(node);
    QApplication::processEvents();  // as between a user's clicks
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
}

}  // namespace

class TreeRegister : public ServerFixture {};

TEST_F(TreeRegister, CategoryAddedRenamedRecodedAndMovedFollowsInTheTree) {
    auto* frm = openFromMenu<TItemTypeFrm>("mnuHplb", "ItemTypeFrm");
    ASSERT_TRUE(frm);
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("货品类别"));
    TstDBTree* tree = frm->stDBTree1;
    ClientDataSet* ds = frm->cdsItemType;
    EXPECT_EQ(childKeys(tree, "1"), (QStringList{"101", "102", "103"}));

    // a child under 食品饮料
    clickNode(tree, tree->findNode("1"));
    EXPECT_EQ(ds->fieldByName("ItemType")->asString(), "1");
    frm->acInsert->trigger();
    EXPECT_EQ(frm->RzPageTree->currentWidget(), frm->TabSheetZL);
    EXPECT_TRUE(frm->acSave->isEnabled());
    EXPECT_FALSE(frm->acInsert->isEnabled());
    EXPECT_EQ(ds->fieldByName("ParentCode")->asString(), "1");
    EXPECT_EQ(frm->focusWidget(), frm->edNo);
    ds->setValue("ItemType", 104);
    ds->setValue("TypeName", "冷冻食品");
    frm->acSave->trigger();
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(';').toStdString();
    EXPECT_EQ(childKeys(tree, "1"), (QStringList{"101", "102", "103", "104"}));
    EXPECT_EQ(scalar("select ParentCode from Pub_ItemType where ItemType = 104").toInt(), 1);

    // renamed, then given a code that sorts it first among its siblings
    ds->edit();
    ds->setValue("TypeName", "速冻食品");
    frm->acSave->trigger();
    EXPECT_EQ(tree->findNode("104")->text(0), QStringLiteral("速冻食品"));
    ds->edit();
    ds->setValue("ItemType", 100);
    frm->acSave->trigger();
    EXPECT_EQ(childKeys(tree, "1"), (QStringList{"100", "101", "102", "103"}));
    EXPECT_EQ(scalar("select TypeName from Pub_ItemType where ItemType = 100").toString(), QStringLiteral("速冻食品"));

    // moved under 日用百货 through the parent picker
    regtest::onNextModal("TSearchItemTypeFrm", [](QWidget* w) {
        auto* p = static_cast<TSearchItemTypeFrm*>(w);
        EXPECT_EQ(p->windowTitle(), QStringLiteral("选择上级货品类别"));
        p->stDBTree1->setCurrentItem(p->stDBTree1->findNode("2"));
        p->btnOk->click();
    });
    emit frm->edParent->buttonClicked();
    EXPECT_EQ(ds->fieldByName("ParentName")->asString(), QStringLiteral("日用百货"));
    frm->acSave->trigger();
    EXPECT_EQ(parentOf(tree, "100"), "2");
    EXPECT_EQ(childKeys(tree, "2"), (QStringList{"100", "201", "202"}));
    EXPECT_EQ(scalar("select ParentCode from Pub_ItemType where ItemType = 100").toInt(), 2);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());

    // moving to another node while editing is refused
    ds->edit();
    ds->setValue("TypeName", "x");
    tree->setCurrentItem(tree->findNode("3"));
    EXPECT_EQ(dialogs->messageTexts().last(), QStringLiteral("数据处于编辑状态，不能移动节点！"));
    EXPECT_EQ(TstDBTree::NodeKey(tree->currentItem()), "100");
    frm->asCancelDS->trigger();
    EXPECT_EQ(ds->fieldByName("TypeName")->asString(), QStringLiteral("速冻食品"));
    frm->close();
}

TEST_F(TreeRegister, CategoryChecksBeforePostAndDelete) {
    auto* frm = openFromMenu<TItemTypeFrm>("mnuHplb", "ItemTypeFrm");
    ASSERT_TRUE(frm);
    TstDBTree* tree = frm->stDBTree1;
    ClientDataSet* ds = frm->cdsItemType;

    // required name; code taken by another category; the row's own code passes
    clickNode(tree, tree->findNode("3"));
    frm->acInsert->trigger();
    ds->setValue("ItemType", 301);
    frm->acSave->trigger();
    EXPECT_EQ(dialogs->messageTexts().last(), QStringLiteral("字段 [类型名称] 不能为空！"));
    EXPECT_EQ(frm->focusWidget(), frm->edName);
    ds->setValue("ItemType", 101);
    ds->setValue("TypeName", "文件");
    frm->acSave->trigger();
    EXPECT_EQ(dialogs->messageTexts().last(), QStringLiteral("已有同名类型代码，请重新设置类型代码"));
    EXPECT_EQ(frm->focusWidget(), frm->edNo);
    frm->asCancelDS->trigger();
    ds->locate("ItemType", {3});
    ds->edit();
    ds->setValue("TypeName", "文具");
    const int shown = dialogs->messageTexts().size();
    frm->acSave->trigger();
    EXPECT_EQ(dialogs->messageTexts().size(), shown);
    EXPECT_EQ(scalar("select TypeName from Pub_ItemType where ItemType = 3").toString(), QStringLiteral("文具"));

    // a category that goods use, and one with children, stay
    clickNode(tree, tree->findNode("101"));
    frm->acDelete->trigger();
    EXPECT_EQ(dialogs->messageTexts().last(), QStringLiteral("该数据已被引用,不能删除！"));
    EXPECT_EQ(dialogs->prompts().last().message.caption, QStringLiteral("资料删除失败"));
    clickNode(tree, tree->findNode("2"));
    frm->acDelete->trigger();
    EXPECT_EQ(dialogs->messageTexts().last(), QStringLiteral("存在子节点，不能删除！"));
    EXPECT_EQ(scalar("select count(*) from Pub_ItemType where ItemType in (2, 101)").toInt(), 2);

    // an unused leaf goes after the question
    exec("insert into Pub_ItemType(ItemType, TypeName, ParentCode, ZT) values (203, '闲置', 2, False)");
    frm->cdsItemType->close();
    frm->cdsItemType->open();
    clickNode(tree, tree->findNode("203"));
    dialogs->queueAnswer(Yes);
    frm->acDelete->trigger();
    EXPECT_EQ(dialogs->messageTexts().last(), QStringLiteral("确定要删除吗?"));
    EXPECT_FALSE(tree->findNode("203"));
    EXPECT_EQ(scalar("select count(*) from Pub_ItemType where ItemType = 203").toInt(), 0);

    // leaving closes the register's data set and takes its hooks off
    frm->acReturn->trigger();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(TreeRegister, DepartmentsAndOptions) {
    auto* dept = openFromMenu<TDepartFrm>("mnuBm", "DepartFrm");
    ASSERT_TRUE(dept);
    EXPECT_EQ(dept->windowTitle(), QStringLiteral("部门资料"));
    EXPECT_TRUE(data->Bm->isActive());
    EXPECT_EQ(childKeys(dept->stDBTree1, "1"), (QStringList{"2", "3"}));
    clickNode(dept->stDBTree1, dept->stDBTree1->findNode("1"));
    dept->acDelete->trigger();  // the head office is the default warehouse's department
    EXPECT_EQ(dialogs->messageTexts().last(), QStringLiteral("部门可能被【仓库，员工，用户组】引用,不能删除！"));
    clickNode(dept->stDBTree1, dept->stDBTree1->findNode("3"));
    exec("delete from YG where BMID = 3");
    dialogs->queueAnswer(No);
    dept->acDelete->trigger();
    EXPECT_EQ(dialogs->messageTexts().last(), QStringLiteral("确定要删除吗?"));
    EXPECT_TRUE(dept->stDBTree1->findNode("3"));
    dept->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(data->Bm->isActive());
    EXPECT_FALSE(data->Bm->events().beforePost);

    auto* opt = openFromMenu<TPub_ProjectFrm>("mnuProject", "Pub_ProjectFrm");
    ASSERT_TRUE(opt);
    TstDBTree* tree = opt->stDBTree1;
    // options are added only under a group (depth 2)
    tree->setCurrentItem(tree->topLevelItem(0));
    opt->acInsert->trigger();
    EXPECT_EQ(dialogs->messageTexts().last(), QStringLiteral("请先在左边选择基本信息类别！"));
    const QString unitGroup = scalar("select ItemType from Pub_Project where TypeName = '计量单位'").toString();
    ASSERT_FALSE(unitGroup.isEmpty());
    QTreeWidgetItem* group = tree->findNode(unitGroup);
    tree->expandAll();
    clickNode(tree, group);
    const int next = scalar("select max(ItemType) from Pub_Project").toInt() + 1;
    opt->acInsert->trigger();
    EXPECT_EQ(opt->cdsProject->fieldByName("ItemType")->asInteger(), next);
    EXPECT_FALSE(opt->edNo->isEnabled());
    opt->cdsProject->setValue("TypeName", "个");  // taken by a seeded unit
    opt->acSave->trigger();
    EXPECT_EQ(dialogs->messageTexts().last(), QStringLiteral("已有同名，请重新设置名称"));
    opt->cdsProject->setValue("TypeName", "打");
    opt->acSave->trigger();
    EXPECT_EQ(parentOf(tree, QString::number(next)), unitGroup);
    EXPECT_EQ(scalar("select ParentCode from Pub_Project where TypeName = '打'").toString(), unitGroup);
    opt->close();
}

TEST_F(TreeRegister, OptionCombosAreFilledOnce) {
    QComboBox units;
    units.setObjectName("DW");
    FillProjectCombo(&units, *data->Tmp);
    const int filled = units.count();
    EXPECT_GT(filled, 1);
    FillProjectCombo(&units, *data->Tmp);
    EXPECT_EQ(units.count(), filled);

    QComboBox other;
    other.setObjectName("Unknown");
    FillProjectCombo(&other, *data->Tmp);
    EXPECT_EQ(other.count(), 0);
}

// The highlighted node is the row every command acts on, however it was
// reached; F5 reads the table afresh; "后条" steps; a delete the server
// refuses leaves the row and its node in place and says why.
TEST_F(TreeRegister, KeyboardChoiceRefreshNextRowAndRefusedDelete) {
    exec("insert into BM(ID, MC, ParentCode, ZT) values (9, '临时部', Null, False)");
    auto* dept = openFromMenu<TDepartFrm>("mnuBm", "DepartFrm");
    ASSERT_TRUE(dept);
    TstDBTree* tree = dept->stDBTree1;
    EXPECT_FALSE(dept->pmnText->isVisible());
    clickNode(tree, tree->findNode("1"));
    QTest::keyClick(tree, Qt::Key_End);  // the last node: 9, chosen by keyboard
    ASSERT_EQ(tree->currentItem(), tree->findNode("9"));
    EXPECT_EQ(data->Bm->fieldByName("ID")->asInteger(), 9);
    dialogs->queueAnswer(Yes);
    dept->acDelete->trigger();
    EXPECT_EQ(scalar("select count(*) from BM where ID in (1, 9)").toInt(), 1);
    EXPECT_FALSE(tree->findNode("9"));

    exec("insert into BM(ID, MC, ParentCode, ZT) values (8, '新部', 1, False)");
    QTest::keyClick(tree, Qt::Key_F5);
    ASSERT_TRUE(tree->findNode("8"));
    EXPECT_EQ(parentOf(tree, "8"), "1");

    data->Bm->first();
    const int first = data->Bm->fieldByName("ID")->asInteger();
    dept->acNext->trigger();
    EXPECT_EQ(data->Bm->recNo(), 2);
    EXPECT_NE(data->Bm->fieldByName("ID")->asInteger(), first);

    tree->setCurrentItem(tree->findNode("8"));
    exec("delete from BM where ID = 8");  // another workstation was quicker
    dialogs->queueAnswer(Yes);
    dept->acDelete->trigger();
    EXPECT_TRUE(dialogs->messageTexts().last().startsWith(QStringLiteral("资料未能删除。"))) << dialogs->messageTexts().last().toStdString();
    EXPECT_TRUE(tree->findNode("8"));
    EXPECT_EQ(data->Bm->fieldByName("ID")->asInteger(), 8);
    EXPECT_EQ(data->Bm->changeCount(), 0);
    dept->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
