/*
 * Checks the print layout file. LayoutStore writes a PrintLayout to Report/<form>_<name>.ini in
 * the GBK code page, with one section per editor control, and reads it back equal. layoutFromIni
 * gives missing keys their reading defaults, and counts beyond kMaxLayoutItems or below zero are
 * refused with the file and line before any field changes. Column entries pad the title so the
 * field name starts at byte 51, and layout names that cannot be plain file names are refused. The
 * RTF helpers keep block and character formats through a round trip and read foreign RTF, skipping
 * what they do not know.
 */
#include "printing/GbkText.h"
#include "printing/IniFile.h"
#include "printing/LayoutFile.h"
#include "printing/LayoutStore.h"
#include "printing/PrintLayout.h"
#include "printing/RtfText.h"

#include "PrintingTestApp.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>

using namespace printing;
using namespace Qt::StringLiterals;

namespace {

using printingtest::app;

// Aggregate order: RTF text, print flag, background, alignment, border.
RichPart part(const QString& rtf, bool print, QColor bg, PartAlign a, int border) {
    return {rtf, print, bg, a, border};
}

// Every element away from its default, so that a lost key shows.
PrintLayout everyElementSet() {
    PrintLayout l;
    l.gridName = u"DBGrid1"_s;
    l.pageHeader = part(u"{\\rtf1 页眉}"_s, false, QColor(1, 2, 3), PartAlign::Center, 0);
    l.title = part(u"{\\rtf1 标题}"_s, true, QColor(10, 20, 30), PartAlign::Right, 1);
    l.tableHeader = part(u"{\\rtf1 表头}"_s, false, QColor(11, 21, 31), PartAlign::Left, 2);
    l.tableFooter = part(u"{\\rtf1 表尾}"_s, true, QColor(12, 22, 32), PartAlign::Right, 3);
    l.pageFooter = part(u"{\\rtf1 页脚}"_s, false, QColor(13, 23, 33), PartAlign::Center, 1);
    // Band settings are font (family, size, colour and three flags), background, spacing as text,
    // lines and a solid flag, matching the fields the defaults test reads.
    l.columnTitles = {{u"宋体"_s, 12, QColor(200, 0, 0), true, false, true}, QColor(240, 240, 200), u"1.5"_s, 1, false};
    l.body = {{u"黑体"_s, 10, QColor(0, 90, 0), false, true, false}, QColor(250, 250, 250), u"0.8"_s, 2, true};
    l.total = {{u"Arial"_s, 11, QColor(0, 0, 90), true, true, true}, QColor(220, 220, 255), u"1.2"_s, 3, false};
    l.subtotal = {{u"楷体"_s, 9, QColor(5, 5, 5), false, false, true}, QColor(230, 255, 230), u"2.0"_s, 0, true};
    l.oddColor = QColor(255, 255, 240);
    l.evenColor = QColor(239, 251, 255);
    l.rowNumbers = true;
    l.columnsPerPage = 2;
    l.columnGap = 6;
    l.fillRows = true;
    l.printTotal = false;
    l.printSubtotal = true;
    // Each total entry pairs a column entry with its checked state.
    l.totalColumns = {{columnEntry(u"收入金额"_s, u"JEA"_s), true}, {columnEntry(u"支出金额"_s, u"JEB"_s), false}};
    l.printedColumns = {columnEntry(u"单号"_s, u"DJBH"_s), columnEntry(u"收入金额"_s, u"JEA"_s)};
    l.availableColumns = {columnEntry(u"业务类型"_s, u"LX"_s)};
    // Each width pairs field, title and width. The width list also covers the available column LX.
    l.widths = {{u"DJBH"_s, u"单号"_s, 120}, {u"JEA"_s, u"收入金额"_s, 95}, {u"LX"_s, u"业务类型"_s, 70}};
    l.pageSize = 5;
    l.pageWidth = 241;
    l.pageLength = 280;
    l.marginTop = 12;
    l.marginBottom = 18;
    l.marginLeft = 7;
    l.marginRight = 8;
    l.portrait = false;
    l.autoMargins = false;
    l.pageNumberFormat = u"第[X]页"_s;
    l.pageNumberFont = {u"宋体"_s, 10, QColor(1, 1, 1), true, false, false};
    l.pageNumberBackground = QColor(200, 200, 200);
    l.pageNumberAlign = PartAlign::Center;
    return l;
}

}  // namespace

