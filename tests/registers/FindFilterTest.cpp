// Universal find and filter over the rows already loaded.

#include "RegisterFixture.h"

#include "forms/TKingFilter.h"
#include "forms/TKingFilterDialog.h"
#include "forms/TfrmFindPublic.h"

#include "dataset/DataSource.h"
#include "dataset/Field.h"
#include "widgets/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace platform;

namespace {

// Five rows whose ID, BH, MC, JE and ZT columns the filter cases select from. O'Neil gives the
// quote cases something to find.
std::unique_ptr<ClientDataSet> people() {
    return regtest::makeRows({{50, u"A0"_s, u"O'Neil"_s, 99, true},
                              {100, u"A1"_s, u"Smith"_s, 100, false},
                              {150, u"A2"_s, u"Adams"_s, 150.5, true},
                              {200, u"A3"_s, u"Neill"_s, 20, false},
                              {250, u"A4"_s, u"Bob"_s, 5, false}});
}

// Amounts shown as "#,0.00" and dates, one of them empty.
std::unique_ptr<ClientDataSet> sales() {
    regtest::app();
    auto ds = std::make_unique<ClientDataSet>();
    ds->setObjectName(QStringLiteral("Sales"));
    ds->addFieldDef({QStringLiteral("ID"), FieldType::Integer});
    FieldDef je{QStringLiteral("JE"), FieldType::Float, 0, FieldKind::Data, QStringLiteral("金额")};
    // With this format the grid shows 1234.5 as 1,234.50, the text the amount case filters on.
    je.displayFormat = QStringLiteral("#,0.00");
    ds->addFieldDef(je);
    ds->addFieldDef({QStringLiteral("RQ"), FieldType::Date, 0, FieldKind::Data, QStringLiteral("日期")});
    ds->createDataSet();
    const struct {
        int id;
        double je;
        QDate rq;
    } rows[] = {
        {1, 99, QDate(2024, 1, 5)}, {2, 1234.5, QDate(2024, 1, 20)}, {3, 100, QDate()}, {4, 1000, QDate(2023, 12, 31)}};
    for (const auto& r : rows) {
        ds->append();
        ds->setValue(u"ID"_s, r.id);
        ds->setValue(u"JE"_s, r.je);
        // The invalid QDate of row 3 is stored as a null value, which is the empty date.
        ds->setValue(u"RQ"_s, r.rq.isValid() ? QVariant(r.rq) : QVariant());
        ds->post();
    }
    // Merged so the four rows count as loaded data, not as pending changes.
    ds->mergeChangeLog();
    return ds;
}

// Walks only the rows the active filter lets through, and leaves the cursor at the end.
QList<int> visibleIds(ClientDataSet& ds) {
    QList<int> ids;
    for (ds.first(); !ds.eof(); ds.next()) ids << ds.fieldByName(u"ID"_s)->asInteger();
    return ids;
}

// source is declared before grid, so it is built first and destroyed after the grid that points at
// it.
struct Grid {
    explicit Grid(ClientDataSet* ds) : source(ds) {
        grid.setDataSource(&source);
        grid.setColumnsFromFields();
    }
    DataSource source;
    DataGrid grid;
};

}  // namespace

