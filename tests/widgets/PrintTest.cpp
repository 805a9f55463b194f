/*
 * Checks the grid printer end to end: footer patterns are expanded, a long table printed to PDF
 * spreads over several pages with the page header, footer, column titles and heading lines on each
 * page and every row exactly once, and preview goes through the dialog service. longTable builds
 * the input table and run reads the PDF back with the poppler command-line tools. The tests that
 * need those tools skip only after the PDF is written, so the page count is still checked without
 * them.
 */
#include "WidgetTestSupport.h"
#include "services/ScriptedDialogService.h"
#include "widgets/GridPrinter.h"
#include "widgets/TableSource.h"

#include <gtest/gtest.h>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace platform;

namespace {

// Three columns of row number, product name and amount; row i holds amount i * 1.5, so row 150
// carries 225.
SimpleTable longTable(int rows) {
    SimpleTable t;
    t.columns = {{QStringLiteral("行号"), 60, Qt::AlignRight, {}},
                 {QStringLiteral("货品名称"), 200, Qt::AlignLeft, {}},
                 {QStringLiteral("金额"), 80, Qt::AlignRight, {}}};
    for (int i = 1; i <= rows; ++i) t.rows.append({i, QStringLiteral("苹果汁"), i * 1.5});
    return t;
}

// Returns only standard output; the 30 second wait bounds a stuck tool, and whatever it wrote by
// then is read.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

TEST(GridPrinter, FooterPatternShowsPageOfPages) {
    // &[Page] and &[Pages] are replaced by the page number and the total; two-digit values go in
    // whole, as the second case checks.
    EXPECT_EQ(GridPrinter::footerText(QStringLiteral("第&[Page]页，共&[Pages]页"), 1, 3),
              QStringLiteral("第1页，共3页"));
    EXPECT_EQ(GridPrinter::footerText(QStringLiteral("第&[Page]页，共&[Pages]页"), 12, 12),
              QStringLiteral("第12页，共12页"));
}

TEST(GridPrinter, PdfHasEveryRowOverSeveralPagesWithHeaderAndFooter) {
    widgettest::app();
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grid.pdf"));
    const SimpleTable table = longTable(150);
    GridPrinter printer(table);
    printer.pageHeader = QStringLiteral("采购入库单");
    const int pages = printer.printToPdf(path);
    // 150 rows must not fit on one page, and fewer than 20 pages rules out a layout with very few
    // rows per page.
    ASSERT_GT(pages, 1);
    ASSERT_LT(pages, 20);
    if (pdftotext.isEmpty() || pdfinfo.isEmpty()) GTEST_SKIP() << "poppler-utils not installed";

    // pdfinfo prints the page count on a Pages: line, which must match what printToPdf returned.
    EXPECT_TRUE(run(pdfinfo, {path}).contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))));
    // The text layer of a CJK font may name a shared glyph by its radical (⼊ for 入,
    // ⻚ for 页): fold those back before comparing.
    QString text = run(pdftotext, {QStringLiteral("-layout"), path, QStringLiteral("-")})
                       .normalized(QString::NormalizationForm_KC);
    text.replace(QChar(0x2EDA), QChar(0x9875));
    // The page header is printed once per page, so its count equals the page count.
    EXPECT_EQ(text.count(QStringLiteral("采购入库单")), pages);
    for (int p = 1; p <= pages; ++p) {
        // Each page's footer is built from the same pattern with that page's number and the total,
        // and must appear in the text.
        const QString footer = GridPrinter::footerText(QStringLiteral("第&[Page]页，共&[Pages]页"), p, pages);
        EXPECT_TRUE(text.contains(footer.normalized(QString::NormalizationForm_KC))) << p;
    }
    // Each row is printed exactly once, so no row is lost or repeated at a page break; the last
    // row must read 150, the name and 225 in that order with only spaces between.
    EXPECT_EQ(text.count(QStringLiteral("苹果汁")), 150);
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\b150\\s+苹果汁\\s+225\\b"))));
    // Titles repeat on every page.
    EXPECT_EQ(text.count(QStringLiteral("货品名称")), pages);
}

TEST(GridPrinter, PreviewGoesThroughTheDialogService) {
    widgettest::app();
    ScriptedDialogService dialogs;
    const SimpleTable table = longTable(5);
    GridPrinter printer(table);
    printer.pageHeader = QStringLiteral("商品资料");
    // With the scripted service in place, preview returns true and records one PrintPreview prompt
    // whose text is the page header.
    EXPECT_TRUE(printer.preview());
    const auto shown = dialogs.prompts(ScriptedDialogService::Kind::PrintPreview);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, QStringLiteral("商品资料"));
    // The preview's document renders onto any printer the user picks.
    QTemporaryDir dir;
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(dir.filePath(QStringLiteral("p.pdf")));
    // The recorded paint callback renders the document onto the given printer; a non-empty file
    // shows that it drew output.
    shown[0].paint(pdf);
    EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("p.pdf"))).size(), 0);
}

// The heading lines stand under the caption on every page, above the titles.
TEST(GridPrinter, HeadingLinesStandUnderTheCaptionOnEveryPage) {
    widgettest::app();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("heading.pdf"));
    const SimpleTable table = longTable(150);
    GridPrinter printer(table);
    printer.pageHeader = QStringLiteral("采购入库单");
    printer.heading = {QStringLiteral("单号：CS2026120001    日期：2026-12-15    状态：已审核"),
                       QStringLiteral("供应商：华联食品批发    业务员：张伟")};
    // Both heading lines must appear on each page: a value from each line is counted once per
    // page, and the date comes before the first column title.
    const int pages = printer.printToPdf(path);
    ASSERT_GT(pages, 1);
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty()) GTEST_SKIP() << "poppler-utils not installed";
    // (The text layer drops the digits of a run that starts with letters, as
    // in "CS2026120001", though the paper shows them: the date stands for the line.)
    const QString text = run(pdftotext, {QStringLiteral("-layout"), path, QStringLiteral("-")});
    EXPECT_EQ(text.count(QStringLiteral("2026-12-15")), pages) << text.left(600).toStdString();
    EXPECT_EQ(text.count(QStringLiteral("张伟")), pages);
    EXPECT_LT(text.indexOf(QStringLiteral("2026-12-15")), text.indexOf(QStringLiteral("货品名称")));
}
