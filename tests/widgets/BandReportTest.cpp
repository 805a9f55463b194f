/*
 * Prints a banded ledger report to PDF and reads the file back with pdftotext and pdfinfo to check
 * paging, sums, bands, filled placeholders and margins. Each test builds a BandReport from the
 * ledger data and a design, calls printToPdf, then compares rowsPerPage and marginsMm with what
 * pageText and wordTop find in the PDF. Tests that read the PDF are skipped when pdftotext is not
 * on the path. Placeholder padding is checked on its own through fillPlaceholders and
 * codePageBytes.
 */
#include "WidgetTestSupport.h"
#include "widgets/BandReport.h"
#include "widgets/PlaceholderText.h"
#include "widgets/TableSource.h"

#include <gtest/gtest.h>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace platform;
using namespace Qt::StringLiterals;

namespace {

// Placeholders as the designer offers them.
const QList<Placeholder> kItems = {
    {u"当前日期"_s, u"2026-12-13"_s, 10}, {u"当前时间"_s, u"16:05"_s, 5}, {u"当前操作员"_s, u"张三"_s, 12}};

// Row i gets number 100000+i and amount i*1.25, so rows 1..250 sum to 31375*1.25 = 39218.75, the
// figure the total checks use; the day cycles 01..28 through i % 28 + 1.
SimpleTable ledger(int rows) {
    SimpleTable t;
    t.columns = {{u"日期"_s, 90, Qt::AlignLeft, {}},
                 {u"单号"_s, 120, Qt::AlignLeft, {}},
                 {u"收入金额"_s, 90, Qt::AlignRight, {}}};
    for (int i = 1; i <= rows; ++i)
        t.rows.append(
            {u"2026-03-%1"_s.arg(i % 28 + 1, 2, 10, QLatin1Char('0')), QString::number(100000 + i), i * 1.25});
    return t;
}

// One font for every text band; a header checked on the first page only, a title, a footer line
// under the table with two placeholders, and a footer checked on the last page only.
BandReportDesign ledgerDesign() {
    BandReportDesign s;
    const QFont font = QFont(u"Noto Sans CJK SC"_s, 9);
    s.columnTitles.font = s.body.font = s.subtotal.font = s.total.font = s.pageNumberFont = font;
    s.columnTitles.spacing = 1.5;
    s.body.spacing = 0.8;
    s.pageHeader = {u"<p>首页页眉</p>"_s, true, Qt::white, Qt::AlignCenter, CellLines::None};
    s.title = {u"<p style=\"font-size:18pt\"><b>现金银行明细帐</b></p>"_s, true, Qt::white, Qt::AlignCenter,
               CellLines::None};
    s.tableFooter = {u"<p>操作员: [当前操作员]    打印日期: [当前日期]</p>"_s, true, Qt::white, Qt::AlignLeft,
                     CellLines::TopBottom};
    s.pageFooter = {u"<p>末页页脚</p>"_s, true, Qt::white, Qt::AlignLeft, CellLines::None};
    // Only the amount column is summed, and its #,0.00 format is what the 小计 and 合计 patterns below
    // parse, e.g. 39,218.75.
    s.columns = {{0, u"日期"_s, 90, Qt::AlignLeft, false, {}},
                 {1, u"单号"_s, 120, Qt::AlignLeft, false, {}},
                 {2, u"收入金额"_s, 90, Qt::AlignRight, true, u"#,0.00"_s}};
    s.printSubtotal = true;
    s.pageNumberFormat = u"第[X]页"_s;
    s.placeholders = kItems;
    return s;
}

// Runs a tool found on the path and returns its standard output, waiting up to 60 seconds for it
// to finish.
QString run(const QStringList& args) {
    QProcess p;
    p.start(QStandardPaths::findExecutable(args[0]), args.mid(1));
    p.waitForFinished(60000);
    // The text layer of a CJK font may name a shared glyph by its radical (⻚ for 页).
    return QString::fromUtf8(p.readAllStandardOutput())
        .normalized(QString::NormalizationForm_KC)
        .replace(QChar(0x2EDA), QChar(0x9875));
}

// The text of one page of a PDF (pdftotext, layout kept).
QString pageText(const QString& pdf, int page) {
    return run(
        {u"pdftotext"_s, u"-layout"_s, u"-f"_s, QString::number(page), u"-l"_s, QString::number(page), pdf, u"-"_s});
}

// How far down the page (in points) a word stands.
double wordTop(const QString& pdf, int page, const QString& word) {
    // With -bbox each word comes out with yMin, its top in points from the top of the page; the
    // first word matching exactly wins, and -1 means not found.
    const QString html =
        run({u"pdftotext"_s, u"-bbox"_s, u"-f"_s, QString::number(page), u"-l"_s, QString::number(page), pdf, u"-"_s});
    const auto m = QRegularExpression(u"yMin=\"([\\d.]+)\"[^>]*>%1</word>"_s.arg(word)).match(html);
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

double amountOf(const QString& text) { return QString(text).remove(QLatin1Char(',')).toDouble(); }

}  // namespace

// Widths count two bytes per Han character and one per ASCII character. [当前操作员] is 12 bytes and 张三
// is 4, so 8 spaces follow the name; [当前时间] is 10 bytes and 16:05 only 5, so 5 spaces follow the
// time.
TEST(Placeholders, FieldsArePaddedByCodePageBytes) {
    const struct {
        QString line;
        QString expected;
    } cases[] = {
        // After other text the operator gets a 12-byte field and the spaces after it.
        {u"操作员: [当前操作员]    打印日期: [当前日期]"_s, u"操作员: 张三            打印日期: 2026-12-13"_s},
        // At the start of a line the field is only as wide as the placeholder.
        {u"[当前操作员]尾"_s, u"张三        尾"_s},
        // The time is narrower than its placeholder: the field keeps the placeholder's bytes.
        {u"时间[当前时间]!"_s, u"时间16:05     !"_s},
        {u"没有占位符"_s, u"没有占位符"_s},
    };
    for (const auto& c : cases) EXPECT_EQ(fillPlaceholders(c.line, kItems), c.expected) << c.line.toStdString();

    // A long value is cut at a character, never inside one, and a value holding
    // a placeholder is not expanded again.
    const QList<Placeholder> odd = {{u"当前操作员"_s, u"欧阳[当前操作员]很长的名字"_s, 12}};
    // The field is 12 bytes: 欧阳[当前操 takes 4+1+6 = 11, the next character would make 13, so one
    // space pads it to 12 and the | brings the line to 13.
    const QString filled = fillPlaceholders(u"[当前操作员]|"_s, odd);
    EXPECT_EQ(filled, u"欧阳[当前操 |"_s);
    EXPECT_EQ(codePageBytes(filled), 13);
}

TEST(BandReport, LedgerOf250RowsPagesSumsAndBands) {
    widgettest::app();
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty()) GTEST_SKIP() << "poppler-utils not installed";
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"ledger.pdf"_s);
    const SimpleTable table = ledger(250);
    const BandReportDesign design = ledgerDesign();
    BandReport report(design, table);
    const int pages = report.printToPdf(pdf);
    ASSERT_GE(pages, 3);
    ASSERT_EQ(report.rowsPerPage().size(), pages);
    EXPECT_TRUE(run({u"pdfinfo"_s, pdf}).contains(QRegularExpression(u"Pages:\\s+%1\\n"_s.arg(pages))));

    // row walks all 250 rows in page order, using rowsPerPage to know which numbers each page must
    // hold; pageSum is what that page's subtotal must show.
    int row = 0;
    double total = 0;
    for (int page = 1; page <= pages; ++page) {
        const QString text = pageText(pdf, page);
        const int rows = report.rowsPerPage()[page - 1];
        double pageSum = 0;
        for (int i = 0; i < rows; ++i, ++row) {
            EXPECT_TRUE(text.contains(QString::number(100000 + row + 1))) << "row " << row + 1;
            pageSum += table.rows[row][2].toDouble();
        }
        // No row of another page strays here: the next page's first row is absent.
        if (row < 250) {
            // row now indexes the next page's first row, so its number must be absent from this
            // page.
            EXPECT_FALSE(text.contains(QString::number(100000 + row + 1))) << page;
        }
        total += pageSum;
        // The title, page number and filled footer line repeat on every page, and no unfilled [当前
        // placeholder may survive.
        EXPECT_EQ(text.contains(u"首页页眉"_s), page == 1) << page;
        EXPECT_EQ(text.contains(u"末页页脚"_s), page == pages) << page;
        EXPECT_EQ(text.count(u"现金银行明细帐"_s), 1) << page;
        EXPECT_TRUE(text.contains(QRegularExpression(u"第\\s*%1\\s*页"_s.arg(page)))) << page;
        EXPECT_TRUE(text.contains(QRegularExpression(u"操作员:\\s*张三\\s+打印日期:\\s*2026-12-13"_s))) << page;
        EXPECT_FALSE(text.contains(u"[当前"_s)) << page;

        // Every page carries a subtotal of its own rows; only the last page carries the grand
        // total.
        const auto sub = QRegularExpression(u"小计\\s+([\\d,]+\\.\\d\\d)"_s).match(text);
        ASSERT_TRUE(sub.hasMatch()) << page;
        EXPECT_DOUBLE_EQ(amountOf(sub.captured(1)), pageSum) << page;
        const auto sum = QRegularExpression(u"合计\\s+([\\d,]+\\.\\d\\d)"_s).match(text);
        EXPECT_EQ(sum.hasMatch(), page == pages) << page;
        if (sum.hasMatch()) {
            EXPECT_DOUBLE_EQ(amountOf(sum.captured(1)), 250 * 251 / 2 * 1.25);
        }
    }
    EXPECT_EQ(row, 250);
    EXPECT_DOUBLE_EQ(total, 250 * 251 / 2 * 1.25);
    // A narrow table is centred: equal margins either side (within the half millimetre kept free).
    EXPECT_GT(report.marginsMm().left(), 10.0);
    EXPECT_NEAR(report.marginsMm().left(), report.marginsMm().right() + 0.5, 0.01);
}

