// The goods register and the goods editor against a real server.

#include "RegisterFixture.h"

#include "forms/TstDBTree.h"
#include "registers/TfrmHp.h"
#include "registers/TfrmItemEdit.h"

#include "data/SqlServices.h"

#include "dataset/Field.h"
#include "widgets/DataControls.h"
#include "widgets/DataGrid.h"

#include <QAction>
#include <QInputMethodEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

using namespace platform;

class GoodsRegister : public ServerFixture {
protected:
    int rows(const QString& where) { return scalar(u"select count(*) from HP where "_s + where).toInt(); }
    // Types into a box and leaves it, as a user does with Tab.
    static void type(QWidget* window, QLineEdit* box, const QString& text) {
        window->activateWindow();
        box->setFocus();
        box->selectAll();
        QInputMethodEvent input;  // as an input method commits Chinese text
        input.setCommitString(text);
        QApplication::sendEvent(box, &input);
        QTest::keyClick(box, Qt::Key_Tab);
    }
    std::unique_ptr<TfrmItemEdit> editor(const QString& mode) {
        auto e = std::make_unique<TfrmItemEdit>();
        e->FEditMode = mode;
        e->show();
        QApplication::setActiveWindow(e.get());
        return e;
    }
};

TEST_F(GoodsRegister, CategoryTreeNarrowsTheListAndReferencedGoodsStay) {
    exec(u"insert into Pub_ItemType(ItemType, TypeName, ParentCode, ZT) values (10101, '碳酸饮料', 101, 0)"_s);
    exec(u"insert into HP(ID, BH, HPLBID, PM, DW, ZT) values (90, '109001', 10101, '苏打水', '瓶', False)"_s);
    TfrmHp reg;
    reg.show();
    ClientDataSet* ds = data->Hp;
    ds->fetchAll();
    EXPECT_EQ(ds->recordCount(), rows(u"1=1"_s));  // goods not in use too
    EXPECT_TRUE(reg.stDBTree1->topLevelItem(0)->isExpanded());

    const struct {
        const char* node;
        const char* where;
    } cases[] = {
        {"1", "HPLBID in (1, 101, 102, 103)"},  // not the grandchild 10101
        {"101", "HPLBID in (101, 10101)"},
        {"3", "HPLBID = 3"},
    };
    for (const auto& c : cases) {
        reg.stDBTree1->setCurrentItem(reg.stDBTree1->findNode(QLatin1String(c.node)));
        reg.stDBTree1Click();
        ds->fetchAll();
        EXPECT_EQ(ds->recordCount(), rows(QLatin1String(c.where))) << c.node;
    }

    // goods on a purchase receipt cannot be deleted
    exec(u"insert into CGSH(ZBID, HH, HPID, SL, DJ) values (1, 1, "_s +
         scalar(u"select ID from HP where BH = '300001'"_s).toString() + u", 1, 1)"_s);
    ASSERT_TRUE(ds->locate(u"BH"_s, {u"300001"_s}));
    dialogs->queueAnswer(Yes);
    reg.aDel->trigger();
    EXPECT_TRUE(messages().contains(QStringLiteral("该数据已被引用,不能删除！")));
    EXPECT_EQ(rows(u"BH = '300001'"_s), 1);
}

