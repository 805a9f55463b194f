// The data-bound tree: building from key and parent-key rows, ordering,
// orphans and cycles, and the edit hooks that keep it in step.

#include "RegisterFixture.h"

#include "forms/TstDBTree.h"

#include "dataset/DataSource.h"
#include "dataset/Field.h"

using namespace Qt::StringLiterals;

using namespace platform;

namespace {

struct Node {
    QString key, parent, name;
};

std::unique_ptr<ClientDataSet> hierarchy(const QList<Node>& nodes) {
    regtest::app();
    auto ds = std::make_unique<ClientDataSet>();
    ds->addFieldDef({QStringLiteral("K"), FieldType::WideString, 10});
    ds->addFieldDef({QStringLiteral("P"), FieldType::WideString, 10});
    ds->addFieldDef({QStringLiteral("N"), FieldType::WideString, 20});
    ds->createDataSet();
    for (const Node& n : nodes) {
        ds->append();
        ds->setValue(u"K"_s, n.key);
        ds->setValue(u"P"_s, n.parent);
        ds->setValue(u"N"_s, n.name);
        ds->post();
    }
    ds->mergeChangeLog();
    return ds;
}

// The tree as text: "全部(1(10 11) 2)" with keys for data nodes.
QString shape(QTreeWidgetItem* n) {
    QString s = TstDBTree::NodeKey(n).isEmpty() ? n->text(0) : TstDBTree::NodeKey(n);
    if (n->childCount() == 0) return s;
    QStringList kids;
    for (int i = 0; i < n->childCount(); ++i) kids << shape(n->child(i));
    return s + u"("_s + kids.join(u' ') + u")"_s;
}

struct TreeOver {
    explicit TreeOver(ClientDataSet* ds) : source(ds) {
        tree.zncDataInfo = {u"K"_s, u"P"_s, u"N"_s, u"N"_s};
        tree.setDataSource(&source);
    }
    QString text() { return tree.topLevelItemCount() ? shape(tree.topLevelItem(0)) : QString(); }
    DataSource source;
    TstDBTree tree;
};

}  // namespace

TEST(TreeView, BuildsSortedByKeyWithOrphansAndCyclesUnderTheRoot) {
    struct Case {
        const char* what;
        QList<Node> rows;
        QString expected;
    } cases[] = {
        {"text order of keys",
         {{u"2"_s, u""_s, u"b"_s}, {u"10"_s, u""_s, u"c"_s}, {u"1"_s, u""_s, u"a"_s}},
         u"全部(1 10 2)"_s},
        {"children under parents",
         {{u"1"_s, u""_s, u"a"_s}, {u"11"_s, u"1"_s, u"x"_s}, {u"10"_s, u"1"_s, u"y"_s}, {u"2"_s, u""_s, u"b"_s}},
         u"全部(1(10 11) 2)"_s},
        {"missing parent", {{u"1"_s, u""_s, u"a"_s}, {u"5"_s, u"99"_s, u"lost"_s}}, u"全部(1 5)"_s},
        {"cycle", {{u"1"_s, u"2"_s, u"a"_s}, {u"2"_s, u"1"_s, u"b"_s}, {u"3"_s, u"3"_s, u"self"_s}}, u"全部(1(2) 3)"_s},
        {"empty", {}, u"全部"_s},
    };
    for (const Case& c : cases) {
        auto ds = hierarchy(c.rows);
        TreeOver t(ds.get());
        EXPECT_EQ(t.text(), c.expected) << c.what;
    }
    // the caption is the display fields' texts; closing empties the tree
    auto ds = hierarchy({{u"1"_s, u""_s, u"饮料"_s}});
    TreeOver t(ds.get());
    EXPECT_EQ(t.tree.topLevelItem(0)->text(0), QStringLiteral("全部"));
    EXPECT_EQ(t.tree.topLevelItem(0)->child(0)->text(0), QStringLiteral("饮料"));
    ds->close();
    EXPECT_EQ(t.tree.topLevelItemCount(), 0);
}

