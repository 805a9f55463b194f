#include "widgets/DataControls.h"
#include "WidgetTestSupport.h"
#include "dataset/Field.h"
#include "services/ScriptedDialogService.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace platform;

namespace {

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

    code->setFocus();
    code->selectAll();
    QTest::keyClicks(code, QStringLiteral("C300"));
    EXPECT_EQ(lines->state(), DataSetState::Edit);  // typing starts the edit
    qty->setFocus();                                 // leaving writes the field
    EXPECT_EQ(lines->value(QStringLiteral("aBH")).toString(), QStringLiteral("C300"));
    lines->post();
    EXPECT_EQ(lines->state(), DataSetState::Browse);
    EXPECT_EQ(lines->displayTextAt(1, 1), QStringLiteral("C300"));

    // A post while the box still holds typed text stores the text first.
    qty->selectAll();
    QTest::keyClicks(qty, QStringLiteral("12.5"));
    lines->post();
    EXPECT_DOUBLE_EQ(lines->fieldByName(QStringLiteral("SL"))->asFloat(), 12.5);
}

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
    lookup.setList(goods.get(), QStringLiteral("BH"), QStringLiteral("PM"),
                   {{QStringLiteral("BH"), QStringLiteral("编号"), 8}, {QStringLiteral("PM"), QStringLiteral("名称"), 20}});
    EXPECT_EQ(lookup.currentText(), QStringLiteral("苹果"));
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
