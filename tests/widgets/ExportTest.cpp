/*
 * Tests for the export writers. writeExport turns a SimpleTable into a CSV, text, HTML, RTF or
 * XLSX file, and the tests read each file back through small helpers: rtfPlainText for RTF, and
 * zipMember with xmlUnescape for workbook parts. They check that titles, Chinese text and awkward
 * characters survive, and they cover the export type lists and the file-name rule.
 * exportWithDialog is driven through a ScriptedDialogService, covering its success, failure and
 * no-data paths, as well as SheetWriter's cell layout and a DataGrid's workbook. Workbook contents
 * are only read back when minizip is available.
 */
#include "WidgetTestSupport.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "dataset/Field.h"
#include "services/ScriptedDialogService.h"
#include "widgets/DataGrid.h"
#include "widgets/GridExport.h"
#include "widgets/SheetWriter.h"
#include "widgets/TableSource.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#ifdef SHOPDESK_HAVE_MINIZIP
#include <unzip.h>
#endif

using namespace platform;

namespace {

// The rows hold the values that break naive writers: a title with a newline, an apostrophe, a
// comma with quotes, a negative amount and a zero. The three columns give a title, a width and an
// alignment.
SimpleTable sampleTable() {
    SimpleTable t;
    t.columns = {{QStringLiteral("编号"), 60, Qt::AlignLeft, {}},
                 {QStringLiteral("客户\n名称"), 120, Qt::AlignLeft, {}},
                 {QStringLiteral("金额"), 80, Qt::AlignRight, {}}};
    t.rows = {
        {QStringLiteral("K001"), QStringLiteral("上海百货商店"), 1234.5},
        {QStringLiteral("K002"), QStringLiteral("O'Neil"), -20.0},
        {QStringLiteral("K003"), QStringLiteral("a,b \"c\""), 0.0},
    };
    return t;
}

// Returns an empty array when the file cannot be opened, which the callers then treat as a failed
// export.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Text of an RTF body: \uN? escapes decoded, control words dropped.
QString rtfPlainText(const QByteArray& rtf) {
    QString out;
    for (int i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '\\' && i + 1 < rtf.size()) {
            const char n = rtf[i + 1];
            // A backslash before a brace or another backslash stands for that literal character.
            if (n == '\\' || n == '{' || n == '}') {
                out += QLatin1Char(n);
                ++i;
                continue;
            }
            if (n == 'u' && i + 2 < rtf.size() && (rtf[i + 2] == '-' || isdigit(uchar(rtf[i + 2])))) {
                int j = i + 2;
                QByteArray num;
                while (j < rtf.size() && (rtf[j] == '-' || isdigit(uchar(rtf[j])))) num += rtf[j++];
                out += QChar(ushort(short(num.toInt())));
                // j stops on the character after the digits, and the loop's ++i then steps over
                // it, so exactly one replacement character is skipped.
                i = j;  // skips the '?' replacement character
                continue;
            }
            // Any other control word consumes its letters, an optional signed number and one
            // delimiting space. The whole word is replaced by a single space, so words split by
            // \par do not run together.
            int j = i + 1;
            while (j < rtf.size() && isalpha(uchar(rtf[j]))) ++j;
            while (j < rtf.size() && (rtf[j] == '-' || isdigit(uchar(rtf[j])))) ++j;
            if (j < rtf.size() && rtf[j] == ' ') ++j;
            // j - 1 because the for loop's ++i supplies the last step.
            i = j - 1;
            out += QLatin1Char(' ');
            continue;
        }
        // Group braces and the line breaks in the RTF source are markup, not text, so they are
        // dropped.
        if (c != '{' && c != '}' && c != '\r' && c != '\n') out += QLatin1Char(c);
    }
    return out;
}