// Without the page number and table footer, page 2 holds more rows. Fill rows are then checked on
// a three-row ledger whose total is 1.25+2.5+3.75 = 7.50.
TEST(BandReport, FewerBandsGiveRowsMoreRoomAndFillRowsReachThePageFoot) {
    widgettest::app();
    QTemporaryDir dir;
    const SimpleTable table = ledger(250);
    BandReportDesign design = ledgerDesign();
    BandReport full(design, table);
    full.printToPdf(dir.filePath(u"a.pdf"_s));

    design.pageNumberFormat = u"不打印"_s;
    design.tableFooter.print = false;
    BandReport lean(design, table);
    lean.printToPdf(dir.filePath(u"b.pdf"_s));
    EXPECT_GT(lean.rowsPerPage()[1], full.rowsPerPage()[1]);

    // Fill rows: empty rows take the last page down to where the total and
    // the page footer still fit; the sums do not change.
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty()) GTEST_SKIP() << "poppler-utils not installed";
    const SimpleTable few = ledger(3);
    BandReport plain(design, few);
    const QString plainPdf = dir.filePath(u"c.pdf"_s);
    ASSERT_EQ(plain.printToPdf(plainPdf), 1);
    design.fillRows = true;
    BandReport filled(design, few);
    const QString filledPdf = dir.filePath(u"d.pdf"_s);
    ASSERT_EQ(filled.printToPdf(filledPdf), 1);
    EXPECT_TRUE(pageText(filledPdf, 1).contains(QRegularExpression(u"合计\\s+7\\.50"_s)));
    // With fill rows the total must sit over three times lower than without, and the footer below
    // it but above the 20 mm bottom margin, about 785 of A4's 842 points.
    const double plainTotal = wordTop(plainPdf, 1, u"合计"_s);
    const double filledTotal = wordTop(filledPdf, 1, u"合计"_s);
    const double filledFooter = wordTop(filledPdf, 1, u"末页页脚"_s);
    ASSERT_GT(plainTotal, 0);
    EXPECT_GT(filledTotal, 3 * plainTotal);
    EXPECT_GT(filledFooter, filledTotal);
    EXPECT_LT(filledFooter, 842 - 20 / 25.4 * 72);  // above the bottom margin
}