TEST(LayoutFile, EveryElementWrittenAndReadBackEqual) {
    app();
    QTemporaryDir dir;
    // The form name and root folder decide where the file lives.
    const LayoutStore store(u"frmBbXjyhMx"_s, dir.path());
    const PrintLayout written = everyElementSet();
    ASSERT_TRUE(store.write(u"月报"_s, written));
    ASSERT_TRUE(QFile::exists(dir.filePath(u"Report/frmBbXjyhMx_月报.ini"_s)));

    // A reader starting from other settings ends with the written ones.
    PrintLayout read;
    // The reader starts with a different alignment, so a key the reader skipped would leave Right
    // in place and fail the equality.
    read.pageHeader.align = PartAlign::Right;
    ASSERT_TRUE(store.read(u"月报"_s, read));
    EXPECT_TRUE(read == written);
    // These separate checks show which part differs when the whole-layout compare fails.
    EXPECT_EQ(read.widths, written.widths);
    EXPECT_EQ(read.totalColumns, written.totalColumns);
    EXPECT_EQ(read.body, written.body);

    // The file is in the Chinese code page and names the elements as sections.
    QFile f(store.fileOf(u"月报"_s));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Item sections are numbered from 00, so 01 is the second printed column, JEA. Its text is
    // stored as GBK bytes, never UTF-8.
    EXPECT_TRUE(bytes.contains(toGbk(u"[DstList Items 01]\r\nText="_s + columnEntry(u"收入金额"_s, u"JEA"_s))));
    EXPECT_FALSE(bytes.contains(u"收入金额"_s.toUtf8()));
    // columnsPerPage 2 is stored under the edtLmsl control.
    EXPECT_TRUE(bytes.contains("[edtLmsl]\r\nValue=2\r\n"));
    EXPECT_TRUE(bytes.contains("[YmdyLeftAlign]\r\nDown=0\r\n"));
    // Width sections number from 00 too, so 01 is the JEA width.
    EXPECT_TRUE(bytes.contains("[dbgColWidth Columns 01]\r\nColumn FieldName=JEA\r\n"));
    // Colours are stored with red in the low byte: (239, 251, 255) gives 255*65536 + 251*256 + 239
    // = 16776175.
    EXPECT_TRUE(bytes.contains("[pnlEven]\r\nColor=16776175\r\n"));  // red in the low byte
}

TEST(LayoutFile, MissingKeysReadTheirReadingDefaults) {
    app();
    PrintLayout l = everyElementSet();
    l.title.align = PartAlign::Right;
    l.tableFooter.align = PartAlign::Left;
    // The file holds only a grid name, two alignment buttons and a page number format. Every other
    // key is missing.
    const IniFile ini = IniFile::parse(
        "[AGrid]\r\nName=DBGrid1\r\n[BtLeftAlign]\r\nDown=0\r\n[BwLeftAlign]\r\nDown=1\r\n[cbYmfs]\r\nText=[X]\r\n");
    layoutFromIni(ini, l);
    // Missing print boxes read as checked, as do the other flags below.
    EXPECT_TRUE(l.pageHeader.print && l.title.print && l.tableFooter.print);  // print boxes read true
    EXPECT_TRUE(l.rowNumbers && l.fillRows && l.printTotal && l.printSubtotal && l.autoMargins);
    EXPECT_TRUE(l.pageHeader.rtf.isEmpty());
    // Missing band keys give spacing "0.0", zero lines and size, a black font and a white
    // background.
    EXPECT_EQ(l.body.spacing, u"0.0"_s);
    EXPECT_EQ(l.body.lines, 0);
    EXPECT_FALSE(l.body.solid);
    EXPECT_EQ(l.body.font.size, 0);
    EXPECT_EQ(l.body.font.color, QColor(Qt::black));
    EXPECT_EQ(l.body.background, QColor(Qt::white));
    EXPECT_EQ(l.columnsPerPage, 0);
    EXPECT_EQ(l.pageSize, 0);
    EXPECT_EQ(l.marginTop, 0);
    EXPECT_FALSE(l.portrait);
    EXPECT_TRUE(l.printedColumns.isEmpty() && l.widths.isEmpty() && l.totalColumns.isEmpty());
    EXPECT_EQ(l.pageNumberFormat, u"[X]"_s);
    // Alignment: "not left" keeps the right the editor showed; left is left.
    EXPECT_EQ(l.title.align, PartAlign::Right);
    EXPECT_EQ(l.tableFooter.align, PartAlign::Left);
}

