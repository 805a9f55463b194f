// The tree registers opened from their menu items, edited in place against a
// real server: the tree follows every post and delete.

#include "RegisterFixture.h"

#include "forms/TSearchItemTypeFrm.h"
#include "forms/TstDBTree.h"
#include "registers/ProjectCombos.h"
#include "registers/TDepartFrm.h"
#include "registers/TItemTypeFrm.h"
#include "registers/TPub_ProjectFrm.h"

#include "commands/MenuCommands.h"
#include "dataset/Field.h"
#include "widgets/DataControls.h"
#include "widgets/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace platform;

namespace {

template <class T>
T* openFromMenu(const QString& menu, const QString& objectName) {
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

// Text typed through an input method, as Chinese is.
void typeText(QWidget* box, const QString& text) {
    QInputMethodEvent input;
    input.setCommitString(text);
    QApplication::sendEvent(box, &input);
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
    auto* frm = openFromMenu<TItemTypeFrm>(u"mnuHplb"_s, u"ItemTypeFrm"_s);
    ASSERT_TRUE(frm);
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("货品类别"));
    TstDBTree* tree = frm->stDBTree1;
    ClientDataSet* ds = frm->cdsItemType;
    EXPECT_EQ(childKeys(tree, u"1"_s), (QStringList{u"101"_s, u"102"_s, u"103"_s}));

    // a child under 食品饮料
    clickNode(tree, tree->findNode(u"1"_s));
    EXPECT_EQ(ds->fieldByName(u"ItemType"_s)->asString(), u"1"_s);
    frm->acInsert->trigger();
    EXPECT_EQ(frm->RzPageTree->currentWidget(), frm->TabSheetZL);
    EXPECT_TRUE(frm->acSave->isEnabled());
    EXPECT_FALSE(frm->acInsert->isEnabled());
    EXPECT_EQ(ds->fieldByName(u"ParentCode"_s)->asString(), u"1"_s);
    EXPECT_EQ(frm->focusWidget(), frm->edNo);
    ds->setValue(u"ItemType"_s, 104);
    ds->setValue(u"TypeName"_s, u"冷冻食品"_s);
    frm->acSave->trigger();
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(u';').toStdString();
    EXPECT_EQ(childKeys(tree, u"1"_s), (QStringList{u"101"_s, u"102"_s, u"103"_s, u"104"_s}));
    EXPECT_EQ(scalar(u"select ParentCode from Pub_ItemType where ItemType = 104"_s).toInt(), 1);

    // renamed, then given a code that sorts it first among its siblings
    ds->edit();
    ds->setValue(u"TypeName"_s, u"速冻食品"_s);
    frm->acSave->trigger();
    EXPECT_EQ(tree->findNode(u"104"_s)->text(0), QStringLiteral("速冻食品"));
    ds->edit();
    ds->setValue(u"ItemType"_s, 100);
    frm->acSave->trigger();
    EXPECT_EQ(childKeys(tree, u"1"_s), (QStringList{u"100"_s, u"101"_s, u"102"_s, u"103"_s}));
    EXPECT_EQ(scalar(u"select TypeName from Pub_ItemType where ItemType = 100"_s).toString(),
              QStringLiteral("速冻食品"));

    // moved under 日用百货 through the parent picker
    regtest::onNextModal(u"TSearchItemTypeFrm"_s, [](QWidget* w) {
        auto* p = static_cast<TSearchItemTypeFrm*>(w);
        EXPECT_EQ(p->windowTitle(), QStringLiteral("选择上级货品类别"));
        p->stDBTree1->setCurrentItem(p->stDBTree1->findNode(u"2"_s));
        p->btnOk->click();
    });
    emit frm->edParent->buttonClicked();
    EXPECT_EQ(ds->fieldByName(u"ParentName"_s)->asString(), QStringLiteral("日用百货"));
    frm->acSave->trigger();
    EXPECT_EQ(parentOf(tree, u"100"_s), u"2"_s);
    EXPECT_EQ(childKeys(tree, u"2"_s), (QStringList{u"100"_s, u"201"_s, u"202"_s}));
    EXPECT_EQ(scalar(u"select ParentCode from Pub_ItemType where ItemType = 100"_s).toInt(), 2);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());