TEST_F(GoodsRegister, NewGoodsTakeDerivedValuesAndRefuseBadInput) {
    data->Hp->setCommandText(TfrmHp::ListSql(u""_s));
    data->Hp->open();
    auto e = editor(u"A"_s);
    EXPECT_TRUE(data->Hp->value(u"ZT"_s).toBool());
    EXPECT_TRUE(data->Hp->value(u"IsMaterial"_s).toBool());
    EXPECT_EQ(data->Hp->value(u"HPHSFFID"_s).toInt(), 1);

    data->Hp->setValue(u"HPLBID"_s, 101);  // the category name follows its code
    EXPECT_EQ(data->Hp->value(u"aHPLBMC"_s).toString(), u"饮料"_s);
    type(e.get(), e->edPM, u"苹果汁"_s);
    EXPECT_EQ(data->Hp->value(u"S1"_s).toString(), u"PGZ"_s);
    type(e.get(), e->edJJJ, u"15"_s);
    type(e.get(), e->edJJ, u"12.5"_s);
    EXPECT_DOUBLE_EQ(data->Hp->value(u"JJJ"_s).toDouble(), 15);  // a sale price already set stays
    EXPECT_DOUBLE_EQ(data->Hp->value(u"JQJ"_s).toDouble(), 12.5);

    // required unit, then a code already used, then stock limits the wrong way round
    type(e.get(), e->edBH, u"109009"_s);
    e->btnOk_New->click();
    EXPECT_EQ(messages().last(), QStringLiteral("'单位'未录入, 请继续录入!"));
    data->Hp->setValue(u"DW"_s, u"瓶"_s);
    data->Hp->setValue(u"BH"_s, u"101001"_s);
    e->btnOk_New->click();
    EXPECT_EQ(messages().last(), QStringLiteral("货品编号不能重复，请重新输入货品编号！"));
    data->Hp->setValue(u"BH"_s, u"109009"_s);
    data->Hp->setValue(u"SX"_s, 50);
    data->Hp->setValue(u"XX"_s, 10);
    e->btnOk_New->click();
    EXPECT_EQ(messages().last(), QStringLiteral("最低库存应该小于最高库存，请重新输入！"));
    EXPECT_EQ(e->RzPageClient->currentWidget(), e->TabSheet_QTXX);
    EXPECT_EQ(rows(u"BH = '109009'"_s), 0);

    data->Hp->setValue(u"XX"_s, 100);
    e->btnOk_New->click();
    EXPECT_FALSE(e->isVisible());
    EXPECT_EQ(rows(u"BH = '109009' and PM = '苹果汁' and S1 = 'PGZ' and JJ = 12.5 and JQJ = 12.5 and HPLBID = 101 "
                   "and ZT and IsMaterial and IsProduct"_s),
              1);
}

TEST_F(GoodsRegister, SaveBringsStockFiguresUpButKeepsTheRetailPrice) {
    const QString id = scalar(u"select ID from HP where BH = '101001'"_s).toString();
    exec(u"update HP set QCJE = 100, JQJ = 2.5, ITMP = 3 where ID = "_s + id);
    data->Hp->setCommandText(TfrmHp::ListSql(u" where H.ID = "_s + id));
    data->Hp->open();
    // stock arrives while the list is on screen
    exec(u"insert into HPKC(HPID, CKID, QCS, JCS) values ("_s + id + u", 1, 8, 6)"_s);
    exec(u"insert into HPKC(HPID, CKID, QCS, JCS) values ("_s + id + u", 2, 2, 1)"_s);
    auto e = editor(u"M"_s);
    type(e.get(), e->edGG, u"330ml 听装"_s);
    e->btnOk_New->click();
    EXPECT_FALSE(e->isVisible());
    EXPECT_DOUBLE_EQ(data->Hp->value(u"aZKCL"_s).toDouble(), 7);
    EXPECT_EQ(rows(u"ID = "_s + id + u" and GG = '330ml 听装' and JQJ = 2.5 and QCJQJ = 10 and ITMP = 4"_s), 1);
}

// A save sends what the user changed: an empty maximum stock stays empty
// (no limit, no alarm) and a price with more decimals than the form shows
// is not rounded.
TEST_F(GoodsRegister, SavingAGoodsItemKeepsTheNumbersTheUserDidNotTouch) {
    const QString id = scalar(u"select ID from HP where BH = '101001'"_s).toString();
    exec(u"update HP set XX = null, SX = null, JJ = 1.23456 where ID = "_s + id);
    data->Hp->setCommandText(TfrmHp::ListSql(u" where H.ID = "_s + id));
    data->Hp->open();
    auto e = editor(u"M"_s);
    type(e.get(), e->edGG, u"330ml 听装"_s);
    e->btnOk_New->click();
    EXPECT_FALSE(e->isVisible());
    EXPECT_EQ(rows(u"ID = "_s + id + u" and GG = '330ml 听装' and XX is null and SX is null and JJ = 1.23456"_s), 1);
}