TEST(UniversalFind, MatchesByCaseWholeValueAndDirection) {
    auto ds = regtest::makeRows(
        {{1, u"A1"_s, u"XABCY"_s, 0, false}, {2, u"A2"_s, u"abcd"_s, 0, false}, {3, u"A3"_s, u"abc"_s, 0, false}});
    Grid g(ds.get());
    ScriptedDialogService dialogs;
    TfrmFindPublic find(&g.grid, ds.get());
    find.edtCaption->setCurrentIndex(2);  // 名称
    find.edtName->setText(u"abc"_s);
    struct Case {
        bool whole, caseSensitive;
        int expected;
    } cases[] = {{false, false, 1}, {false, true, 2}, {true, true, 3}, {true, false, 3}};
    for (const Case& c : cases) {
        find.checkAll->setChecked(c.whole);
        find.chkUpCase->setChecked(c.caseSensitive);
        EXPECT_TRUE(find.search(false));
        EXPECT_EQ(ds->fieldByName(u"ID"_s)->asInteger(), c.expected) << c.whole << c.caseSensitive;
    }
    // "下一个" goes on from the current row
    find.checkAll->setChecked(false);
    find.chkUpCase->setChecked(false);
    ds->first();
    // The search starts after the current row. From ID 1, which itself matches, it lands on ID 2.
    find.btReplace->click();
    EXPECT_EQ(ds->fieldByName(u"ID"_s)->asInteger(), 2);
    EXPECT_TRUE(find.isVisible() == false);  // never shown; the dialog stays as it was
    // no match: the message, and the row stays
    find.edtName->setText(u"zzz"_s);
    find.btOk->click();
    EXPECT_EQ(ds->fieldByName(u"ID"_s)->asInteger(), 2);
    EXPECT_EQ(dialogs.messageTexts(), QStringList{QStringLiteral("数据没找到，请重新输入条件!")});
}

// Each button of the find dialog answers to a letter of its own: Alt+C
// cancels, it does not find.
TEST(UniversalFind, EachButtonHasItsOwnLetter) {
    auto ds = regtest::makeRows({{1, u"A1"_s, u"abc"_s, 0, false}});
    Grid g(ds.get());
    ScriptedDialogService dialogs;
    TfrmFindPublic find(&g.grid, ds.get());
    QList<QKeySequence> letters;
    // Collects the mnemonic letter of each button that has one, and fails on any letter already
    // taken.
    for (const QAbstractButton* b : find.findChildren<QAbstractButton*>()) {
        const QKeySequence letter = QKeySequence::mnemonic(b->text());
        if (letter.isEmpty()) continue;
        EXPECT_FALSE(letters.contains(letter)) << b->text().toStdString();
        letters << letter;
    }
    find.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&find));
    find.edtName->setText(u"abc"_s);
    // Alt+C must reach the cancel button, not the find button: the dialog closes rejected and no
    // message is shown.
    QTest::keyClick(find.edtName, Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&find] { return !find.isVisible(); },
                                2000));  // (a button pressed by its letter clicks a moment later)
    EXPECT_EQ(find.result(), QDialog::Rejected);
    EXPECT_TRUE(dialogs.prompts().isEmpty());
}

