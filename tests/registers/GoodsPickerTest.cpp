// Mnemonic codes, the goods picker and the price entry, as a bill uses them.

#include "RegisterFixture.h"

#include "forms/TstDBTree.h"
#include "registers/PinyinInitials.h"
#include "registers/TFrmSelectPrice.h"
#include "registers/TfrmHp.h"
#include "registers/TfrmSelectItem.h"
#include "rights/TGlobal.h"
#include "rights/TSystemFunctionRight.h"

#include "dataset/Field.h"
#include "net/ServerConnection.h"
#include "widgets/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace platform;

TEST(PinyinInitials, InitialsOfChineseNames) {
    const struct {
        const char* text;
        const char* code;
    } cases[] = {
        {"", ""},
        {"苹果汁", "PGZ"},
        {"A4纸", "A4Z"},
        {"ab-1", "ab-1"},             // ASCII stays as typed
        {"中华人民共和国", "ZHRMG"},  // seven characters, five letters
        {"亍丌兀", "CJW"},            // level-2 characters
        {"鼾齄", "HZ"},               // the last codes of level 2
        {"奶，茶", "NVC"},            // full-width punctuation
        {"€😀", "VV"},                 // not a GB2312 character
        {"A🍎b", "AVb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PinyinInitials(QString::fromUtf8(c.text)), QString::fromUtf8(c.code)) << c.text;
}

namespace {

// A bill's line set as far as the picker sees it.
std::unique_ptr<ClientDataSet> billLines() {
    regtest::app();
    auto ds = std::make_unique<ClientDataSet>();
    // HH is the line number and aBH the goods code; aBH is the target field the picker is pointed
    // at in the bill test.
    ds->addFieldDef({QStringLiteral("HH"), FieldType::Integer});
    ds->addFieldDef({QStringLiteral("aBH"), FieldType::WideString, 20});
    ds->createDataSet();
    return ds;
}

// Reads one field from every row by row index, in row order, for comparing a whole column at once;
// an empty dataset gives an empty list.
QStringList column(ClientDataSet& ds, const char* field) {
    QStringList values;
    for (int row = 0; row < ds.recordCount(); ++row)
        values << ds.valueAt(row, ds.fieldByName(QLatin1String(field))->index()).toString();
    return values;
}

// fetchAll comes first so that recordCount in column covers every row of the grid's dataset, not
// only those fetched so far.
QStringList listed(TfrmSelectItem& picker) {
    ClientDataSet* ds = picker.DBGrid1->dataSet();
    ds->fetchAll();
    return column(*ds, "BH");
}

}  // namespace

// codes builds the expected list straight from the server. Its order by BH matches it against the
// picker's rows only if the picker also lists in code order.
class GoodsPicker : public ServerFixture {
protected:
    // The where text is pasted into the SQL as it stands; every caller passes a fixed literal.
    QStringList codes(const QString& where) {
        QStringList out;
        ClientDataSet* ds = data->tempDataSet();
        ds->setCommandText(QStringLiteral("select BH from HP where ") + where + QStringLiteral(" order by BH"));
        ds->open();
        for (ds->first(); !ds->eof(); ds->next()) out << ds->value(QStringLiteral("BH")).toString();
        ds->close();
        return out;
    }
};

TEST_F(GoodsPicker, KindsCategoriesAndShowAllFilterGoodsInUse) {
    // Each update takes one item out of one filter: 101002 is no longer in use, 101003 is not a
    // material and 101004 is not a product.
    exec(u"update HP set ZT = False where BH = '101002'"_s);
    exec(u"update HP set IsMaterial = False where BH = '101003'"_s);
    exec(u"update HP set IsProduct = False where BH = '101004'"_s);
    // a grandchild category under 饮料 with one item
    exec(u"insert into Pub_ItemType(ItemType, TypeName, ParentCode, ZT) values (10101, '碳酸饮料', 101, 0)"_s);
    // 109001 sits in category 10101, a child of 101, which is a child of 1. This lets the tree
    // cases tell children from grandchildren.
    exec(u"insert into HP(ID, BH, HPLBID, PM, DW) values (90, '109001', 10101, '苏打水', '瓶')"_s);

    // No allowed menus are added to the rights here, unlike the bill test, so the new and delete
    // buttons stay disabled.
    TGlobal global;
    TfrmSelectItem picker;
    picker.IsMaterial->setChecked(true);  // preset by the caller
    picker.show();
    EXPECT_EQ(listed(picker), codes(u"ZT and IsMaterial"_s));
    EXPECT_FALSE(listed(picker).contains(u"101002"_s));
    EXPECT_FALSE(picker.btnNew->isEnabled());  // no right on the goods menu
    EXPECT_FALSE(picker.btnDel->isEnabled());

    // The product box narrows on top of the material box preset above, so the expected filter
    // needs all three conditions.
    QTest::mouseClick(picker.IsProduct, Qt::LeftButton);
    EXPECT_EQ(listed(picker), codes(u"ZT and IsMaterial and IsProduct"_s));

    // 食品饮料 lists its goods and those of its children, not of grandchildren
    picker.stDBTree1->setCurrentItem(picker.stDBTree1->findNode(u"1"_s));
    // Setting the current item alone is not relied on; the choice is applied by calling
    // TreeNodeChosen directly.
    picker.TreeNodeChosen();
    // Node 1 gives its own category and its children 101, 102 and 103, but not the grandchild
    // 10101.
    EXPECT_EQ(listed(picker), codes(u"ZT and IsMaterial and IsProduct and HPLBID in (1, 101, 102, 103)"_s));
    picker.stDBTree1->setCurrentItem(picker.stDBTree1->findNode(u"101"_s));
    picker.TreeNodeChosen();
    // From node 101, its child 10101 is included, so 109001 appears.
    EXPECT_TRUE(listed(picker).contains(u"109001"_s));

    picker.EditPM->setText(u"康师傅"_s);
    // CbItem resets the search: it empties the name box and unchecks the material box, so only the
    // in-use filter is left.
    QTest::mouseClick(picker.CbItem, Qt::LeftButton);
    EXPECT_TRUE(picker.EditPM->text().isEmpty());
    EXPECT_FALSE(picker.IsMaterial->isChecked());
    EXPECT_EQ(listed(picker), codes(u"ZT"_s));

    // name part and mnemonic code, typed and searched with Enter
    picker.EditS1->setText(u"KSF"_s);
    QTest::keyClick(picker.EditS1, Qt::Key_Return);
    // The mnemonic code matches as a prefix, while the name below matches anywhere in the name.
    EXPECT_EQ(listed(picker), codes(u"ZT and S1 like 'KSF%'"_s));
    picker.EditS1->clear();
    picker.EditPM->setText(u"水"_s);
    QTest::keyClick(picker.EditPM, Qt::Key_Return);
    EXPECT_EQ(listed(picker), codes(u"ZT and PM like '%水%'"_s));
}

TEST_F(GoodsPicker, AddsLinesToTheBillAndShowsStockPerVisibleWarehouse) {
    TGlobal global;
    // Allowing mnuHp enables the new button. The warehouse subquery limits stock to warehouse 2
    // only.
    FunctionRight()->AllowedMenus << u"mnuHp"_s;
    FunctionRight()->WarehouseSubquery = u"(select * from CK where ID = 2) C"_s;
    const QString today = data->cn->getServerDate();
    // Stock for item 1 is worked out as follows. Warehouse 1 adds 10 but is hidden. In warehouse
    // 2, the Flag -1 row subtracts, so 7 - 2 = 5. The 2999 row is later than today and is left
    // out. That gives the 5 checked below.
    exec(u"insert into Inv_ItemList(RQ, Flag, HPID, SL, CKID) values (#"_s + today + u"#, 1, 1, 10, 1)"_s);
    exec(u"insert into Inv_ItemList(RQ, Flag, HPID, SL, CKID) values (#"_s + today + u"#, 1, 1, 7, 2)"_s);
    exec(u"insert into Inv_ItemList(RQ, Flag, HPID, SL, CKID) values (#"_s + today + u"#, -1, 1, 2, 2)"_s);
    exec(u"insert into Inv_ItemList(RQ, Flag, HPID, SL, CKID) values (#2999-01-01#, 1, 1, 100, 2)"_s);

    auto lines = billLines();
    TfrmSelectItem picker;
    // Goods chosen in the picker go to this dataset: the BH of the goods row is copied into the
    // line's aBH.
    picker.FTargetDataSet = lines.get();
    picker.strTargetFields = u"aBH"_s;
    picker.strSourceFields = u"BH"_s;
    picker.show();
    EXPECT_TRUE(picker.btnNew->isEnabled());
    picker.EditPM->setText(u"康师傅"_s);
    picker.btnFind->click();
    const QStringList found = listed(picker);
    // Exactly two goods have 康师傅 in their name; the order of found is the picker's list order.
    ASSERT_EQ(found.size(), 2);

    // the stock of the current item (ID 1 is 101001) in the visible warehouse, as of today
    picker.CbItem->click();
    ClientDataSet* goods = picker.DBGrid1->dataSet();
    goods->first();
    ASSERT_EQ(goods->value(u"ID"_s).toInt(), 1);
    ASSERT_EQ(picker.cdsKc->recordCount(), 1);
    EXPECT_EQ(picker.cdsKc->value(u"mc"_s).toString(), u"门店仓"_s);
    EXPECT_DOUBLE_EQ(picker.cdsKc->value(u"qty"_s).toDouble(), 5);

    // a line being inserted takes the goods instead of a new line
    picker.EditPM->setText(u"康师傅"_s);
    picker.btnFind->click();
    // The appended line is still being inserted when the button is pressed. The picker fills that
    // line instead of adding one, so the count stays 1.
    lines->append();
    lines->setValue(u"HH"_s, 1);
    picker.btnAddToBill->click();
    EXPECT_EQ(lines->recordCount(), 1);
    EXPECT_EQ(column(*lines, "aBH"), QStringList{found[0]});

    // "全添到单据": one line per listed item, in list order, the list position kept
    goods->last();
    picker.btnAddAllToBill->click();
    EXPECT_EQ(column(*lines, "aBH"), QStringList({found[0], found[0], found[1]}));
    EXPECT_EQ(goods->value(u"BH"_s).toString(), found[1]);
    EXPECT_TRUE(picker.isVisible());

    // choosing writes the code into the line and closes
    lines->append();
    goods->first();
    picker.btnOk->click();
    EXPECT_EQ(lines->value(u"aBH"_s).toString(), found[0]);
    EXPECT_FALSE(picker.isVisible());
}

// In simple mode no target dataset is set. The choice comes back in the FSimple fields, and
// FSimpleRecord joins the row's values with a pipe after each value.
TEST_F(GoodsPicker, SimpleModeHandsBackTheRecord) {
    TfrmSelectItem picker;
    picker.FSimpleMode = true;
    picker.btnAddToBill->hide();
    picker.btnAddAllToBill->hide();
    // The hook runs once the dialog opens modally; it searches by code and double-clicks the found
    // row.
    regtest::onNextModal(u"frmSelectItem"_s, [](QWidget* w) {
        auto* p = static_cast<TfrmSelectItem*>(w);
        p->EditBH->setText(u"201003"_s);
        QTest::keyClick(p->EditBH, Qt::Key_Return);
        p->DBGrid1DblClick();
    });
    ASSERT_EQ(picker.exec(), QDialog::Accepted);
    EXPECT_TRUE(picker.FSimpleSelected);
    EXPECT_EQ(picker.FSimpleBH, u"201003"_s);
    EXPECT_EQ(picker.FSimpleID, scalar(u"select ID from HP where BH = '201003'"_s).toString());
    EXPECT_EQ(picker.FSimpleRecord, picker.FSimpleID + u"|201003|高露洁牙膏|140g|支|7.5|9.5|11.8|"_s);
}

// Enter in the grid must accept the dialog. The reject at the end only makes exec return if it did
// not, so that case fails on the assert instead of hanging.
TEST_F(GoodsPicker, EnterOnARowChoosesIt) {
    TfrmSelectItem picker;
    picker.FSimpleMode = true;
    regtest::onNextModal(u"frmSelectItem"_s, [](QWidget* w) {
        auto* p = static_cast<TfrmSelectItem*>(w);
        QApplication::setActiveWindow(p);
        p->EditBH->setText(u"201003"_s);
        QTest::keyClick(p->EditBH, Qt::Key_Return);
        p->DBGrid1->setFocus();
        QTest::keyClick(p->DBGrid1, Qt::Key_Return);
        if (p->isVisible()) p->reject();
    });
    ASSERT_EQ(picker.exec(), QDialog::Accepted);
    EXPECT_EQ(picker.FSimpleBH, u"201003"_s);
}

TEST_F(GoodsPicker, PriceEntryOffersStoredPricesAndTakesADecimalPrice) {
    // Setting F1 to 9 gives the list its third line, 参考价格一：9. The box starts with the FPrice value
    // 5.
    exec(u"update HP set F1 = 9 where BH = '102003'"_s);
    struct Case {
        const char* code;
        int listLine;  // -1: typed
        const char* typed;
        const char* name;
        const char* price;
    } cases[] = {
        {"102003", 1, "", "德芙巧克力", "7.5"},            // "销售价：7.5"
        {"102003", 3, "", "德芙巧克力", "9"},              // "参考价格一：9"
        {"102003", -1, "1a2.5.-3", "德芙巧克力", "12.5"},  // digits and one point; Backspace takes the 3
        {"NOPE", -1, "80", "", "8"},                       // a code that is gone: an empty window
    };
    for (const Case& c : cases) {
        TFrmSelectPrice price;
        price.FItemBH = QLatin1String(c.code);
        price.FPrice = u"5"_s;
        QString gotName, gotPrice;
        bool called = false;
        price.FOnSelect = [&](const QString& n, const QString& p) {
            called = true;
            gotName = n;
            gotPrice = p;
        };
        regtest::onNextModal(u"FrmSelectPrice"_s, [&c](QWidget* w) {
            auto* p = static_cast<TFrmSelectPrice*>(w);
            EXPECT_EQ(p->cbPrice->currentText(), u"5"_s);
            if (c.listLine >= 0) {
                // Six stored prices are offered for a known code.
                ASSERT_EQ(p->cbPrice->count(), 6);
                p->cbPrice->setCurrentIndex(c.listLine);
            } else {
                // Typing "1a2.5.-3" keeps only digits and the first point, giving "12.53".
                // Backspace then leaves "12.5". For the unknown code, "80" becomes "8", and the
                // name passed back is empty.
                p->cbPrice->lineEdit()->clear();
                QTest::keyClicks(p->cbPrice->lineEdit(), QLatin1String(c.typed));
                QTest::keyClick(p->cbPrice->lineEdit(), Qt::Key_Backspace);
            }
            p->btnOk->click();
        });
        ASSERT_EQ(price.exec(), QDialog::Accepted) << c.code;
        EXPECT_TRUE(called);
        EXPECT_EQ(gotName, QString::fromUtf8(c.name)) << c.code;
        EXPECT_EQ(gotPrice, QString::fromUtf8(c.price)) << c.code;
        if (c.listLine == 1) {
            EXPECT_EQ(price.FPriceList[1].Caption, u"销售价：7.5"_s);
        }
    }

    // Cancelling must return Rejected and must not call FOnSelect.
    TFrmSelectPrice cancelled;
    cancelled.FItemBH = u"102003"_s;
    bool called = false;
    cancelled.FOnSelect = [&](const QString&, const QString&) { called = true; };
    regtest::onNextModal(u"FrmSelectPrice"_s, [](QWidget* w) { static_cast<TFrmSelectPrice*>(w)->btnCancel->click(); });
    EXPECT_EQ(cancelled.exec(), QDialog::Rejected);
    EXPECT_FALSE(called);
}

// The goods register stays as it was while a bill's goods picker is searched,
// narrowed and closed: its rows, its place and its query are its own.
TEST_F(GoodsPicker, TheGoodsRegisterKeepsItsRowsWhileThePickerIsUsed) {
    TGlobal global;
    TfrmHp goods;
    goods.show();
    // The register's own dataset is checked before and after the picker runs: its active state,
    // row count, current row (row 3's code) and grid row count must all survive the picker's
    // search in simple mode.
    ClientDataSet* ds = goods.FDataSet;
    ASSERT_TRUE(ds && ds->isActive());
    ds->fetchAll();
    const int rows = ds->recordCount();
    ASSERT_GE(rows, 3);
    ds->setRecNo(3);
    const QString code = ds->value(u"BH"_s).toString();

    TfrmSelectItem picker;
    picker.FSimpleMode = true;
    regtest::onNextModal(u"frmSelectItem"_s, [](QWidget* w) {
        auto* p = static_cast<TfrmSelectItem*>(w);
        p->EditBH->setText(u"201003"_s);
        QTest::keyClick(p->EditBH, Qt::Key_Return);
        p->DBGrid1DblClick();
    });
    ASSERT_EQ(picker.exec(), QDialog::Accepted);
    EXPECT_EQ(picker.FSimpleBH, u"201003"_s);

    EXPECT_TRUE(ds->isActive());
    EXPECT_EQ(ds->recordCount(), rows);
    EXPECT_EQ(ds->value(u"BH"_s).toString(), code);
    EXPECT_EQ(goods.DBGrid1->model()->rowCount(), rows);
}
