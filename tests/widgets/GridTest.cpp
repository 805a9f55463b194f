/*
 * Tests for DataGrid over an in-memory ClientDataSet of bill lines. The fixture builds the data
 * set, its DataSource and a shown grid, and processes events so the grid is laid out before each
 * test. The tests drive the grid with real key presses and header clicks, then check both the grid
 * and the data set's cursor and state. They cover footer sums, title sorting, Enter navigation,
 * lookup editors, the ellipsis button, the table seen by exports, ledger-box layout, hidden
 * duplicates and column widths on narrow grids.
 */
#include "WidgetTestSupport.h"
#include "dataset/Field.h"
#include "services/ScriptedDialogService.h"
#include "widgets/DataGrid.h"
#include "widgets/DataGridModel.h"
#include "widgets/LedgerCell.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QHeaderView>
#include <QTest>

using namespace platform;
using widgettest::LineRow;

namespace {

// HH and aPM are read-only, and Enter navigation is expected to skip them.
QVector<GridColumn> lineColumns() {
    QVector<GridColumn> cols;
    auto col = [&cols](const char* field, const QString& title, bool readOnly = false) {
        GridColumn c;
        c.fieldName = QString::fromLatin1(field);
        c.title = title;
        c.readOnly = readOnly;
        cols.append(c);
    };
    col("HH", QStringLiteral("行号"), true);
    col("aBH", QStringLiteral("货品编号"));
    col("aPM", QStringLiteral("货品名称"), true);
    col("SL", QStringLiteral("数量"));
    col("DJ", QStringLiteral("单价"));
    col("JE", QStringLiteral("金额"));
    return cols;
}

// Members are destroyed in reverse order of declaration, so the grid goes before its source and
// the source before the lines it points to. dialogs comes first so that it is installed for the
// fixture's whole life.
struct GridFixture : ::testing::Test {
    void SetUp() override {
        widgettest::app();
        lines = widgettest::makeLines({{1, QStringLiteral("B010"), QStringLiteral("香蕉"), 2, 3.5},
                                       {2, QStringLiteral("A001"), QStringLiteral("苹果"), 10, 1.25},
                                       {3, QStringLiteral("A002"), QStringLiteral("梨"), 1, 100}});
        source = std::make_unique<DataSource>(lines.get());
        grid = std::make_unique<DataGrid>();
        grid->setColumns(lineColumns());
        grid->setDataSource(source.get());
        grid->resize(700, 300);
        grid->show();
        QApplication::processEvents();
    }
    QString cell(int row, const char* field) {
        // The cell is read by row index through the data set, independent of where its cursor is.
        return lines->displayTextAt(row, lines->fieldByName(QString::fromLatin1(field))->index());
    }

    ScriptedDialogService dialogs;
    std::unique_ptr<ClientDataSet> lines;
    std::unique_ptr<DataSource> source;
    std::unique_ptr<DataGrid> grid;
};

}  // namespace

TEST_F(GridFixture, FooterSumsAmountAndQuantityAndFollowsEdits) {
    // JE is the amount summed, and SL is an extra field that gets its own sum.
    grid->setSumFooters(QStringLiteral("JE"), {QStringLiteral("SL")});
    EXPECT_TRUE(grid->hasFooter());
    EXPECT_EQ(grid->footerText(0), QStringLiteral("合计"));
    // Column 0 carries the caption, and a column without a sum, here DJ at index 4, shows nothing.
    // The quantities add up to 2 + 10 + 1 = 13.
    EXPECT_EQ(grid->footerText(5), QStringLiteral("119.50"));  // 7 + 12.5 + 100
    EXPECT_EQ(grid->footerText(3), QStringLiteral("13"));
    EXPECT_TRUE(grid->footerText(4).isEmpty());

    // A change of the current line shows in the sums at once, before the post.
    lines->setRecNo(3);
    lines->edit();
    lines->setValue(QStringLiteral("JE"), 200.0);
    EXPECT_EQ(grid->footerText(5), QStringLiteral("219.50"));
    lines->post();
    lines->append();
    // The quantity sum shows as 15.5, not 15.50, so SL is formatted differently from JE.
    lines->setValue(QStringLiteral("SL"), 2.5);
    lines->post();
    EXPECT_EQ(grid->footerText(3), QStringLiteral("15.5"));
    // Deleting the current, just appended record takes its 2.5 back out of the sum.
    lines->deleteRecord();
    EXPECT_EQ(grid->footerText(3), QStringLiteral("13"));
}

