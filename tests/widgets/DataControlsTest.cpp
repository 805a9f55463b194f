/*
 * Checks data-aware controls bound through a DataSource to a ClientDataSet: each shows the current
 * row's field, follows row moves, starts an edit when changed, writes its value when focus leaves
 * or the data set posts, and turns read-only with the data set or field. ControlsFixture puts two
 * DBEdits on a shown window over a two-row data set; the last test builds its own typed data set.
 */
#include "WidgetTestSupport.h"
#include "dataset/Field.h"
#include "services/ScriptedDialogService.h"
#include "widgets/DataControls.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

using namespace platform;

namespace {

// Members die in reverse order: the window and its edits first, then the DataSource, then the data
// set they point to; code and qty are owned by window as their parent.
struct ControlsFixture : ::testing::Test {
    void SetUp() override {
        widgettest::app();
        lines = widgettest::makeLines({{1, QStringLiteral("A001"), QStringLiteral("苹果"), 2, 3.5},
                                       {2, QStringLiteral("B010"), QStringLiteral("香蕉"), 1, 8}});
        source = std::make_unique<DataSource>(lines.get());
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        code = new DBEdit(window.get());
        code->setDataSource(source.get());
        code->setDataField(QStringLiteral("aBH"));
        layout->addWidget(code);
        qty = new DBEdit(window.get());
        qty->setDataSource(source.get());
        qty->setDataField(QStringLiteral("SL"));
        layout->addWidget(qty);
        window->show();
        QApplication::processEvents();
    }
    // The tests read the error prompts it records.
    ScriptedDialogService dialogs;
    std::unique_ptr<ClientDataSet> lines;
    std::unique_ptr<DataSource> source;
    std::unique_ptr<QWidget> window;
    DBEdit* code = nullptr;
    DBEdit* qty = nullptr;
};

}  // namespace

TEST_F(ControlsFixture, EditFollowsTheCurrentRowAndPostsWhatIsTyped) {
    EXPECT_EQ(code->text(), QStringLiteral("A001"));
    lines->next();
    EXPECT_EQ(code->text(), QStringLiteral("B010"));

    // Typing over the selected B010 puts the data set in Edit, but aBH changes only when focus
    // moves to qty.
    code->setFocus();
    code->selectAll();
    QTest::keyClicks(code, QStringLiteral("C300"));
    EXPECT_EQ(lines->state(), DataSetState::Edit);  // typing starts the edit
    qty->setFocus();                                // leaving writes the field
    EXPECT_EQ(lines->value(QStringLiteral("aBH")).toString(), QStringLiteral("C300"));
    lines->post();
    EXPECT_EQ(lines->state(), DataSetState::Browse);
    EXPECT_EQ(lines->displayTextAt(1, 1), QStringLiteral("C300"));

    // A post while the box still holds typed text stores the text first.
    qty->selectAll();
    // qty keeps focus here, so only the post can carry 12.5 into SL.
    QTest::keyClicks(qty, QStringLiteral("12.5"));
    lines->post();
    EXPECT_DOUBLE_EQ(lines->fieldByName(QStringLiteral("SL"))->asFloat(), 12.5);
}

// abc cannot become the float SL: leaving raises one error prompt, the text stays for correction
// and SL keeps its value 2.
TEST_F(ControlsFixture, RefusedTextShowsTheErrorAndKeepsTheBox) {
    qty->setFocus();
    qty->selectAll();
    QTest::keyClicks(qty, QStringLiteral("abc"));
    code->setFocus();
    ASSERT_EQ(dialogs.prompts(ScriptedDialogService::Kind::Error).size(), 1);
    EXPECT_EQ(qty->text(), QStringLiteral("abc"));
    EXPECT_DOUBLE_EQ(lines->fieldByName(QStringLiteral("SL"))->asFloat(), 2);
}

TEST_F(ControlsFixture, ReadOnlyWhenDataSetOrFieldIs) {
    EXPECT_FALSE(code->isReadOnly());
    lines->fieldByName(QStringLiteral("aBH"))->setReadOnly(true);
    lines->next();
    EXPECT_TRUE(code->isReadOnly());
    lines->setReadOnly(true);
    lines->first();
    EXPECT_TRUE(qty->isReadOnly());
    lines->close();
    EXPECT_TRUE(code->text().isEmpty());
}