TEST(UniversalFilter, ConditionLinesWithEveryKindOfOperator) {
    // Confirmed lines are remembered across dialogs, so each test starts by forgetting them.
    TKingFilterDialog::forgetAll();
    auto ds = people();
    // Each line reads join;column;operator;value;, where the join is 0 for and and 1 for or. In
    // the c1 or c2 and c3 case, row 50 passes on c1 alone, while row 100 fails because c3 is
    // false.
    struct Case {
        const char* what;
        QStringList lines;
        QList<int> expected;
    } cases[] = {
        {"integer range with and", {u"0;ID;3;100;"_s, u"0;ID;4;200;"_s}, {100, 150}},
        {"money compares by value", {u"0;JE;2;100;"_s}, {150}},
        {"or stops at the first true", {u"0;MC;0;Smith;"_s, u"1;BH;0;A4;"_s}, {100, 250}},
        {"c1 or c2 and c3 with c1 true", {u"0;ID;0;50;"_s, u"1;ID;0;100;"_s, u"0;ID;0;999;"_s}, {50}},
        {"contains a single quote", {u"0;MC;10;';"_s}, {50}},
        {"starts with a quote", {u"0;MC;6;O';"_s}, {50}},
        {"ends with", {u"0;MC;8;ll;"_s}, {200}},
        {"does not end with", {u"0;MC;9;ll;"_s}, {50, 100, 150, 250}},
        {"does not contain, case-sensitive", {u"0;MC;11;i;"_s}, {150, 250}},
        {"not starting with", {u"0;BH;7;A1;"_s}, {50, 150, 200, 250}},
        {"boolean", {u"0;ZT;0;True;"_s}, {50, 150}},
        {"not equal", {u"0;BH;1;A0;"_s}, {100, 150, 200, 250}},
        {"less or equal", {u"0;ID;5;100;"_s}, {50, 100}},
    };
    // A single dialog serves all the cases. Each setLines replaces the lines before it, so one
    // case's conditions never carry into the next.
    TKingFilterDialog filter;
    filter.setDataSet(ds.get());
    for (const Case& c : cases) {
        // For example, does-not-contain i keeps only Adams and Bob, because O'Neil, Smith and
        // Neill all hold a small i.
        filter.setLines(c.lines);
        EXPECT_EQ(visibleIds(*ds), c.expected) << c.what;
    }
    // a value that is no number is reported once and hides the rows
    ScriptedDialogService dialogs;
    // abc is no integer for ID, so there is one error prompt and no row is shown.
    filter.setLines({u"0;ID;0;abc;"_s});
    EXPECT_TRUE(visibleIds(*ds).isEmpty());
    EXPECT_EQ(dialogs.prompts(ScriptedDialogService::Kind::Error).size(), 1);
    // detaching gives the data set its own filter state back
    filter.setDataSet(nullptr);
    EXPECT_EQ(visibleIds(*ds).size(), 5);
}

TEST(UniversalFilter, NumbersAndDatesCompareByValue) {
    TKingFilterDialog::forgetAll();
    auto ds = sales();
    struct Case {
        const char* what;
        QString line;
        QList<int> expected;
    } cases[] = {
        {"金额 大于 100 leaves out 99.00", u"0;JE;2;100;"_s, {2, 4}},
        {"金额 小于 1000", u"0;JE;4;1000;"_s, {1, 3}},
        {"an amount as the grid shows it", u"0;JE;0;1,234.50;"_s, {2}},
        {"dates before a date, the empty one left out", u"0;RQ;4;2024-01-10;"_s, {1, 4}},
        {"a date equal", u"0;RQ;0;2024-01-20;"_s, {2}},
        {"an empty date differs from every date", u"0;RQ;1;2024-01-20;"_s, {1, 3, 4}},
    };
    // JE greater than 100 leaves out 100 itself as well as 99. RQ before 2024-01-10 keeps
    // 2024-01-05 and 2023-12-31 but not the empty date, which the not-equal case does keep.
    TKingFilterDialog filter;
    filter.setDataSet(ds.get());
    for (const Case& c : cases) {
        filter.setLines({c.line});
        EXPECT_EQ(visibleIds(*ds), c.expected) << c.what;
    }
}

TEST(UniversalFilter, OfferedValuesFindTheirRowsAndEmptyDatesAreRefused) {
    TKingFilterDialog::forgetAll();
    auto ds = sales();
    Grid g(ds.get());
    ScriptedDialogService dialogs;
    // The handler runs when the next modal window of that name opens, and drives it the way a user
    // would.
    regtest::onNextModal(u"TKingFilter"_s, [](QWidget* w) {
        auto* f = static_cast<TKingFilter*>(w);
        f->cbFields->setCurrentIndex(f->cbFields->findText(QStringLiteral("日期")));
        f->cbConditions->setCurrentIndex(f->cbConditions->findText(QStringLiteral("等于")));
        // An empty value for a date column is refused: no line is added, and the message names the
        // column.
        f->cbValue->setEditText(QString());
        f->btNew->click();
        EXPECT_EQ(f->lbFilter->count(), 0);  // refused, with a message

        f->cbFields->setCurrentIndex(f->cbFields->findText(QStringLiteral("金额")));
        f->cbConditions->setCurrentIndex(f->cbConditions->findText(QStringLiteral("等于")));
        // One offered value per row, four in all. Index 1 is row 2's amount, so only row 2 passes.
        ASSERT_EQ(f->cbValue->count(), 4);
        f->cbValue->setCurrentIndex(1);  // the value the list offers for the second row
        f->btNew->click();
        ASSERT_EQ(f->lbFilter->count(), 1);
        f->btOk->click();
    });
    // Opens the filter dialog over the grid and applies its lines when OK is clicked.
    UniversalFilter(&g.grid, ds.get());
    EXPECT_EQ(visibleIds(*ds), QList<int>{2});
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(dialogs.messageTexts()[0].contains(QStringLiteral("日期"))) << dialogs.messageTexts()[0].toStdString();
}