#ifdef SHOPDESK_HAVE_MINIZIP
// One member of a zip file, or an empty array.
QByteArray zipMember(const QString& zipPath, const char* member) {
    QByteArray out;
    unzFile zip = unzOpen64(QFile::encodeName(zipPath).constData());
    if (!zip) return out;
    // The last argument makes the member name case-sensitive. A missing member leaves out empty,
    // and the caller cannot tell that apart from an empty member.
    if (unzLocateFile(zip, member, 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        char buf[4096];
        int n = 0;
        while ((n = unzReadCurrentFile(zip, buf, sizeof buf)) > 0) out.append(buf, n);
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    return out;
}
#endif

QString xmlUnescape(QString s) {
    s.replace(QLatin1String("&apos;"), QLatin1String("'"));
    s.replace(QLatin1String("&quot;"), QLatin1String("\""));
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    // &amp; is replaced last; otherwise the text "&amp;lt;" would wrongly become "<" instead of
    // "&lt;".
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return s;
}

}  // namespace

TEST(GridExport, EveryFormatWritesTitlesAndChineseTextThatReadsBack) {
    const SimpleTable table = sampleTable();
    QTemporaryDir dir;
    const QString chinese = QStringLiteral("上海百货商店");
    const QString oneil = QStringLiteral("O'Neil");

    struct Case {
        ExportFormat format;
        const char* name;
    } cases[] = {{ExportFormat::Csv, "a.csv"},
                 {ExportFormat::Text, "a.txt"},
                 {ExportFormat::Html, "a.htm"},
                 {ExportFormat::Rtf, "a.rtf"},
                 {ExportFormat::Xlsx, "a.xlsx"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QString why;
        // why receives the reason for a failure, so a failed write prints it.
        ASSERT_TRUE(writeExport(table, c.format, path, &why)) << why.toStdString();
        const QByteArray bytes = readAll(path);
        ASSERT_FALSE(bytes.isEmpty());
        QString text;
        switch (c.format) {
        case ExportFormat::Csv:
        case ExportFormat::Text:
            // UTF-8 with a byte-order mark, so spreadsheet programs read the Chinese text.
            EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
            // The three BOM bytes are cut off before decoding, so the text comparisons start at
            // the first title.
            text = QString::fromUtf8(bytes.mid(3));
            break;
        case ExportFormat::Html:
            text = QString::fromUtf8(bytes);
            EXPECT_TRUE(text.contains(QLatin1String("charset=\"utf-8\"")));
            break;
        case ExportFormat::Rtf:
            EXPECT_TRUE(bytes.startsWith("{\\rtf1"));
            text = rtfPlainText(bytes);
            break;
        case ExportFormat::Xlsx: {
            EXPECT_TRUE(bytes.startsWith("PK"));
#ifdef SHOPDESK_HAVE_MINIZIP
            // Text cells live in the shared strings part, so that is where the Chinese text and
            // O'Neil are looked for.
            text = xmlUnescape(QString::fromUtf8(zipMember(path, "xl/sharedStrings.xml")));
            // Amounts stay numbers in the workbook.
            EXPECT_TRUE(zipMember(path, "xl/worksheets/sheet1.xml").contains("<v>1234.5</v>"));
#else
            // GTEST_SKIP ends the whole test at this point. Xlsx is the last case, so the other
            // formats have already been checked by then.
            GTEST_SKIP() << "minizip not available to read the workbook back";
#endif
            break;
        }
        }
        EXPECT_TRUE(text.contains(chinese));
        EXPECT_TRUE(text.contains(oneil));
        EXPECT_TRUE(text.contains(QStringLiteral("编号")));
        if (c.format == ExportFormat::Csv) {
            // The newline inside the second title becomes a space, rows end with CRLF, and 0.0 is
            // written as 0.
            EXPECT_TRUE(text.startsWith(QStringLiteral("编号,客户 名称,金额\r\n")));
            // The field containing a comma and quotes is wrapped in quotes, with each inner quote
            // doubled: a,b "c" becomes "a,b ""c""".
            EXPECT_TRUE(text.contains(QStringLiteral("K003,\"a,b \"\"c\"\"\",0\r\n")));
        }
        if (c.format == ExportFormat::Text) {
            EXPECT_TRUE(text.contains(QStringLiteral("K002\tO'Neil\t-20\r\n")));
        }
    }
}

TEST(GridExport, FileNameGetsTheExtensionWhenItLacksIt) {
    // registerExportTypes lists xlsx first and csv second, the same order as the filter string
    // below.
    const auto types = registerExportTypes();
    const ExportFileType& xlsx = types[0];
    const ExportFileType& csv = types[1];
    struct Case {
        QString chosen;
        const ExportFileType* type;
        QString expected;
    } cases[] = {
        {QStringLiteral("list.XLSX"), &xlsx, QStringLiteral("list.XLSX")},
        {QStringLiteral("list"), &xlsx, QStringLiteral("list.xlsx")},
        {QStringLiteral("list.txt"), &xlsx, QStringLiteral("list.txt.xlsx")},
        {QStringLiteral("list.XLS"), &xlsx, QStringLiteral("list.XLSX")},
        {QStringLiteral("list.xls"), &xlsx, QStringLiteral("list.xlsx")},
        {QStringLiteral("report"), &csv, QStringLiteral("report.csv")},
        {QStringLiteral("report.CSV"), &csv, QStringLiteral("report.CSV")},
        {QStringLiteral("/tmp/报表"), &csv, QStringLiteral("/tmp/报表.csv")},
    };
    // The extension is compared without regard to case and kept as typed. A different extension
    // gets the type's extension appended. .xls under xlsx is extended in its own case, so list.XLS
    // becomes list.XLSX.
    for (const Case& c : cases) EXPECT_EQ(exportFileName(c.chosen, *c.type), c.expected) << c.chosen.toStdString();
}

TEST(GridExport, FilterTextsListTheTypesInDialogOrder) {
    EXPECT_EQ(
        exportFilter(registerExportTypes()),
        QStringLiteral("Microsoft Excel (*.xlsx)|*.XLSX|Comma separated values (*.csv)|*.CSV|HTML file (*.htm)|*.HTM|"
                       "Rich Text Format (*.rtf)|*.RTF|Text files (*.txt)|*.TXT"));
    // The report list holds six types, with the xlsx workbook at index 4 and plain text last.
    const auto report = reportExportTypes();
    ASSERT_EQ(report.size(), 6);
    EXPECT_EQ(report[4].description, QStringLiteral("Microsoft Excel Workbook (*.xlsx)"));
    EXPECT_EQ(report[5].format, ExportFormat::Text);
}

TEST(GridExport, DialogRoadChoosesTypeByFilterAndReportsFailures) {
    ScriptedDialogService dialogs;
    QTemporaryDir dir;
    const SimpleTable table = sampleTable();

    // The third type (HTML) chosen with a name lacking the extension.
    dialogs.queueFile(dir.filePath(QStringLiteral("客户")), 3);
    const QString written = exportWithDialog(table, registerExportTypes(), QStringLiteral("客户资料"));
    EXPECT_EQ(written, dir.filePath(QStringLiteral("客户.htm")));
    EXPECT_TRUE(QFile::exists(written));
    ASSERT_EQ(dialogs.prompts(ScriptedDialogService::Kind::SaveFile).size(), 1);
    // The third argument of exportWithDialog arrives as the save dialog's proposed name.
    EXPECT_EQ(dialogs.prompts()[0].file.proposedName, QStringLiteral("客户资料"));

    // A folder that does not exist: the message, and no file anywhere.
    dialogs.clear();
    const QString bad = dir.filePath(QStringLiteral("missing/out"));
    // Index 2 picks CSV; writing fails because the folder does not exist, the user is told
    // kExportFailed, and nothing is left at the would-be .csv path.
    dialogs.queueFile(bad, 2);
    EXPECT_TRUE(exportWithDialog(table, registerExportTypes(), {}).isEmpty());
    EXPECT_EQ(dialogs.messageTexts(), QStringList{QString::fromUtf8(kExportFailed)});
    EXPECT_FALSE(QFile::exists(bad + QStringLiteral(".csv")));

    // No rows: refused before the dialog.
    dialogs.clear();
    SimpleTable empty;
    empty.columns = table.columns;
    // With columns but no rows, the export stops with the kNoDataToExport message before any save
    // dialog opens.
    EXPECT_TRUE(exportWithDialog(empty, registerExportTypes(), {}).isEmpty());
    EXPECT_EQ(dialogs.messageTexts(), QStringList{QString::fromUtf8(kNoDataToExport)});
    EXPECT_TRUE(dialogs.prompts(ScriptedDialogService::Kind::SaveFile).isEmpty());
}

TEST(GridExport, FailedWriteLeavesNoPartFileBehind) {
    QTemporaryDir dir;
    // The chosen name is taken by a folder: every writer fails and nothing is left.
    const QString clash = dir.filePath(QStringLiteral("taken"));
    // The chosen path is an existing folder, so each writer fails to open it as a file.
    ASSERT_TRUE(QDir().mkpath(clash));
    for (ExportFormat f : {ExportFormat::Xlsx, ExportFormat::Csv, ExportFormat::Rtf}) {
        QString why;
        EXPECT_FALSE(writeExport(sampleTable(), f, clash, &why));
        EXPECT_FALSE(why.isEmpty());
    }
    EXPECT_TRUE(QFileInfo(clash).isDir());
    // The folder is the directory's only entry, which shows that no writer left a partial or
    // temporary file beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("taken")});
}

TEST(SheetWriter, BillLayoutWithMergedTitleBordersAndNumbers) {
    QTemporaryDir dir;
    SheetWriter sheet;
    // Arguments are top row, left column, bottom row and right column, counting from one: (1, 1,
    // 2, 3) covers A1:C2, as the mergeCell check shows.
    sheet.mergeCentred(1, 1, 2, 3, QStringLiteral("采购入库单"), QStringLiteral("黑体"));
    sheet.setText(3, 2, QStringLiteral("供应商：O'Neil"));
    sheet.setText(4, 1, QStringLiteral("货品编号"));
    sheet.setText(5, 1, QStringLiteral("A001"));
    sheet.setNumber(5, 3, 12.5);
    // The bordered block runs from A4 to C5, so it includes the empty cell B5.
    sheet.setBorders(4, 1, 5, 3);
    sheet.autoFit(1, 3);
    sheet.select(1, 1);
    const QString path = dir.filePath(QStringLiteral("bill.xlsx"));
    QString why;
    ASSERT_TRUE(sheet.save(path, &why)) << why.toStdString();
#ifdef SHOPDESK_HAVE_MINIZIP
    const QString strings = xmlUnescape(QString::fromUtf8(zipMember(path, "xl/sharedStrings.xml")));
    EXPECT_TRUE(strings.contains(QStringLiteral("采购入库单")));
    EXPECT_TRUE(strings.contains(QStringLiteral("供应商：O'Neil")));
    const QByteArray xml = zipMember(path, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(xml.contains("<mergeCell ref=\"A1:C2\"/>"));
    // Every cell of the block, empty ones included, shares the bordered style;
    // the header text outside the block has none.
    const QString sheetXml = QString::fromUtf8(xml);
    const QRegularExpressionMatch number =
        QRegularExpression(QStringLiteral("<c r=\"C5\" s=\"(\\d+)\"><v>12.5</v></c>")).match(sheetXml);
    ASSERT_TRUE(number.hasMatch()) << xml.toStdString();
    const QString style = number.captured(1);
    EXPECT_TRUE(sheetXml.contains(QStringLiteral("<c r=\"B5\" s=\"%1\"/>").arg(style)));
    EXPECT_TRUE(sheetXml.contains(QStringLiteral("<c r=\"A4\" s=\"%1\" t=\"s\">").arg(style)));
    // B3, which lies outside the block, is written without a style attribute.
    EXPECT_TRUE(sheetXml.contains(QStringLiteral("<c r=\"B3\" t=\"s\">")));
    EXPECT_TRUE(zipMember(path, "xl/styles.xml").contains("黑体"));
#endif
    // A folder's path cannot be saved as a workbook, so save returns false.
    EXPECT_FALSE(sheet.save(dir.path(), &why));  // a folder's name: refused, nothing written
}

// A grid's workbook keeps what the figures are: dates are date cells, the
// footer's total a number (not the text "2,467.50"), and the user is told
// where the file went.
TEST(GridExport, AGridsWorkbookHasDateCellsAndANumberTotalAndSaysWhereItIs) {
    widgettest::app();
    ScriptedDialogService dialogs;
    ClientDataSet ds;
    // One column of each kind the workbook has to keep distinct: text, date, date-time, and a
    // float with a thousands display format.
    ds.addFieldDef({QStringLiteral("DJBH"), FieldType::WideString, 14});
    ds.addFieldDef({QStringLiteral("RQ"), FieldType::Date});
    ds.addFieldDef({QStringLiteral("SJ"), FieldType::DateTime});
    FieldDef je{QStringLiteral("JE"), FieldType::Float};
    je.displayFormat = QStringLiteral("#,0.00");
    ds.addFieldDef(je);
    ds.createDataSet();
    const struct {
        const char* no;
        QDate date;
        QDateTime time;
        double amount;
    } rows[] = {{"CS0001", QDate(2026, 12, 1), QDateTime(QDate(2026, 12, 1), QTime(9, 30)), 1960.0},
                {"CS0002", QDate(2026, 12, 15), QDateTime(QDate(2026, 12, 15), QTime(0, 0)), 507.5}};
    for (const auto& r : rows) {
        ds.append();
        ds.setValue(QStringLiteral("DJBH"), QString::fromLatin1(r.no));
        ds.setValue(QStringLiteral("RQ"), r.date);
        ds.setValue(QStringLiteral("SJ"), r.time);
        ds.setValue(QStringLiteral("JE"), r.amount);
        ds.post();
    }
    DataSource source(&ds);
    DataGrid grid;
    grid.setDataSource(&source);
    grid.setColumnsFromFields();
    grid.setSumFooters(QStringLiteral("JE"));
    // 1960 + 507.5 = 2467.5, which the display format #,0.00 renders with a separator and two
    // decimals.
    ASSERT_EQ(grid.footerText(grid.findColumn(QStringLiteral("JE"))), QStringLiteral("2,467.50"));

    QTemporaryDir dir;
    // Filter index 1 picks xlsx, the first registered type, so .xlsx is added to the chosen name.
    dialogs.queueFile(dir.filePath(QStringLiteral("采购")), 1);
    const QString path = grid.exportWithDialog(registerExportTypes(), QStringLiteral("采购入库单总表"));
    ASSERT_EQ(path, dir.filePath(QStringLiteral("采购.xlsx")));
    // The only message shown is exportedText(path), and that text names the file in native
    // separators.
    EXPECT_EQ(dialogs.messageTexts(), QStringList{exportedText(path)});
    EXPECT_TRUE(exportedText(path).contains(QDir::toNativeSeparators(path)));
#ifdef SHOPDESK_HAVE_MINIZIP
    const QString xml = QString::fromUtf8(zipMember(path, "xl/worksheets/sheet1.xml"));
    // 2026-12-01 is day 46357 of the spreadsheet's calendar, 9:30 is 0.395833 of it
    EXPECT_TRUE(xml.contains(QRegularExpression(QStringLiteral("<c r=\"B2\" s=\"\\d+\"><v>46357</v></c>"))))
        << xml.toStdString();
    // C2 is the date-time: 9:30 is 9.5 / 24 = 0.3958333 of a day, added to the day number.
    EXPECT_TRUE(xml.contains(QRegularExpression(QStringLiteral("<c r=\"C2\" s=\"\\d+\"><v>46357.39583"))));
    EXPECT_TRUE(xml.contains(QRegularExpression(QStringLiteral("<c r=\"B3\" s=\"\\d+\"><v>46371</v></c>"))));
    // the total row: its caption a text, its sum a number
    EXPECT_TRUE(xml.contains(QRegularExpression(QStringLiteral("<c r=\"D4\" s=\"\\d+\"><v>2467.5</v></c>"))));
    EXPECT_TRUE(xml.contains(QRegularExpression(QStringLiteral("<c r=\"A4\" s=\"\\d+\" t=\"s\">"))));
    const QString styles = QString::fromUtf8(zipMember(path, "xl/styles.xml"));
    // The date and date-time columns get their own number formats, so spreadsheet programs show
    // them as dates instead of day counts.
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"yyyy-mm-dd\"")));
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"yyyy-mm-dd hh:mm:ss\"")));
#endif
}