TEST_F(GridFixture, NoAmountColumnMeansNoFooter) {
    QVector<GridColumn> cols = lineColumns();
    cols.removeLast();
    grid->setColumns(cols);
    // Without an amount column, calling with no arguments produces no footer and an empty caption.
    grid->setSumFooters();
    EXPECT_FALSE(grid->hasFooter());
    EXPECT_TRUE(grid->footerText(0).isEmpty());
}

TEST_F(GridFixture, TitleClicksAlternateAscendingAndDescendingAcrossColumns) {
    QHeaderView* header = grid->horizontalHeader();
    // Lookup ignores case, so abh finds aBH; a blank or unknown name gives -1.
    const int bh = grid->findColumn(QStringLiteral("abh"));
    const int sl = grid->findColumn(QStringLiteral("SL"));
    ASSERT_EQ(bh, 1);
    EXPECT_EQ(grid->findColumn(QStringLiteral("  ")), -1);
    EXPECT_EQ(grid->findColumn(QStringLiteral("nothing")), -1);
    // The click lands 5 px inside the section, halfway down the header.
    auto click = [&](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    // The first click sorts ascending, the second descending, and the third ascending again;
    // sortMarker follows as 1, -1 and 1.
    click(bh);
    EXPECT_EQ(cell(0, "aBH"), QStringLiteral("A001"));
    EXPECT_EQ(grid->column(bh).sortMarker, 1);
    click(bh);
    EXPECT_EQ(cell(0, "aBH"), QStringLiteral("B010"));
    EXPECT_EQ(grid->column(bh).sortMarker, -1);
    // Descending order is kept as an index named after the field on the data set itself.
    EXPECT_TRUE(lines->hasIndex(QStringLiteral("iaBH")));
    click(bh);
    EXPECT_EQ(cell(0, "aBH"), QStringLiteral("A001"));
    EXPECT_EQ(grid->column(bh).sortMarker, 1);
    // The first column is ascending: a click on another one sorts it descending.
    click(sl);
    EXPECT_EQ(cell(0, "SL"), QStringLiteral("10"));
    EXPECT_EQ(grid->column(sl).sortMarker, -1);
    EXPECT_EQ(grid->column(bh).sortMarker, 0);
    EXPECT_EQ(header->sortIndicatorSection(), sl);

    // Windows whose titles do not sort.
    grid->setTitleSort(false);
    click(bh);
    EXPECT_EQ(cell(0, "SL"), QStringLiteral("10"));
}

TEST_F(GridFixture, EnterMovesRightOverReadOnlyColumnsAndAppendsAtTheEnd) {
    grid->setFocus();
    // Trace: from column 1, Enter skips the read-only aPM to reach SL (3), then DJ (4), then JE
    // (5). After the last column it moves to the next line's first editable column, 1, since HH is
    // read-only.
    grid->setCurrentIndex(grid->model()->index(0, 1));  // aBH of line 1
    QTest::keyClick(grid.get(), Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex().column(), 3);  // aPM is read-only: on to SL
    QTest::keyClick(grid.get(), Qt::Key_Return);
    QTest::keyClick(grid.get(), Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex().column(), 5);
    QTest::keyClick(grid.get(), Qt::Key_Return);  // last column: next line, first editable column
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(grid->currentIndex().column(), 1);
    // Moving the grid's row moves the data set's cursor; row 1 is record 2.
    EXPECT_EQ(lines->recNo(), 2);

    grid->setCurrentIndex(grid->model()->index(2, 5));
    EXPECT_EQ(lines->recNo(), 3);
    // Enter on the last cell of the last line appends a line, left in Insert state, with the
    // cursor on its first editable cell.
    QTest::keyClick(grid.get(), Qt::Key_Return);  // last line: one is appended
    EXPECT_EQ(lines->recordCount(), 4);
    EXPECT_EQ(lines->state(), DataSetState::Insert);
    EXPECT_EQ(grid->currentIndex().row(), 3);
    EXPECT_EQ(grid->currentIndex().column(), 1);

    // Typing in a cell edits the line; Enter stores the value and moves on.
    QTest::keyClick(grid.get(), 'C');  // the first key opens the cell editor
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, grid.get());
    // The editor already holds the C that opened it, so the stored value is C1.
    QTest::keyClicks(editor, QStringLiteral("1"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();  // the editor's own commit comes queued: it moves nothing more
    EXPECT_EQ(lines->value(QStringLiteral("aBH")).toString(), QStringLiteral("C1"));
    // Enter after editing also skips read-only columns, going from 1 to 3.
    EXPECT_EQ(grid->currentIndex().column(), 3);
    // typed in the quantity: Enter goes to the price, one cell
    QTest::keyClick(grid.get(), '5');
    editor = QApplication::focusWidget();
    ASSERT_NE(editor, grid.get());
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(lines->value(QStringLiteral("SL")).toDouble(), 5);
    // This time one Enter moves just one cell, from SL to DJ.
    EXPECT_EQ(grid->currentIndex().column(), 4);
}

TEST_F(GridFixture, ReadOnlyGridKeepsEnterForTheWindow) {
    // Row selection makes the grid read-only: no cell is editable, and Enter appends nothing, so
    // the window can use it.
    grid->setRowSelect(true);
    grid->setCurrentIndex(grid->model()->index(2, 5));
    QTest::keyClick(grid.get(), Qt::Key_Return);
    EXPECT_EQ(lines->recordCount(), 3);
    EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, 1)) & Qt::ItemIsEditable);
}