TEST(TreeView, EditHooksMoveRenameAddAndDeleteNodes) {
    auto ds = hierarchy(
        {{u"1"_s, u""_s, u"a"_s}, {u"2"_s, u""_s, u"b"_s}, {u"11"_s, u"1"_s, u"x"_s}, {u"12"_s, u"11"_s, u"y"_s}});
    TreeOver t(ds.get());
    ASSERT_EQ(t.text(), u"全部(1(11(12)) 2)"_s);

    auto post = [&](const std::function<void()>& change) {
        change();
        t.tree.BeforePostHook();  // as from the data set's before-post event
        ds->post();
        t.tree.AfterPostHook();
    };
    // a new parent moves the node with its subtree
    ds->locate(u"K"_s, {u"11"_s});
    ds->edit();
    post([&] { ds->setValue(u"P"_s, u"2"_s); });
    EXPECT_EQ(t.text(), u"全部(1 2(11(12)))"_s);
    // a new row goes under its parent
    ds->append();
    ds->setValue(u"K"_s, u"0"_s);
    post([&] {
        ds->setValue(u"P"_s, u"2"_s);
        ds->setValue(u"N"_s, u"z"_s);
    });
    EXPECT_EQ(t.text(), u"全部(1 2(0 11(12)))"_s);
    // a new key re-sorts the node among its siblings; renaming changes the caption
    // (the owner selects the node of the row being edited)
    ds->locate(u"K"_s, {u"0"_s});
    t.tree.setCurrentItem(t.tree.findNode(u"0"_s));
    ds->edit();
    post([&] {
        ds->setValue(u"K"_s, u"3"_s);
        ds->setValue(u"N"_s, u"zz"_s);
    });
    EXPECT_EQ(t.text(), u"全部(1 2(11(12) 3))"_s);
    EXPECT_EQ(t.tree.findNode(u"3"_s)->text(0), u"zz"_s);
    // deleting a node with children leaves them under the root until re-parented
    ds->locate(u"K"_s, {u"11"_s});
    t.tree.BeforeDeleteHook();
    ds->deleteRecord();
    t.tree.AfterDeleteHook();
    EXPECT_EQ(t.text(), u"全部(1 12 2(3))"_s);
    ds->locate(u"K"_s, {u"12"_s});
    ds->edit();
    post([&] { ds->setValue(u"P"_s, u"1"_s); });
    EXPECT_EQ(t.text(), u"全部(1(12) 2(3))"_s);
    // a parent inside the node's own subtree puts it under the root, without a message
    ds->locate(u"K"_s, {u"2"_s});
    t.tree.setCurrentItem(t.tree.findNode(u"2"_s));
    ds->edit();
    post([&] { ds->setValue(u"P"_s, u"1"_s); });
    EXPECT_EQ(t.text(), u"全部(1(12 2(3)))"_s);
    ds->edit();
    post([&] { ds->setValue(u"P"_s, u"3"_s); });
    EXPECT_EQ(t.text(), u"全部(1(12) 2(3))"_s);
}

TEST(TreeView, MutualExpansionAndNodeKeys) {
    auto ds = hierarchy(
        {{u"1"_s, u""_s, u"a"_s}, {u"2"_s, u""_s, u"b"_s}, {u"11"_s, u"1"_s, u"x"_s}, {u"21"_s, u"2"_s, u"y"_s}});
    TreeOver t(ds.get());
    QTreeWidgetItem* root = t.tree.topLevelItem(0);
    root->setExpanded(true);
    root->child(0)->setExpanded(true);
    root->child(1)->setExpanded(true);
    EXPECT_FALSE(root->child(0)->isExpanded());
    EXPECT_TRUE(root->child(1)->isExpanded());
    EXPECT_EQ(TstDBTree::NodeKey(root), QString());
    EXPECT_EQ(TstDBTree::NodeKey(nullptr), QString());
    EXPECT_EQ(TstDBTree::NodeKey(root->child(1)), u"2"_s);
}