// A changed goods item keeps its code and bar code its own, whichever way it
// is saved: another item's code or bar code is refused and nothing is stored.
TEST_F(GoodsRegister, AChangedGoodsItemCannotTakeAnotherItemsCodeOrBarCode) {
    exec(u"update HP set BARCODE = '6901234567892' where BH = '101001'"_s);
    const QString id = scalar(u"select ID from HP where BH = '101002'"_s).toString();
    data->Hp->setCommandText(TfrmHp::ListSql(u" where H.ID = "_s + id));
    data->Hp->open();
    struct Case {
        QLineEdit* (*box)(TfrmItemEdit&);
        const char* typed;
        QString says;
    } cases[] = {
        {[](TfrmItemEdit& e) -> QLineEdit* { return e.edBH; }, "101001", u"货品编号不能重复，请重新输入货品编号！"_s},
        {[](TfrmItemEdit& e) -> QLineEdit* { return e.edBARCODE; }, "6901234567892",
         u"条形码“6901234567892”已经是货品“101001”的条形码，请重新输入！"_s},
    };
    for (const Case& c : cases) {
        auto e = editor(u"M"_s);
        type(e.get(), c.box(*e), QString::fromLatin1(c.typed));
        e->btnOk_New->click();
        EXPECT_EQ(messages().last(), c.says) << c.typed;
        EXPECT_TRUE(e->isVisible()) << c.typed;
        data->Hp->cancel();
    }
    EXPECT_EQ(rows(u"BH = '101001'"_s), 1);
    EXPECT_EQ(rows(u"BARCODE = '6901234567892'"_s), 1);
}

TEST_F(GoodsRegister, CategoriesAddedFromTheEditorShowAtOnce) {
    TfrmHp reg;
    reg.show();
    ASSERT_TRUE(data->Hp->locate(QStringLiteral("BH"), {QStringLiteral("101001")}));  // a drink (category 101)
    regtest::onNextModal(QStringLiteral("TfrmItemEdit"), [&](QWidget* w) {
        auto* e = static_cast<TfrmItemEdit*>(w);
        regtest::onNextModal(QStringLiteral("TItemTypeFrm"), [&](QWidget* types) {
            exec(QStringLiteral(
                "insert into Pub_ItemType(ItemType, TypeName, ParentCode, ZT) values (10102, '果汁', 101, 0)"));
            exec(QStringLiteral("update Pub_ItemType set TypeName = '饮品' where ItemType = 101"));
            types->close();
        });
        e->btnNewItemType->click();
        // the row's category renamed meanwhile, and the register's tree behind the editor
        EXPECT_EQ(data->Hp->value(QStringLiteral("aHPLBMC")).toString(), QStringLiteral("饮品"));
        EXPECT_NE(reg.stDBTree1->findNode(QStringLiteral("10102")), nullptr);
        e->btnCancel_New->click();
    });
    reg.aModify->trigger();
}

