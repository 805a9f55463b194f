// The data-bound tree: building from key and parent-key rows, ordering,
// orphans and cycles, and the edit hooks that keep it in step.

#include "RegisterFixture.h"

#include "registers/TstDBTree.h"

#include "dataset/DataSource.h"
#include "dataset/Field.h"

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
        ds->setValue("K", n.key);
        ds->setValue("P", n.parent);
        ds->setValue("N", n.name);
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
    return s + "(" + kids.join(' ') + ")";
}

struct TreeOver {
    explicit TreeOver(ClientDataSet* ds) : source(ds) {
        tree.zncDataInfo = {"K", "P", "N", "N"};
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
        {"text order of keys", {{"2", "", "b"}, {"10", "", "c"}, {"1", "", "a"}}, "全部(1 10 2)"},
        {"children under parents", {{"1", "", "a"}, {"11", "1", "x"}, {"10", "1", "y"}, {"2", "", "b"}},
         "全部(1(10 11) 2)"},
        {"missing parent", {{"1", "", "a"}, {"5", "99", "lost"}}, "全部(1 5)"},
        {"cycle", {{"1", "2", "a"}, {"2", "1", "b"}, {"3", "3", "self"}}, "全部(1(2) 3)"},
        {"empty", {}, "全部"},
    };
    for (const Case& c : cases) {
        auto ds = hierarchy(c.rows);
        TreeOver t(ds.get());
        EXPECT_EQ(t.text(), c.expected) << c.what;
    }
    // the caption is the display fields' texts; closing empties the tree
    auto ds = hierarchy({{"1", "", "饮料"}});
    TreeOver t(ds.get());
    EXPECT_EQ(t.tree.topLevelItem(0)->text(0), QStringLiteral("全部"));
    EXPECT_EQ(t.tree.topLevelItem(0)->child(0)->text(0), QStringLiteral("饮料"));
    ds->close();
    EXPECT_EQ(t.tree.topLevelItemCount(), 0);
}

TEST(TreeView, EditHooksMoveRenameAddAndDeleteNodes) {
    auto ds = hierarchy({{"1", "", "a"}, {"2", "", "b"}, {"11", "1", "x"}, {"12", "11", "y"}});
    TreeOver t(ds.get());
    ASSERT_EQ(t.text(), "全部(1(11(12)) 2)");

    auto post = [&](const std::function<void()>& change) {
        change();
        t.tree.BeforePostHook();  // as from the data set's before-post event
        ds->post();
        t.tree.AfterPostHook();
    };
    // a new parent moves the node with its subtree
    ds->locate("K", {"11"});
    ds->edit();
    post([&] { ds->setValue("P", "2"); });
    EXPECT_EQ(t.text(), "全部(1 2(11(12)))");
    // a new row goes under its parent
    ds->append();
    ds->setValue("K", "0");
    post([&] {
        ds->setValue("P", "2");
        ds->setValue("N", "z");
    });
    EXPECT_EQ(t.text(), "全部(1 2(0 11(12)))");
    // a new key re-sorts the node among its siblings; renaming changes the caption
    // (the owner selects the node of the row being edited)
    ds->locate("K", {"0"});
    t.tree.setCurrentItem(t.tree.findNode("0"));
    ds->edit();
    post([&] {
        ds->setValue("K", "3");
        ds->setValue("N", "zz");
    });
    EXPECT_EQ(t.text(), "全部(1 2(11(12) 3))");
    EXPECT_EQ(t.tree.findNode("3")->text(0), "zz");
    // deleting a node with children leaves them under the root until re-parented
    ds->locate("K", {"11"});
    t.tree.BeforeDeleteHook();
    ds->deleteRecord();
    t.tree.AfterDeleteHook();
    EXPECT_EQ(t.text(), "全部(1 12 2(3))");
    ds->locate("K", {"12"});
    ds->edit();
    post([&] { ds->setValue("P", "1"); });
    EXPECT_EQ(t.text(), "全部(1(12) 2(3))");
    // a parent inside the node's own subtree puts it under the root, without a message
    ds->locate("K", {"2"});
    t.tree.setCurrentItem(t.tree.findNode("2"));
    ds->edit();
    post([&] { ds->setValue("P", "1"); });
    EXPECT_EQ(t.text(), "全部(1(12 2(3)))");
    ds->edit();
    post([&] { ds->setValue("P", "3"); });
    EXPECT_EQ(t.text(), "全部(1(12) 2(3))");
}

TEST(TreeView, MutualExpansionAndNodeKeys) {
    auto ds = hierarchy({{"1", "", "a"}, {"2", "", "b"}, {"11", "1", "x"}, {"21", "2", "y"}});
    TreeOver t(ds.get());
    QTreeWidgetItem* root = t.tree.topLevelItem(0);
    root->setExpanded(true);
    root->child(0)->setExpanded(true);
    root->child(1)->setExpanded(true);
    EXPECT_FALSE(root->child(0)->isExpanded());
    EXPECT_TRUE(root->child(1)->isExpanded());
    EXPECT_EQ(TstDBTree::NodeKey(root), QString());
    EXPECT_EQ(TstDBTree::NodeKey(nullptr), QString());
    EXPECT_EQ(TstDBTree::NodeKey(root->child(1)), "2");
}