// A damaged or hand-made file whose counts no layout holds is refused with
// its line before anything is read by them: three million items, the
// largest integer, a negative count; a layout at the bound still reads.
TEST(LayoutFile, CountsBeyondWhatALayoutHoldsAreRefusedWithTheirLine) {
    app();
    QTemporaryDir dir;
    const LayoutStore store(u"frmBbXjyhMx"_s, dir.path());
    ASSERT_TRUE(store.write(u"月报"_s, everyElementSet()));
    const QString file = store.fileOf(u"月报"_s);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    f.close();
    const int dstLine = int(good.left(good.indexOf("[DstList]")).count('\n')) + 2;
    const struct {
        QByteArray from, to;
        // -1 is refused without a line number being checked.
        int line;  // 0: read
    } cases[] = {
        {"[DstList]\r\nItems Count=2", "[DstList]\r\nItems Count=3000000", dstLine},
        {"[DstList]\r\nItems Count=2", "[DstList]\r\nItems Count=2147483647", dstLine},
        {"Columns Count=3", "Columns Count=-5", -1},
        {"[DstList]\r\nItems Count=2", "[DstList]\r\nItems Count=" + QByteArray::number(kMaxLayoutItems), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to.toStdString());
        QByteArray bytes = good;
        ASSERT_TRUE(bytes.contains(c.from));
        bytes.replace(c.from, c.to);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        PrintLayout read;
        // A refused read must leave the layout untouched, which this marker shows.
        read.gridName = u"before"_s;
        QString problem;
        const bool ok = store.read(u"月报"_s, read, &problem);
        EXPECT_EQ(ok, c.line == 0) << problem.toStdString();
        if (c.line == 0) {
            EXPECT_EQ(read.printedColumns.size(), kMaxLayoutItems);
            continue;
        }
        EXPECT_EQ(read.gridName, u"before"_s);  // nothing read
        // The message names the file with native separators.
        EXPECT_TRUE(problem.contains(QDir::toNativeSeparators(file))) << problem.toStdString();
        if (c.line > 0) {
            EXPECT_TRUE(problem.contains(u"第%1行"_s.arg(c.line))) << problem.toStdString();
        }
    }
}

TEST(LayoutFile, ColumnEntriesKeepTheFieldNameAtByte51) {
    const struct {
        QString title;
        QString field;
        QString readTitle;
    } cases[] = {
        {u"收入金额"_s, u"JEA"_s, u"收入金额"_s},
        {u"Amount"_s, u"JE"_s, u"Amount"_s},
        // 26 Chinese characters are 52 bytes: the title is cut to 24 (48 bytes) and padded.
        {QString(26, QChar(0x6570)), u"SL"_s, QString(25, QChar(0x6570))},
    };
    for (const auto& c : cases) {
        const QString entry = columnEntry(c.title, c.field);
        // Bytes from index 50 on, the 51st byte onward, hold the field name alone, whatever the
        // title's length.
        EXPECT_EQ(toGbk(entry).mid(50), c.field.toLatin1()) << c.title.toStdString();
        EXPECT_EQ(entryFieldName(entry), c.field);
        EXPECT_EQ(entryTitle(entry), c.readTitle);
    }
}

TEST(LayoutStore, NamesThatAreNoFileNameAreRefused) {
    // Refused: path separators, a drive colon, wildcards, quotes, angle brackets, a pipe, a
    // leading dot, a tab, and 65 characters.
    for (const QString& bad : {u"a/b"_s, u"a\\b"_s, u"c:"_s, u"*"_s, u"?"_s, u"\"q\""_s, u"<x>"_s, u"a|b"_s,
                               u".hidden"_s, u"..\\..\\x"_s, u"tab\there"_s, QString(65, QLatin1Char('x'))})
        EXPECT_FALSE(LayoutStore::nameProblem(bad).isEmpty()) << bad.toStdString();
    // Accepted: spaces, an inner dot, and 64 characters even when each is two GBK bytes.
    for (const QString& good : {u"月报"_s, u"现金 银行"_s, u"a.b"_s, QString(64, QChar(0x6570))})
        EXPECT_TRUE(LayoutStore::nameProblem(good).isEmpty()) << good.toStdString();

    QTemporaryDir dir;
    const LayoutStore store(u"frmBbSzMx"_s, dir.path());
    // A bad name is refused before writing, so nothing lands outside Report and the store lists no
    // names.
    EXPECT_FALSE(store.write(u"../escape"_s, PrintLayout{}));
    EXPECT_FALSE(QFile::exists(dir.filePath(u"escape.ini"_s)));
    EXPECT_TRUE(store.names().isEmpty());
}