TEST_F(ControlsFixture, ChoiceControlsWriteTheirValues) {
    auto goods = widgettest::makeGoods();
    DBLookupComboBox lookup;
    lookup.setDataSource(source.get());
    lookup.setDataField(QStringLiteral("aBH"));
    lookup.setList(
        goods.get(), QStringLiteral("BH"), QStringLiteral("PM"),
        {{QStringLiteral("BH"), QStringLiteral("编号"), 8}, {QStringLiteral("PM"), QStringLiteral("名称"), 20}});
    EXPECT_EQ(lookup.currentText(), QStringLiteral("苹果"));
    // setCurrentIndex does not emit activated, so the test emits it as a user choice would; the
    // lookup then writes the chosen row's BH, B010, into aBH.
    lookup.setCurrentIndex(2);
    emit lookup.activated(2);
    EXPECT_EQ(lines->value(QStringLiteral("aBH")).toString(), QStringLiteral("B010"));
    lines->post();

    DBRadioGroup radio;
    radio.setDataSource(source.get());
    radio.setDataField(QStringLiteral("aPM"));
    radio.setItems({QStringLiteral("苹果"), QStringLiteral("香蕉")});
    EXPECT_EQ(radio.itemIndex(), 0);
    radio.findChildren<QAbstractButton*>()[1]->click();
    EXPECT_EQ(lines->value(QStringLiteral("aPM")).toString(), QStringLiteral("香蕉"));
    // cancel drops the unposted 香蕉, so the group returns to the first item.
    lines->cancel();
    EXPECT_EQ(radio.itemIndex(), 0);

    DBComboBox combo;
    combo.addItems({QStringLiteral("个"), QStringLiteral("箱")});
    combo.setDataSource(source.get());
    combo.setDataField(QStringLiteral("aPM"));
    combo.setCurrentIndex(1);
    emit combo.activated(1);
    EXPECT_EQ(lines->value(QStringLiteral("aPM")).toString(), QStringLiteral("箱"));
}

TEST(DataControls, CheckDateAndSpinControlsFollowAndWriteTheirFields) {
    widgettest::app();
    ScriptedDialogService dialogs;
    ClientDataSet ds;
    ds.addFieldDef({QStringLiteral("ZT"), FieldType::Boolean});
    ds.addFieldDef({QStringLiteral("RQ"), FieldType::Date});
    ds.addFieldDef({QStringLiteral("SL"), FieldType::Integer});
    ds.createDataSet();
    ds.append();
    ds.setValue(QStringLiteral("ZT"), true);
    ds.setValue(QStringLiteral("RQ"), QDate(2008, 5, 3));
    ds.setValue(QStringLiteral("SL"), 7);
    ds.post();
    ds.append();
    ds.post();  // a row of empty fields
    ds.first();
    DataSource source(&ds);

    DBCheckBox check;
    check.setDataSource(&source);
    check.setDataField(QStringLiteral("ZT"));
    DBDateEdit date;
    date.setDataSource(&source);
    date.setDataField(QStringLiteral("RQ"));
    DBSpinEdit spin;
    spin.setDataSource(&source);
    spin.setDataField(QStringLiteral("SL"));
    EXPECT_TRUE(check.isChecked());
    EXPECT_EQ(date.date(), QDate(2008, 5, 3));
    EXPECT_EQ(spin.value(), 7);
    EXPECT_EQ(spin.decimals(), 0);

    // On the row of empty fields the controls show unchecked, the date edit's minimum date and 0.
    ds.next();
    EXPECT_FALSE(check.isChecked());
    EXPECT_EQ(date.date(), date.minimumDate());  // shown empty
    EXPECT_EQ(spin.value(), 0);

    check.click();
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("ZT"))->asBoolean());
    date.setDate(QDate(2026, 12, 12));
    spin.setValue(3);
    ds.post();  // pending values are written before the post
    EXPECT_EQ(ds.fieldByName(QStringLiteral("RQ"))->asDate(), QDate(2026, 12, 12));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("SL"))->asInteger(), 3);
    EXPECT_TRUE(dialogs.prompts().isEmpty());

    // A check box has no read-only mode, so it is disabled, while the date and spin edits become
    // read-only.
    ds.setReadOnly(true);
    ds.first();
    EXPECT_FALSE(check.isEnabled());
    EXPECT_TRUE(date.isReadOnly());
    EXPECT_TRUE(spin.isReadOnly());
}