TEST_F(GridFixture, LookupSearchesByCodeAsTheUserTypes) {
    auto goods = widgettest::makeGoods();
    // Arguments are the grid column, the list's data set, its key field, and the list's columns
    // with their widths.
    grid->setColumnLookup(1, goods.get(), QStringLiteral("BH"),
                          {{QStringLiteral("BH"), QStringLiteral("货品编号"), 10},
                           {QStringLiteral("PM"), QStringLiteral("货品名称"), 20},
                           {QStringLiteral("GG"), QStringLiteral("货品规格"), 15}});
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 1));
    QTest::keyClick(grid.get(), Qt::Key_B);
    LookupEdit* lookup = grid->activeLookup();
    ASSERT_NE(lookup, nullptr);
    // The single key B already matches B010; typing 02 narrows the match to B020.
    EXPECT_EQ(lookup->keyAt(lookup->matchedRow()), QStringLiteral("B010"));
    QTest::keyClicks(lookup, QStringLiteral("02"));
    EXPECT_EQ(lookup->keyAt(lookup->matchedRow()), QStringLiteral("B020"));
    // Return writes the matched key into the line, moves the list's cursor to that goods, closes
    // the lookup and moves on to the quantity.
    QTest::keyClick(lookup, Qt::Key_Return);
    EXPECT_EQ(lines->value(QStringLiteral("aBH")).toString(), QStringLiteral("B020"));
    EXPECT_EQ(goods->value(QStringLiteral("PM")).toString(),
              QStringLiteral("橙子"));            // list cursor on the chosen goods
    EXPECT_EQ(grid->currentIndex().column(), 3);  // on to the quantity
    EXPECT_EQ(grid->activeLookup(), nullptr);
}