// Fixed 15 and 12 mm margins must stay as set; two tables per page hold over one and a half times
// a single table's rows, so fewer pages are needed.
TEST(BandReport, TwoTablesSideBySideKeepTheMarginsOfTheBoxes) {
    widgettest::app();
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty()) GTEST_SKIP() << "poppler-utils not installed";
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"two.pdf"_s);
    const SimpleTable table = ledger(250);
    BandReportDesign design = ledgerDesign();
    design.columnsPerPage = 2;
    design.columnGapMm = 5;
    design.leftMm = 15;
    design.rightMm = 12;
    BandReport report(design, table);
    const int pages = report.printToPdf(pdf);
    EXPECT_DOUBLE_EQ(report.marginsMm().left(), 15.0);
    EXPECT_DOUBLE_EQ(report.marginsMm().right(), 12.0);
    BandReport single(ledgerDesign(), table);
    single.printToPdf(dir.filePath(u"one.pdf"_s));
    EXPECT_GT(report.rowsPerPage()[0], single.rowsPerPage()[0] * 3 / 2);
    EXPECT_LT(pages, int(single.rowsPerPage().size()));
    // The titles stand twice on one line, and rows of both tables share lines.
    const QString text = pageText(pdf, 1);
    EXPECT_TRUE(text.contains(QRegularExpression(u"收入金额.*收入金额"_s))) << text.toStdString();
    // The page's rows split evenly between the two tables, so the second table starts at row
    // rowsPerPage/2 + 1 and shares a line with 100001.
    const int second = report.rowsPerPage()[0] / 2 + 1;
    EXPECT_TRUE(text.contains(QRegularExpression(u"100001.*%1"_s.arg(100000 + second))));
}