TEST(RtfText, FormatsSurviveTheRoundTrip) {
    app();
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    c.setBlockFormat(centred);
    QTextCharFormat big;
    big.setFontFamilies(QStringList{u"黑体"_s});
    big.setFontPointSize(18);
    big.setFontWeight(QFont::Bold);
    big.setForeground(QColor(200, 10, 20));
    // Braces and a backslash are RTF control characters, so the writer must escape them for the
    // text to survive.
    c.insertText(u"现金{银行}\\明细"_s, big);
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    c.insertBlock(right);
    QTextCharFormat small;
    small.setFontFamilies(QStringList{u"Arial"_s});
    small.setFontPointSize(9.5);
    small.setFontItalic(true);
    small.setFontUnderline(true);
    c.insertText(u"Page 1"_s, small);

    const QString rtf = toRtf(doc);
    // The written RTF is one line of ASCII only, with every non-ASCII character written as an
    // escape.
    EXPECT_FALSE(rtf.contains(QLatin1Char('\n')));
    for (const QChar ch : rtf) ASSERT_LT(ch.unicode(), 0x80);
    QTextDocument back;
    fromRtf(rtf, back);
    ASSERT_EQ(back.blockCount(), 2);
    const QTextBlock first = back.firstBlock();
    EXPECT_EQ(first.text(), u"现金{银行}\\明细"_s);
    EXPECT_EQ(first.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    const QTextCharFormat f1 = first.begin().fragment().charFormat();
    EXPECT_EQ(f1.fontFamilies().toStringList().value(0), u"黑体"_s);
    EXPECT_EQ(f1.fontPointSize(), 18);
    // The reader may return a heavier weight than Bold, so only "at least bold" is required.
    EXPECT_TRUE(f1.fontWeight() >= QFont::Bold);
    EXPECT_EQ(f1.foreground().color(), QColor(200, 10, 20));
    const QTextBlock second = first.next();
    EXPECT_EQ(second.text(), u"Page 1"_s);
    EXPECT_EQ(second.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    const QTextCharFormat f2 = second.begin().fragment().charFormat();
    EXPECT_EQ(f2.fontFamilies().toStringList().value(0), u"Arial"_s);
    EXPECT_EQ(f2.fontPointSize(), 9.5);
    EXPECT_TRUE(f2.fontItalic() && f2.fontUnderline());
    EXPECT_FALSE(f2.fontWeight() >= QFont::Bold);
}

TEST(RtfText, ForeignRtfReadsItsTextAndSkipsWhatIsUnknown) {
    app();
    // Code-page bytes, an unknown destination, an unknown word, a picture.
    const QString rtf =
        u"{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
        "{\\*\\generator Writer 1.0;}{\\stylesheet{\\s0 Normal;}}\\viewkind4\\uc1\\pard\\qc\\f0\\fs24 "
        "\\'b2\\'d9\\'d7\\'f7\\'d4\\'b1{\\pict\\pngblip 89504e47}\\par\\pard\\fs20\\b0 \\u21512?\\u35745?\\par}"_s;
    QTextDocument doc;
    fromRtf(rtf, doc);
    // The last \par opens a third, empty block.
    ASSERT_EQ(doc.blockCount(), 3);
    EXPECT_EQ(doc.firstBlock().text(), u"操作员"_s);
    // The font is taken from the font table entry that \f0 selects.
    EXPECT_EQ(doc.firstBlock().begin().fragment().charFormat().fontFamilies().toStringList().value(0), u"宋体"_s);
    EXPECT_EQ(doc.firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(doc.firstBlock().next().text(), u"合计"_s);
    // Text that is not RTF is taken as it stands.
    fromRtf(u"plain text"_s, doc);
    EXPECT_EQ(doc.toPlainText(), u"plain text"_s);
}
