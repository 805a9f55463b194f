// Reading worksheets (.xls, .xlsx, .csv in UTF-8 and GBK) and turning them
// into the statements of one import.

#include "ImportFixture.h"

#include "import/CsvReader.h"
#include "import/SheetImport.h"
#include "import/SheetReader.h"

#include <QFile>
#include <QTemporaryDir>

using namespace sheetimport;
using namespace Qt::Literals::StringLiterals;

namespace {

// A worksheet format: name is the file name the writer uses, whose extension picks the reader, and
// the test name after dots are replaced.
struct FileCase {
    const char* name;
    std::function<void(const QString&)> write;  // null: the checked-in workbook
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class SheetReaderTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(SheetReaderTest, ReadsTheGoodsRowsAsTheWorksheetShowsThem) {
    QTemporaryDir dir;
    QString file = importtest::xlsFixture();
    if (GetParam().write) {
        // Rows and columns of the table read below are counted from 1.
        file = dir.filePath(QString::fromLatin1(GetParam().name));
        GetParam().write(file);
    }
    const SheetTable sheet = SheetReader::read(file);
    EXPECT_EQ(sheet.rowCount(), 5);
    EXPECT_EQ(sheet.cell(1, 1), u"货品编号"_s);
    // The title row has a gap in column 3, which reads as an empty string.
    EXPECT_EQ(sheet.cell(1, 3), QString());
    EXPECT_EQ(sheet.cell(2, 2), u"可口可乐"_s);
    EXPECT_EQ(sheet.cell(2, 4), u"O'Neil 330ml"_s);
    EXPECT_EQ(sheet.cell(2, 5), u"2.5"_s);
    // A whole number is given without a fractional part.
    EXPECT_EQ(sheet.cell(2, 6), u"3"_s);
    EXPECT_EQ(sheet.cell(2, 7), u"6901234567890"_s);  // a bar code stored as a number keeps its digits
    EXPECT_EQ(sheet.cell(3, 2), u"雪碧\"柠檬\""_s);
    EXPECT_EQ(sheet.cell(3, 6), u"4.5"_s);
    EXPECT_EQ(sheet.cell(4, 1), QString());
    // Titles keep their own columns across the gap in row 1.
    const QList<QPair<QString, int>> expected{{u"货品编号"_s, 1}, {u"名称"_s, 2},     {u"规格"_s, 4},
                                              {u"采购价格"_s, 5}, {u"零售价格"_s, 6}, {u"条形码"_s, 7}};
    // titles skips the empty column 3 and gives each title its own 1-based column.
    EXPECT_EQ(SheetImport::titles(sheet), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SheetReaderTest,
    ::testing::Values(
        FileCase{"xls", nullptr},
        FileCase{"goods.xlsx", [](const QString& f) { importtest::writeXlsx(f, importtest::goodsRows()); }},
        FileCase{"utf8.csv",
                 [](const QString& f) { importtest::writeCsv(f, importtest::goodsRows(), importtest::Charset::Utf8); }},
        FileCase{
            "bom.csv",
            [](const QString& f) { importtest::writeCsv(f, importtest::goodsRows(), importtest::Charset::Utf8Bom); }},
        FileCase{"gbk.csv",
                 [](const QString& f) { importtest::writeCsv(f, importtest::goodsRows(), importtest::Charset::Gbk); }}),
    [](const auto& info) {
        QString n = QString::fromLatin1(info.param.name);
        // Test names may hold only letters, digits and underscores, so dots become underscores.
        return n.replace(u'.', u'_').toStdString();
    });

TEST(CsvReaderTest, QuotedFieldsKeepCommasQuotesAndLineBreaks) {
    // CRLF and LF both end a row; a quoted field keeps a comma, a doubled quote as one quote, and
    // a line break; the trailing blank line adds no row, giving two rows.
    const SheetTable t = CsvReader::parse(u"a,\"b,c\",\"d\"\"e\"\r\n\"x\ny\",,z\n\n"_s);
    EXPECT_EQ(t.rowCount(), 2);
    EXPECT_EQ(t.cell(1, 2), u"b,c"_s);
    EXPECT_EQ(t.cell(1, 3), u"d\"e"_s);
    EXPECT_EQ(t.cell(2, 1), u"x\ny"_s);
    EXPECT_EQ(t.cell(2, 2), QString());
    EXPECT_EQ(t.cell(2, 3), u"z"_s);
}

TEST(SheetReaderFailures, DamagedOrForeignFilesAreRefusedWithAReason) {
    QTemporaryDir dir;
    // Damaged files with the two workbook extensions, a file of another kind, and a file that does
    // not exist.
    const QList<QPair<QString, QByteArray>> files{
        {u"broken.xlsx"_s, QByteArrayLiteral("PK\x03\x04 not a zip at all")},
        {u"broken.xls"_s, QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 truncated")},
        {u"notes.doc"_s, QByteArray("plain words")},
        {u"missing.xlsx"_s, QByteArray()},
    };
    for (const auto& [name, bytes] : files) {
        const QString path = dir.filePath(name);
        // Empty bytes mean no file is written, so missing.xlsx is absent when read.
        if (!bytes.isEmpty()) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        try {
            SheetReader::read(path);
            // Reached only when read returns instead of throwing; each refusal must name the file.
            ADD_FAILURE() << name.toStdString() << " was read";
        } catch (const SheetReadError& e) {
            EXPECT_TRUE(e.message().contains(name)) << e.message().toStdString();
        }
    }
}

// ---------------------------------------------------------------- the plan

TAryTransInfo goodsMap() {
    // Four columns with their data-type codes as the import uses them; Title is set to the caption
    // so that pair binds each column to the worksheet title of the same text, columns 1 to 4.
    TAryTransInfo map;
    const QList<QStringList> columns{{u"BH"_s, u"S"_s, u"货品编号"_s},
                                     {u"PM"_s, u"S"_s, u"货品名称"_s},
                                     {u"HPLBID"_s, u"F"_s, u"类别代码"_s},
                                     {u"JJ"_s, u"f"_s, u"采购价格"_s}};
    for (int i = 0; i < columns.size(); ++i) {
        TTransInfor info;
        info.Code = columns[i][0];
        info.DataType = columns[i][1];
        info.Name = columns[i][2];
        info.Title = info.Name;
        map << info;
    }
    SheetImport::pair(map, {{u"货品编号"_s, 1}, {u"货品名称"_s, 2}, {u"类别代码"_s, 3}, {u"采购价格"_s, 4}});
    return map;
}

// The 40 given for PM matches the limit a 41-character name trips in the refusal test below.
ImportTarget goodsTarget() {
    ImportTarget t;
    t.table = u"hp"_s;
    t.withId = true;
    t.rules.insert(u"PM"_s, ColumnRule{false, false, 40});
    t.rules.insert(u"HPLBID"_s, ColumnRule{true, true, 0});
    t.rules.insert(u"JJ"_s, ColumnRule{true, false, 0});
    return t;
}

// Titles fill worksheet row 1 and the data rows follow from row 2.
SheetTable sheetWith(const QList<QStringList>& dataRows) {
    SheetTable sheet;
    sheet.rows << QStringList{u"货品编号"_s, u"货品名称"_s, u"类别代码"_s, u"采购价格"_s};
    sheet.rows << dataRows;
    return sheet;
}

TEST(SheetImportPlan, ReplacesTheTableWithRowsNumberedFromOne) {
    const ImportPlan plan = SheetImport::plan(
        goodsMap(), sheetWith({{u"A1"_s, u"O'Neil"_s, u"2"_s, u"2.50"_s}, {u"A2"_s, u"乙"_s, QString(), u" 1e3 "_s}}),
        goodsTarget());
    ASSERT_TRUE(plan.sound()) << plan.refusal.toStdString();
    const QStringList sql{plan.statements[0].text(), plan.statements[1].text(), plan.statements[2].text()};
    // "2.50" becomes 2.5, an empty HPLBID becomes Null, and " 1e3 " is trimmed and read as 1000;
    // the quote in O'Neil is doubled in the shown text.
    EXPECT_EQ(sql, (QStringList{u"Delete  from hp"_s,
                                u" Insert Into hp(id,BH,PM,HPLBID,JJ)  Values(1,'A1','O''Neil',2,2.5)"_s,
                                u" Insert Into hp(id,BH,PM,HPLBID,JJ)  Values(2,'A2','乙',Null,1000)"_s}));
    // The second data row is worksheet row 3.
    EXPECT_EQ(plan.statements[2].sheetRow, 3);
    // the rows share one statement text; their values travel apart from it
    EXPECT_EQ(plan.statements[1].sql, u" Insert Into hp(id,BH,PM,HPLBID,JJ)  Values(?,?,?,?,?)"_s);
    EXPECT_EQ(plan.statements[2].sql, plan.statements[1].sql);
    EXPECT_EQ(plan.statements[1].values, (QJsonArray{1, u"A1"_s, u"O'Neil"_s, 2, 2.5}));
    EXPECT_EQ(plan.statements[2].values, (QJsonArray{2, u"A2"_s, u"乙"_s, QJsonValue::Null, 1000}));
}

TEST(SheetImportPlan, ACellThatDoesNotFitItsColumnStopsThePlanNamingRowAndColumn) {
    struct Case {
        QStringList badRow;
        int column;
        QString why;
    };
    // Column 4 must be a number, so "1,5" and text with a statement are refused; column 3 must be
    // whole, so 1.5 is refused; column 2 takes at most 40 characters.
    const QList<Case> cases{
        {{u"A7"_s, u"名"_s, u"1"_s, u"abc"_s}, 4, u"“abc”不是数字"_s},
        {{u"A7"_s, u"名"_s, u"1"_s, u"1,5"_s}, 4, u"不是数字"_s},
        {{u"A7"_s, u"名"_s, u"1"_s, u"1;delete from hp"_s}, 4, u"不是数字"_s},
        {{u"A7"_s, u"名"_s, u"1.5"_s, u"1"_s}, 3, u"应为整数"_s},
        {{u"A7"_s, QString(41, u'长'), u"1"_s, u"1"_s}, 2, u"超过 40 个字"_s},
    };
    for (const Case& c : cases) {
        QList<QStringList> rows;
        // Worksheet rows 2 to 6 are valid, so the bad row always lands on row 7.
        for (int i = 2; i < 7; ++i) rows << QStringList{u"A%1"_s.arg(i), u"名"_s, u"1"_s, u"1"_s};
        rows << c.badRow;  // worksheet row 7
        const ImportPlan plan = SheetImport::plan(goodsMap(), sheetWith(rows), goodsTarget());
        EXPECT_EQ(plan.refusedRow, 7) << c.why.toStdString();
        EXPECT_EQ(plan.refusedColumn, c.column) << c.why.toStdString();
        // The column is shown as a letter, 4 giving D.
        EXPECT_TRUE(plan.refusal.startsWith(u"第 7 行第 %1 列"_s.arg(columnLetters(c.column))))
            << plan.refusal.toStdString();
        EXPECT_TRUE(plan.refusal.contains(c.why)) << plan.refusal.toStdString();
    }
}

TEST(SheetImportPlan, KeepingRowsUpdatesStoredKeysAndAddsOthersAboveEveryUsedId) {
    ImportTarget target = goodsTarget();
    target.keepRows = true;
    // A1 is stored as ID 7, so its row becomes an update; the other codes are added with IDs
    // counted from 20, giving 20 and 21.
    target.storedIds.insert(u"A1"_s, 7);
    target.nextId = 20;
    const ImportPlan plan = SheetImport::plan(goodsMap(),
                                              sheetWith({{u"A1"_s, u"新名"_s, u"1"_s, u"2"_s},
                                                         {u"B2"_s, u"乙"_s, u"1"_s, u"3"_s},
                                                         {u"C3"_s, u"丙"_s, u"1"_s, u"4"_s}}),
                                              target);
    ASSERT_TRUE(plan.sound());
    ASSERT_EQ(plan.statements.size(), 3);
    EXPECT_EQ(plan.statements[0].text(), u" Update hp set PM='新名', HPLBID=1, JJ=2 where ID = 7"_s);
    EXPECT_EQ(plan.statements[0].sql, u" Update hp set PM=?, HPLBID=?, JJ=? where ID = ?"_s);
    // The update must change exactly one row.
    EXPECT_EQ(plan.statements[0].expectRows, 1);
    EXPECT_EQ(plan.statements[1].text(), u" Insert Into hp(id,BH,PM,HPLBID,JJ)  Values(20,'B2','乙',1,3)"_s);
    EXPECT_EQ(plan.statements[2].text(), u" Insert Into hp(id,BH,PM,HPLBID,JJ)  Values(21,'C3','丙',1,4)"_s);
    EXPECT_EQ(plan.added, 2);
    EXPECT_EQ(plan.updated, 1);

    // one code on two rows of the sheet is refused, naming both rows
    const ImportPlan twice = SheetImport::plan(goodsMap(),
                                               sheetWith({{u"A1"_s, u"新名"_s, u"1"_s, u"2"_s},
                                                          {u"B2"_s, u"乙"_s, u"1"_s, u"3"_s},
                                                          {u"B2"_s, u"乙二"_s, u"1"_s, u"4"_s}}),
                                               target);
    EXPECT_FALSE(twice.sound());
    // B2 repeats on worksheet rows 3 and 4; the refusal names the later row first.
    EXPECT_EQ(twice.refusedRow, 4);
    EXPECT_TRUE(twice.refusal.startsWith(u"第 4 行与第 3 行"_s)) << twice.refusal.toStdString();
}

}  // namespace