TEST_F(GridFixture, TypingACodeCanStartANewLine) {
    auto goods = widgettest::makeGoods();
    grid->setColumnLookup(1, goods.get(), QStringLiteral("BH"), {{QStringLiteral("BH"), QString(), 10}});
    // With this set, typing a code on an existing line starts a new line instead of overwriting
    // the old one.
    grid->setAppendOnLookupTyping(true);
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 1));
    QTest::keyClick(grid.get(), 'a');
    ASSERT_NE(grid->activeLookup(), nullptr);
    // The first key alone already appended the line, which is left in Insert state.
    EXPECT_EQ(lines->recordCount(), 4);
    EXPECT_EQ(lines->state(), DataSetState::Insert);
    QTest::keyClicks(grid->activeLookup(), QStringLiteral("002"));
    QTest::keyClick(grid->activeLookup(), Qt::Key_Return);
    EXPECT_EQ(lines->recNo(), 4);
    // Typed in lower case, the code still matches and stores A002 from the list.
    EXPECT_EQ(lines->value(QStringLiteral("aBH")).toString(), QStringLiteral("A002"));
    EXPECT_EQ(lines->displayTextAt(0, 1), QStringLiteral("B010"));  // the first line is unchanged
}

TEST_F(GridFixture, EllipsisButtonCallsBack) {
    GridColumn dj = grid->column(4);
    dj.ellipsisButton = true;
    // The change only takes effect once the updated copy is written back with updateColumn.
    grid->updateColumn(4, dj);
    int clicked = -1;
    QObject::connect(grid.get(), &DataGrid::editButtonClicked, [&clicked](int c) { clicked = c; });
    grid->setCurrentIndex(grid->model()->index(0, 4));
    grid->edit(grid->currentIndex());
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    // The editor carries the button as a QAction with this object name; triggering it sends
    // editButtonClicked with the column index.
    auto* button = editor->findChild<QAction*>(QStringLiteral("ellipsisButton"));
    ASSERT_NE(button, nullptr);
    button->trigger();
    EXPECT_EQ(clicked, 4);
}

TEST_F(GridFixture, ExportWritesAllRowsWithVisibleColumns) {
    GridColumn hh = grid->column(0);
    hh.visible = false;
    grid->updateColumn(0, hh);
    const auto table = grid->tableSource();
    // Hiding HH shifts every column left by one, so JE is column 4 and the name is column 1.
    ASSERT_EQ(table->columnCount(), 5);
    EXPECT_EQ(table->title(0), QStringLiteral("货品编号"));
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->text(1, 1), QStringLiteral("苹果"));
    // text gives the display form, 12.50, while value keeps the raw number.
    EXPECT_EQ(table->text(1, 4), QStringLiteral("12.50"));
    EXPECT_EQ(table->value(1, 4).toDouble(), 12.5);
}

TEST(LedgerCell, NegativeAmountInBoxesWithColouredLines) {
    const double box = 10;
    // A 120-wide cell with 10-wide boxes has 12 box places. The amount always gets two decimals
    // with the point removed, so -1234.5 needs 7 boxes, right-aligned, starting at 120 - 70 = 50.
    const LedgerLayout l = ledgerLayout(QRectF(0, 0, 120, 20), box, -1234.5);
    EXPECT_TRUE(l.negative);
    QString chars;
    for (const auto& b : l.boxes) chars += b.ch;
    EXPECT_EQ(chars, QStringLiteral("-123450"));
    EXPECT_DOUBLE_EQ(l.boxes.last().rect.right(), 120);
    EXPECT_DOUBLE_EQ(l.boxes.first().rect.left(), 50);
    // Twelve box places give 11 inner lines. lines[1] sits at x 100, before the two decimal boxes,
    // so the index counts from the right. Indices 4 and 7 fall three and six boxes further left,
    // at the thousands places.
    ASSERT_EQ(l.lines.size(), 11);
    EXPECT_EQ(l.lines[1].color, kLedgerDecimalLine);  // before the last two boxes
    EXPECT_DOUBLE_EQ(l.lines[1].x, 100);
    EXPECT_EQ(l.lines[4].color, kLedgerThousandsLine);  // after three digits left of the point
    EXPECT_EQ(l.lines[7].color, kLedgerThousandsLine);
    EXPECT_EQ(l.lines[0].color, kLedgerOtherLine);
    EXPECT_EQ(l.lines[2].color, kLedgerOtherLine);

    // 0.004 rounds to zero and still shows one integer digit plus two decimals; -0.001 also rounds
    // to zero, so it is not drawn as negative.
    EXPECT_EQ(ledgerDigits(0.004), QStringLiteral("000"));
    EXPECT_FALSE(ledgerLayout(QRectF(0, 0, 120, 20), box, -0.001).negative);
    // Too wide for the cell: hashes, never a cut-off number.
    QString hashes;
    // A 40-wide cell holds 4 boxes, but 123456.00 needs 8, so every box shows a hash.
    for (const auto& b : ledgerLayout(QRectF(0, 0, 40, 20), box, 123456.0).boxes) hashes += b.ch;
    EXPECT_EQ(hashes, QStringLiteral("####"));
}