    // moving to another node while editing is refused
    ds->edit();
    ds->setValue(u"TypeName"_s, u"x"_s);
    tree->setCurrentItem(tree->findNode(u"3"_s));
    EXPECT_EQ(dialogs->messageTexts().last(), QStringLiteral("数据处于编辑状态，不能移动节点！"));
    EXPECT_EQ(TstDBTree::NodeKey(tree->currentItem()), u"100"_s);
    frm->asCancelDS->trigger();
    EXPECT_EQ(ds->fieldByName(u"TypeName"_s)->asString(), QStringLiteral("速冻食品"));
    frm->close();
}

TEST_F(TreeRegister, CategoryChecksBeforePostAndDelete) {
    auto* frm = openFromMenu<TItemTypeFrm>(u"mnuHplb"_s, u"ItemTypeFrm"_s);
    ASSERT_TRUE(frm);
    TstDBTree* tree = frm->stDBTree1;
    ClientDataSet* ds = frm->cdsItemType;

    // required name; code taken by another category; the row's own code passes
    clickNode(tree, tree->findNode(u"3"_s));
    frm->acInsert->trigger();
    ds->setValue(u"ItemType"_s, 301);
    frm->acSave->trigger();
    EXPECT_EQ(dialogs->messageTexts().last(), QStringLiteral("字段 [类型名称] 不能为空！"));
    EXPECT_EQ(frm->focusWidget(), frm->edName);
    ds->setValue(u"ItemType"_s, 101);
    ds->setValue(u"TypeName"_s, u"文件"_s);
    frm->acSave->trigger();
    EXPECT_EQ(dialogs->messageTexts().last(), QStringLiteral("已有同名类型代码，请重新设置类型代码"));
    EXPECT_EQ(frm->focusWidget(), frm->edNo);
    frm->asCancelDS->trigger();
    ds->locate(u"ItemType"_s, {3});
    ds->edit();
    ds->setValue(u"TypeName"_s, u"文具"_s);
    const int shown = dialogs->messageTexts().size();
    frm->acSave->trigger();
    EXPECT_EQ(dialogs->messageTexts().size(), shown);
    EXPECT_EQ(scalar(u"select TypeName from Pub_ItemType where ItemType = 3"_s).toString(), QStringLiteral("文具"));

    // a category that goods use, and one with children, stay
    clickNode(tree, tree->findNode(u"101"_s));
    frm->acDelete->trigger();
    EXPECT_EQ(dialogs->messageTexts().last(), QStringLiteral("该数据已被引用,不能删除！"));
    EXPECT_EQ(dialogs->prompts().last().message.caption, QStringLiteral("资料删除失败"));
    clickNode(tree, tree->findNode(u"2"_s));
    frm->acDelete->trigger();
    EXPECT_EQ(dialogs->messageTexts().last(), QStringLiteral("存在子节点，不能删除！"));
    EXPECT_EQ(scalar(u"select count(*) from Pub_ItemType where ItemType in (2, 101)"_s).toInt(), 2);

    // an unused leaf goes after the question
    exec(u"insert into Pub_ItemType(ItemType, TypeName, ParentCode, ZT) values (203, '闲置', 2, False)"_s);
    frm->cdsItemType->close();
    frm->cdsItemType->open();
    clickNode(tree, tree->findNode(u"203"_s));
    dialogs->queueAnswer(Yes);
    frm->acDelete->trigger();
    EXPECT_EQ(dialogs->messageTexts().last(), QStringLiteral("确定要删除吗?"));
    EXPECT_FALSE(tree->findNode(u"203"_s));
    EXPECT_EQ(scalar(u"select count(*) from Pub_ItemType where ItemType = 203"_s).toInt(), 0);

    // leaving closes the register's data set and takes its hooks off
    frm->acReturn->trigger();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(TreeRegister, DepartmentsAndOptions) {
    auto* dept = openFromMenu<TDepartFrm>(u"mnuBm"_s, u"DepartFrm"_s);
    ASSERT_TRUE(dept);
    EXPECT_EQ(dept->windowTitle(), QStringLiteral("部门资料"));
    EXPECT_TRUE(data->Bm->isActive());
    EXPECT_EQ(childKeys(dept->stDBTree1, u"1"_s), (QStringList{u"2"_s, u"3"_s}));
    clickNode(dept->stDBTree1, dept->stDBTree1->findNode(u"1"_s));
    dept->acDelete->trigger();  // the head office is the default warehouse's department
    EXPECT_EQ(dialogs->messageTexts().last(), QStringLiteral("部门可能被【仓库，员工，用户组】引用,不能删除！"));
    clickNode(dept->stDBTree1, dept->stDBTree1->findNode(u"3"_s));
    exec(u"delete from YG where BMID = 3"_s);
    dialogs->queueAnswer(No);
    dept->acDelete->trigger();
    EXPECT_EQ(dialogs->messageTexts().last(), QStringLiteral("确定要删除吗?"));
    EXPECT_TRUE(dept->stDBTree1->findNode(u"3"_s));
    dept->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(data->Bm->isActive());
    EXPECT_FALSE(data->Bm->events().beforePost);

    auto* opt = openFromMenu<TPub_ProjectFrm>(u"mnuProject"_s, u"Pub_ProjectFrm"_s);
    ASSERT_TRUE(opt);
    TstDBTree* tree = opt->stDBTree1;
    // options are added only under a group (depth 2)
    tree->setCurrentItem(tree->topLevelItem(0));
    opt->acInsert->trigger();
    EXPECT_EQ(dialogs->messageTexts().last(), QStringLiteral("请先在左边选择基本信息类别！"));
    const QString unitGroup = scalar(u"select ItemType from Pub_Project where TypeName = '计量单位'"_s).toString();
    ASSERT_FALSE(unitGroup.isEmpty());
    QTreeWidgetItem* group = tree->findNode(unitGroup);
    tree->expandAll();
    clickNode(tree, group);
    const int next = scalar(u"select max(ItemType) from Pub_Project"_s).toInt() + 1;
    opt->acInsert->trigger();
    EXPECT_EQ(opt->cdsProject->fieldByName(u"ItemType"_s)->asInteger(), next);
    EXPECT_FALSE(opt->edNo->isEnabled());
    opt->cdsProject->setValue(u"TypeName"_s, u"个"_s);  // taken by a seeded unit
    opt->acSave->trigger();
    EXPECT_EQ(dialogs->messageTexts().last(), QStringLiteral("已有同名，请重新设置名称"));
    opt->cdsProject->setValue(u"TypeName"_s, u"打"_s);
    opt->acSave->trigger();
    EXPECT_EQ(parentOf(tree, QString::number(next)), unitGroup);
    EXPECT_EQ(scalar(u"select ParentCode from Pub_Project where TypeName = '打'"_s).toString(), unitGroup);
    opt->close();
}

// A member card type keeps its points rate (F1) in the option register:
// shown and edited there for the options of the group "会员卡类型" alone, and
// stored with the option.
TEST_F(TreeRegister, AMemberCardTypesPointsRateIsShownEditedAndStored) {
    exec(u"insert into Pub_Project(ItemType, TypeName, ParentCode, ZT) values (900, '会员信息', 0, 0)"_s);
    exec(u"insert into Pub_Project(ItemType, TypeName, ParentCode, ZT) values (901, '会员卡类型', 900, 0)"_s);
    exec(u"insert into Pub_Project(ItemType, TypeName, ParentCode, ZT, F1) values (902, '积分卡', 901, 0, 2)"_s);
    auto* opt = openFromMenu<TPub_ProjectFrm>(u"mnuProject"_s, u"Pub_ProjectFrm"_s);
    ASSERT_TRUE(opt);
    TstDBTree* tree = opt->stDBTree1;
    tree->expandAll();
    const QString unit = scalar(u"select ItemType from Pub_Project where TypeName = '个'"_s).toString();
    clickNode(tree, tree->findNode(unit));
    EXPECT_TRUE(opt->edF1->isHidden()) << "a unit has no points rate";
    clickNode(tree, tree->findNode(u"902"_s));
    EXPECT_FALSE(opt->edF1->isHidden());
    EXPECT_EQ(opt->edF1->text(), u"2"_s);

    // changed in the field as typed
    opt->RzPageTree->setCurrentWidget(opt->TabSheetZL);
    opt->edF1->setFocus();
    opt->edF1->selectAll();
    QTest::keyClicks(opt->edF1, u"1.5"_s);
    opt->acSave->trigger();
    EXPECT_EQ(scalar(u"select F1 from Pub_Project where ItemType = 902"_s).toDouble(), 1.5);

    // a new card type under the group, with its rate
    clickNode(tree, tree->findNode(u"901"_s));
    opt->acInsert->trigger();
    EXPECT_FALSE(opt->edF1->isHidden());
    opt->cdsProject->setValue(u"TypeName"_s, u"金卡"_s);
    opt->edF1->setFocus();
    QTest::keyClicks(opt->edF1, u"3"_s);
    opt->acSave->trigger();
    EXPECT_EQ(scalar(u"select F1 from Pub_Project where TypeName = '金卡'"_s).toDouble(), 3);
    EXPECT_EQ(scalar(u"select ParentCode from Pub_Project where TypeName = '金卡'"_s).toInt(), 901);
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
    exec(u"insert into BM(ID, MC, ParentCode, ZT) values (9, '临时部', Null, False)"_s);
    auto* dept = openFromMenu<TDepartFrm>(u"mnuBm"_s, u"DepartFrm"_s);
    ASSERT_TRUE(dept);
    TstDBTree* tree = dept->stDBTree1;
    EXPECT_FALSE(dept->pmnText->isVisible());
    clickNode(tree, tree->findNode(u"1"_s));
    QTest::keyClick(tree, Qt::Key_End);  // the last node: 9, chosen by keyboard
    ASSERT_EQ(tree->currentItem(), tree->findNode(u"9"_s));
    EXPECT_EQ(data->Bm->fieldByName(u"ID"_s)->asInteger(), 9);
    dialogs->queueAnswer(Yes);
    dept->acDelete->trigger();
    EXPECT_EQ(scalar(u"select count(*) from BM where ID in (1, 9)"_s).toInt(), 1);
    EXPECT_FALSE(tree->findNode(u"9"_s));

    exec(u"insert into BM(ID, MC, ParentCode, ZT) values (8, '新部', 1, False)"_s);
    QTest::keyClick(tree, Qt::Key_F5);
    ASSERT_TRUE(tree->findNode(u"8"_s));
    EXPECT_EQ(parentOf(tree, u"8"_s), u"1"_s);

    data->Bm->first();
    const int first = data->Bm->fieldByName(u"ID"_s)->asInteger();
    dept->acNext->trigger();
    EXPECT_EQ(data->Bm->recNo(), 2);
    EXPECT_NE(data->Bm->fieldByName(u"ID"_s)->asInteger(), first);

    tree->setCurrentItem(tree->findNode(u"8"_s));
    exec(u"delete from BM where ID = 8"_s);  // another workstation was quicker
    dialogs->queueAnswer(Yes);
    dept->acDelete->trigger();
    EXPECT_TRUE(dialogs->messageTexts().last().startsWith(QStringLiteral("资料未能删除。")))
        << dialogs->messageTexts().last().toStdString();
    EXPECT_TRUE(tree->findNode(u"8"_s));
    EXPECT_EQ(data->Bm->fieldByName(u"ID"_s)->asInteger(), 8);
    EXPECT_EQ(data->Bm->changeCount(), 0);
    dept->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Keyed in as the main window hosts it (a sub-window of its area): Return
// moves from the code to the name, the category is stored as typed, and a code
// that is not a number is refused with one message.
TEST_F(TreeRegister, ACategoryIsKeyedInByReturnInsideTheMainWindow) {
    QMdiArea area;
    area.resize(1000, 700);
    area.show();
    auto* frm = new TItemTypeFrm;
    frm->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sub = area.addSubWindow(frm);
    sub->showMaximized();
    QApplication::setActiveWindow(&area);
    QApplication::processEvents();
    TstDBTree* tree = frm->stDBTree1;
    tree->setCurrentItem(tree->findNode(u"1"_s));

    QTest::keyClick(tree, Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(QApplication::focusWidget(), frm->edNo);
    QTest::keyClicks(frm->edNo, u"104"_s);
    QTest::keyClick(frm->edNo, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), frm->edName);
    typeText(frm->edName, u"烟酒茶"_s);
    QTest::keyClick(frm->edName, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(u';').toStdString();
    EXPECT_EQ(scalar(u"select TypeName from Pub_ItemType where ItemType = 104 and ParentCode = 1"_s).toString(),
              QStringLiteral("烟酒茶"));

    // a name typed into the code box: one message, nothing stored (the box
    // that says so takes the window's focus for a moment, as a real one does)
    QTest::keyClick(tree, Qt::Key_N, Qt::ControlModifier);
    QTest::keyClicks(frm->edNo, u"105"_s);
    typeText(frm->edNo, u"酒"_s);
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(frm->edNo, &away);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    QTest::keyClick(frm->edNo, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(dialogs->messageTexts().size(), 1) << dialogs->messageTexts().join(u';').toStdString();
    EXPECT_EQ(scalar(u"select count(*) from Pub_ItemType where TypeName = '酒'"_s).toInt(), 0);
    frm->asCancelDS->trigger();
    sub->close();
}