// A clerk's new goods, keys only, in a category that has no goods yet: the
// category typed into its box is the one stored, a price typed after Enter
// replaces the price copied into the box, and no row but the new goods is
// stored.
TEST_F(GoodsRegister, NewGoodsByKeyboardStoreWhatWasTyped) {
    exec(u"insert into Pub_ItemType(ItemType, TypeName, ParentCode, ZT) values (109, '日杂', 1, 0)"_s);
    const int before = rows(u"1=1"_s);
    TfrmHp reg;
    reg.show();
    QApplication::setActiveWindow(&reg);
    reg.stDBTree1->setCurrentItem(reg.stDBTree1->findNode(u"109"_s));
    reg.stDBTree1Click();
    ASSERT_TRUE(data->Hp->isEmpty());

    bool shown = false;
    regtest::onNextModal(u"TfrmItemEdit"_s, [&](QWidget* w) {
        shown = true;
        auto* e = static_cast<TfrmItemEdit*>(w);
        QApplication::setActiveWindow(e);
        ASSERT_EQ(QApplication::focusWidget(), e->edHPLBMC);
        // the category box takes no text of its own: a category's name picks it
        QInputMethodEvent input;
        input.setCommitString(u"日杂"_s);
        QApplication::sendEvent(e->edHPLBMC, &input);
        EXPECT_EQ(e->edHPLBMC->text(), u"日杂"_s);
        EXPECT_TRUE(e->edHPLBMC->isReadOnly());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), e->edPM);
        QInputMethodEvent name;
        name.setCommitString(u"拖把"_s);
        QApplication::sendEvent(e->edPM, &name);
        QTest::keyClick(e->edPM, Qt::Key_Return);  // 规格
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), e->DW);
        QInputMethodEvent unit;
        unit.setCommitString(u"把"_s);
        QApplication::sendEvent(e->DW->lineEdit(), &unit);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), e->edBH);
        QTest::keyClicks(e->edBH, u"109001"_s);
        for (int i = 0; i < 3; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // 助记码, 条形码
        ASSERT_EQ(QApplication::focusWidget(), e->edJJ);
        QTest::keyClicks(e->edJJ, u"80"_s);
        QTest::keyClick(e->edJJ, Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), e->edJJJ);
        EXPECT_EQ(e->edJJJ->selectedText(), e->edJJJ->text());  // the copied price, all selected
        QTest::keyClicks(e->edJJJ, u"120"_s);
        QTest::keyClick(e->edJJJ, Qt::Key_Return);
        e->btnOk_New->click();
        QString shown;
        for (const auto& p : dialogs->prompts()) shown += p.message.text + p.text + u'|';
        EXPECT_FALSE(e->isVisible()) << shown.toStdString();
        if (e->isVisible()) e->btnCancel_New->click();
    });
    reg.DBGrid1->setFocus();
    QTest::keyClick(reg.DBGrid1, Qt::Key_Insert);
    ASSERT_TRUE(shown);
    EXPECT_EQ(rows(u"BH = '109001' and PM = '拖把' and DW = '把' and HPLBID = 109 and JJ = 80 and JJJ = 120"_s), 1);
    EXPECT_EQ(rows(u"1=1"_s), before + 1);
    EXPECT_EQ(rows(u"ID is null or BH is null or BH = ''"_s), 0);
    data->Hp->fetchAll();
    EXPECT_EQ(data->Hp->recordCount(), 1);
    // a yes/no column reads 是 or 否
    const int inUse = reg.DBGrid1->findColumn(u"ZT"_s);
    ASSERT_GE(inUse, 0);
    EXPECT_EQ(reg.DBGrid1->model()->index(0, inUse).data().toString(), QStringLiteral("是"));
}

// The category counts by its stored key: a name shown without one is refused.
TEST_F(GoodsRegister, GoodsWithoutACategoryKeyAreRefused) {
    data->Hp->setCommandText(TfrmHp::ListSql(u""_s));
    data->Hp->open();
    auto e = editor(u"A"_s);
    data->Hp->setValue(u"aHPLBMC"_s, u"饮料"_s);
    for (const auto& [field, value] : {std::pair{"BH", "109010"}, {"PM", "苏打水"}, {"DW", "瓶"}})
        data->Hp->setValue(QLatin1String(field), QString::fromUtf8(value));
    e->btnOk_New->click();
    ASSERT_FALSE(messages().isEmpty());
    EXPECT_EQ(messages().last(), QStringLiteral("'货品类别'未录入, 请继续录入!"));
    EXPECT_EQ(QApplication::focusWidget(), e->edHPLBMC);
    EXPECT_EQ(rows(u"BH = '109010'"_s), 0);
}