// Three 400-unit columns are far wider than A4, with one table or two; the rightmost word must
// still end inside the 12 mm right margin, and 收入金额 must appear once per table.
TEST(BandReport, TablesWiderThanThePaperAreNarrowedToFit) {
    widgettest::app();
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty()) GTEST_SKIP() << "poppler-utils not installed";
    QTemporaryDir dir;
    const SimpleTable table = ledger(80);
    for (const int tables : {1, 2}) {
        BandReportDesign design = ledgerDesign();
        design.columnsPerPage = tables;
        design.autoMargins = false;
        design.rightMm = 12;
        for (ReportColumn& c : design.columns) c.screenWidth = 400;  // about 110 mm each
        BandReport report(design, table);
        const QString pdf = dir.filePath(u"wide%1.pdf"_s.arg(tables));
        ASSERT_GT(report.printToPdf(pdf), 0);
        const QString html = run({u"pdftotext"_s, u"-bbox"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, pdf, u"-"_s});
        double right = 0;
        int amounts = 0;
        auto it = QRegularExpression(u"xMax=\"([\\d.]+)\"[^>]*>([^<]*)</word>"_s).globalMatch(html);
        while (it.hasNext()) {
            const auto m = it.next();
            right = std::max(right, m.captured(1).toDouble());
            if (m.captured(2) == u"收入金额"_s) ++amounts;
        }
        EXPECT_LE(right, 595 - 12 / 25.4 * 72) << tables;  // A4 is 595 points wide
        EXPECT_EQ(amounts, tables);
    }
}