TEST(UniversalFilter, DialogRemembersConfirmedLinesPerDataSet) {
    TKingFilterDialog::forgetAll();
    auto ds = people();
    Grid g(ds.get());
    ScriptedDialogService dialogs;

    regtest::onNextModal(u"TKingFilter"_s, [](QWidget* w) {
        auto* f = static_cast<TKingFilter*>(w);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("万能过滤"));
        f->cbFields->setCurrentIndex(f->cbFields->findText(QStringLiteral("名称")));
        // A text column offers twelve operators.
        EXPECT_EQ(f->cbConditions->count(), 12);
        EXPECT_GE(f->cbValue->findText(u"O'Neil"_s), 0);  // the column's values are offered
        f->cbConditions->setCurrentIndex(f->cbConditions->findText(QStringLiteral("包含")));
        f->cbValue->setEditText(u"'"_s);
        f->btNew->click();
        EXPECT_EQ(f->lbFilter->item(0)->text(), QStringLiteral(" 名称 包含 ' ;"));
        // a boolean column offers two operators and True/False first; a picture none
        f->cbFields->setCurrentIndex(f->cbFields->findText(QStringLiteral("停用")));
        EXPECT_EQ(f->cbConditions->count(), 2);
        EXPECT_EQ(f->cbValue->itemText(0), u"True"_s);
        EXPECT_EQ(f->cbValue->itemText(1), u"False"_s);
        f->cbFields->setCurrentIndex(f->cbFields->findText(QStringLiteral("图片")));
        // A picture column cannot be filtered, so no operator can be chosen.
        EXPECT_FALSE(f->cbConditions->isEnabled());
        f->btOk->click();
    });
    UniversalFilter(&g.grid, ds.get());
    // Only O'Neil contains a quote.
    EXPECT_EQ(visibleIds(*ds), QList<int>{50});

    // reopening shows the lines; clearing and confirming with "No" shows every row
    regtest::onNextModal(u"TKingFilter"_s, [](QWidget* w) {
        auto* f = static_cast<TKingFilter*>(w);
        // The lines confirmed before are shown again for this data set.
        EXPECT_EQ(f->lines(), QStringList{u"0;MC;10;';"_s});
        f->btClear->click();
        f->btOk->click();
    });
    // No to adding the cleared definition to the list: every row shows, and nothing stays
    // remembered for the data set.
    dialogs.queueAnswer(No);
    UniversalFilter(&g.grid, ds.get());
    EXPECT_EQ(visibleIds(*ds).size(), 5);
    EXPECT_TRUE(dialogs.messageTexts().contains(QStringLiteral("是否将定义的条件添加至列表？")));
    EXPECT_TRUE(TKingFilterDialog::rememberedLines(TKingFilterDialog::dataSetKey(*ds)).isEmpty());

    // without a data set the component refuses
    TKingFilterDialog bare;
    // Without a data set, Execute returns false and shows an error.
    EXPECT_FALSE(bare.Execute());
    EXPECT_EQ(dialogs.prompts(ScriptedDialogService::Kind::Error).last().text, QStringLiteral("未设置数据集!"));
}