TEST(DataGrid, FirstColumnCanHideRepeatedValues) {
    widgettest::app();
    auto lines = widgettest::makeLines({{1, QStringLiteral("A001"), QStringLiteral("苹果"), 1, 1},
                                        {2, QStringLiteral("A001"), QStringLiteral("苹果"), 2, 1},
                                        {3, QStringLiteral("B010"), QStringLiteral("香蕉"), 3, 1}});
    DataSource source(lines.get());
    DataGrid grid;
    GridColumn code;
    code.fieldName = QStringLiteral("aBH");
    code.hideDuplicates = true;
    GridColumn qty;
    qty.fieldName = QStringLiteral("SL");
    grid.setColumns({code, qty});
    grid.setDataSource(&source);
    QStringList shown;
    // Row 1 repeats A001 from row 0, so its display is blank, while row 2's new code shows.
    for (int r = 0; r < 3; ++r) shown << grid.model()->index(r, 0).data().toString();
    EXPECT_EQ(shown, QStringList({QStringLiteral("A001"), QString(), QStringLiteral("B010")}));
    // Exports and prints keep every value.
    EXPECT_EQ(grid.tableSource()->text(1, 0), QStringLiteral("A001"));
}

// A grid too narrow for its columns keeps the amounts in view: the long text
// columns give way first, never below their titles; wide enough, the text
// shows whole; a column the user sized keeps its width.
TEST(DataGrid, NarrowGridsKeepAmountsInViewByNarrowingTextColumns) {
    widgettest::app();
    const QString longName = QStringLiteral("特级有机高山绿茶礼盒装五百克加赠品两件");
    auto lines = widgettest::makeLines({{1, QStringLiteral("A001"), longName, 12345, 1234.5},
                                        {2, QStringLiteral("B010"), QStringLiteral("香蕉"), 3, 1}});
    DataSource source(lines.get());
    DataGrid grid;
    grid.setColumns(lineColumns());
    grid.setDataSource(&source);
    // 460 px is too narrow for all six columns at their text widths.
    grid.resize(460, 200);
    grid.show();
    QApplication::processEvents();
    const int name = grid.findColumn(QStringLiteral("aPM"));
    const QFontMetrics fm(grid.font());
    for (const char* amount : {"SL", "DJ", "JE"}) {
        SCOPED_TRACE(amount);
        const int c = grid.findColumn(QString::fromLatin1(amount));
        // Each amount column must end inside the viewport and be at least as wide as its first
        // row's text.
        EXPECT_LE(grid.columnViewportPosition(c) + grid.columnWidth(c), grid.viewport()->width());
        EXPECT_GE(grid.columnWidth(c), fm.horizontalAdvance(grid.gridModel()->displayText(0, c)));
    }
    EXPECT_GE(grid.columnWidth(name), fm.horizontalAdvance(QStringLiteral("货品名称")));

    grid.resize(1400, 200);
    QApplication::processEvents();
    // Once wide enough, the name column fits the whole long name.
    EXPECT_GE(grid.columnWidth(name), fm.horizontalAdvance(longName));

    // A width set by the user through the header survives the grid narrowing again.
    grid.horizontalHeader()->resizeSection(name, 500);
    grid.resize(460, 200);
    QApplication::processEvents();
    EXPECT_EQ(grid.columnWidth(name), 500);
}