// Goods without an ID or a code are refused by the server, and a blank row an
// older version left behind is deleted without a statement built on its
// empty ID.
TEST_F(GoodsRegister, RowsWithoutIdOrCodeAreNeitherStoredNorStuck) {
    data->Hp->setCommandText(TfrmHp::ListSql(u" where 1 = 0"_s));
    data->Hp->open();
    const int before = rows(u"1=1"_s);
    const struct {
        QVariant id;
        QString code;
    } cases[] = {{QVariant(), u"109020"_s}, {9020, QString()}, {9021, u"  "_s}};
    for (const auto& c : cases) {
        data->Hp->append();
        data->Hp->setValue(u"ID"_s, c.id);
        data->Hp->setValue(u"BH"_s, c.code);
        data->Hp->setValue(u"PM"_s, u"空行"_s);
        data->Hp->post();
        EXPECT_GT(data->Hp->applyUpdates(0), 0) << c.code.toStdString();
        data->Hp->cancelUpdates();
    }
    EXPECT_EQ(rows(u"1=1"_s), before);

    exec(u"insert into HP(ID, BH, PM) values (NULL, '', '')"_s);
    TfrmHp reg;
    reg.show();
    ASSERT_TRUE(data->Hp->locate(u"BH"_s, {QString()}));
    EXPECT_FALSE(CheckDataReferenced(u"HP"_s, QVariant()));
    dialogs->queueAnswer(Yes);
    reg.aDel->trigger();
    for (const QString& m : messages()) EXPECT_FALSE(m.contains(u"SQL"_s)) << m.toStdString();
    EXPECT_EQ(rows(u"ID is null"_s), 0);
}

// A category added elsewhere shows in an open goods register after F5, and the
// category being looked at stays chosen.
TEST_F(GoodsRegister, F5ReadsTheCategoryTreeAgain) {
    TfrmHp reg;
    reg.show();
    QApplication::setActiveWindow(&reg);
    reg.stDBTree1->setCurrentItem(reg.stDBTree1->findNode(u"101"_s));
    reg.stDBTree1Click();
    exec(u"insert into Pub_ItemType(ItemType, TypeName, ParentCode, ZT) values (10103, '茶饮', 101, 0)"_s);
    exec(u"insert into HP(ID, BH, HPLBID, PM, DW) values (91, '109030', 10103, '绿茶', '瓶')"_s);
    reg.DBGrid1->setFocus();
    QTest::keyClick(reg.DBGrid1, Qt::Key_F5);
    EXPECT_NE(reg.stDBTree1->findNode(u"10103"_s), nullptr);
    EXPECT_EQ(TstDBTree::NodeKey(reg.stDBTree1->currentItem()), u"101"_s);
    EXPECT_TRUE(data->Hp->locate(u"BH"_s, {u"109030"_s}));
}

// The keys the captions and the help promise: Alt+A adds, Delete deletes
// after its question.
TEST_F(GoodsRegister, CaptionLettersAndDeleteWork) {
    exec(u"insert into HP(ID, BH, HPLBID, PM, DW) values (92, '109040', 1, '抹布', '块')"_s);
    TfrmHp reg;
    reg.show();
    QApplication::setActiveWindow(&reg);
    bool added = false;
    regtest::onNextModal(u"TfrmItemEdit"_s, [&](QWidget* w) {
        added = true;
        static_cast<TfrmItemEdit*>(w)->btnCancel_New->click();
    });
    reg.DBGrid1->setFocus();
    QTest::keyClick(reg.DBGrid1, Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(added);

    ASSERT_TRUE(data->Hp->locate(u"BH"_s, {u"109040"_s}));
    QApplication::setActiveWindow(&reg);
    reg.DBGrid1->setFocus();
    dialogs->queueAnswer(Yes);
    QTest::keyClick(reg.DBGrid1, Qt::Key_Delete);
    EXPECT_EQ(rows(u"BH = '109040'"_s), 0) << messages().join(u'|').toStdString();
}
