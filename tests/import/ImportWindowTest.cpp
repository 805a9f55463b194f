// The goods import as a user runs it: "导入货品资料" in the main menu, the
// file, the pairing by keyboard, the import in one server transaction.

#include "ImportFixture.h"
#include "TestSignIn.h"

#include "commands/MenuCommands.h"
#include "import/ImportTemplate.h"
#include "import/SheetReader.h"
#include "import/SpreadsheetImport.h"
#include "import/TFrmTranExcel.h"
#include "widgets/ModalWindowHook.h"

#include <QComboBox>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using Kind = platform::ScriptedDialogService::Kind;

namespace {

// The message the import shows once every row is stored; tests compare the last message to it to
// tell a finished import from a refused one.
const QString kSuccess = u"数据导入成功，请关闭软件，重新登陆系统！"_s;

// The pairing grid's third column, row by row.
QStringList pairings(TFrmTranExcel& w) {
    // Reads the third column of every grid row; each row must have an item there, because item()
    // is dereferenced without a check.
    QStringList out;
    for (int r = 0; r < w.StringGrid1->rowCount(); ++r) out << w.StringGrid1->item(r, 2)->text();
    return out;
}

// Finds the grid row whose second column holds the caption by a linear search, giving -1 when no
// row matches, which the ASSERT_GE in pairByKeyboard turns into a failure.
int rowOf(TFrmTranExcel& w, const QString& caption) {
    for (int r = 0; r < w.StringGrid1->rowCount(); ++r)
        if (w.StringGrid1->item(r, 1)->text() == caption) return r;
    return -1;
}

// Pairs a column-map row with a worksheet title by keyboard, as a cashier would.
void pairByKeyboard(TFrmTranExcel& w, const QString& caption, const QString& title) {
    const int row = rowOf(w, caption);
    ASSERT_GE(row, 0);
    // Focus and the current cell are set first so that Return acts on the pairing column of that
    // row and opens the CombTrans editor there.
    w.StringGrid1->setFocus();
    w.StringGrid1->setCurrentCell(row, 2);
    QTest::keyClick(w.StringGrid1, Qt::Key_Return);
    ASSERT_TRUE(w.CombTrans->isVisible());
    // Steps down one entry at a time until the title is shown or the last entry is reached; if the
    // title is not offered, the loop stops on the last entry and the check on the cell text below
    // fails.
    while (w.CombTrans->currentText() != title && w.CombTrans->currentIndex() + 1 < w.CombTrans->count())
        QTest::keyClick(w.CombTrans, Qt::Key_Down);
    // Return confirms the choice, which hides the editor and writes the title into the cell.
    QTest::keyClick(w.CombTrans, Qt::Key_Return);
    EXPECT_FALSE(w.CombTrans->isVisible());
    EXPECT_EQ(w.StringGrid1->item(row, 2)->text(), title);
    // After a pairing the cursor moves to the next row, clamped at the last one: with 5 rows,
    // pairing row 2 leaves it on row 3, and pairing row 4 leaves it on row 4.
    EXPECT_EQ(w.StringGrid1->currentRow(), std::min(row + 1, w.StringGrid1->rowCount() - 1));
}

}  // namespace

// Drives the whole import as the menu runs it, with the dialog answers and the chosen file
// scripted through the fixture's dialogs service, and reads the results back from the HP table,
// the message texts and the statement log.
class ImportWindowTest : public ImportFixture {
protected:
    // Runs the menu item; in the window: the file, `pair`, then the import.
    void importFrom(const QString& file, const std::function<void(TFrmTranExcel&)>& pair) {
        dialogs->queueAnswer(platform::Yes);  // the question before the window
        // The hook calls the lambda when a window of class TFrmTranExcel comes up, so the window
        // is driven from inside while runMenuCommand is still waiting on it.
        platform::ModalWindowHook hook;
        hook.on(u"TFrmTranExcel"_s, [&](QWidget* widget) {
            auto& w = *static_cast<TFrmTranExcel*>(widget);
            // The file is queued before Alt+1 so that the open-file prompt the shortcut raises is
            // answered with it; the ASSERT_EQ then proves the workbook was taken.
            dialogs->queueFile(file);
            QTest::keyClick(&w, Qt::Key_1, Qt::AltModifier);
            ASSERT_EQ(w.workbook(), file);
            if (pair) pair(w);
            // Alt+2 starts the import; the window may still be open afterwards, so it is closed to
            // let runMenuCommand return.
            QTest::keyClick(&w, Qt::Key_2, Qt::AltModifier);
            if (w.isVisible()) w.close();
        });
        ASSERT_TRUE(commands::runMenuCommand(u"mnuDataIn_HP"_s, nullptr));
        // Exactly one import window must have been shown per call.
        EXPECT_EQ(hook.fired(), 1);
    }
    // The import writes its statements to InsertSQL.txt in the directory of the imported file, one
    // per CRLF-ended line; an empty list means the log could not be opened.
    QStringList statementLog(const QString& besideFile) {
        QFile log(QFileInfo(besideFile).absoluteDir().filePath(u"InsertSQL.txt"_s));
        if (!log.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(log.readAll()).split(u"\r\n"_s, Qt::SkipEmptyParts);
    }
    // Renders all HP rows, ordered by ID, as one string with fields joined by ':' and rows by '|',
    // with a missing GG, JJ, JQJ or BARCODE shown as empty; comparing it before and after proves a
    // refused import left the table as it was.
    QString goods() {
        return scalar(
            u"select group_concat(ID || ':' || BH || ':' || PM || ':' || ifnull(GG,'') || ':' || "
            "ifnull(JJ,'') || ':' || ifnull(JQJ,'') || ':' || ifnull(BARCODE,''), '|') "
            "from (select * from HP order by ID)"_s);
    }
};

// One worksheet format: name becomes the test name through PrintTo and the name generator, and
// file writes the goods rows into the given directory and returns the path.
struct ImportCase {
    const char* name;
    std::function<QString(const QString& dir)> file;
};

void PrintTo(const ImportCase& c, std::ostream* os) { *os << c.name; }

class ImportFormatsTest : public ImportWindowTest, public ::testing::WithParamInterface<ImportCase> {};

TEST_P(ImportFormatsTest, ReplacesTheGoodsWithTheRowsUpToTheFirstEmptyCode) {
    // The table must start with rows, so that the expected result can only come from the old rows
    // being deleted.
    ASSERT_NE(scalar(u"select count(*) from HP"_s), u"0"_s);  // the demo goods go
    const QString file = GetParam().file(dir->path());
    importFrom(file, [](TFrmTranExcel& w) {
        // Titles equal to captions pair themselves; "名称" is paired by hand.
        EXPECT_EQ(w.StringGrid1->item(rowOf(w, u"规格"_s), 2)->text(), u"规格"_s);
        // The worksheet titles this column "名称", which differs from its caption, so this one
        // pairing is made by hand.
        pairByKeyboard(w, u"货品名称"_s, u"名称"_s);
    });
    // Only two goods arrive: the worksheet's fourth row has an empty code and the import stops
    // there; IDs restart at 1, and the second item has no bar code, so its last field is empty.
    EXPECT_EQ(goods(), u"1:A001:可口可乐:O'Neil 330ml:2.5:3.0:6901234567890|2:A002:雪碧\"柠檬\":500 ml:3.0:4.5:"_s);
    EXPECT_EQ(dialogs->messageTexts().last(), kSuccess);
    const QStringList log = statementLog(file);
    // One delete and one insert per imported row.
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log[0], u"Delete  from hp"_s);
    // The single quote of the value appears doubled in the logged statement text.
    EXPECT_TRUE(log[1].startsWith(
        u" Insert Into hp(id,BH,PM,GG,BARCODE,JJ,JQJ)  Values(1,'A001','可口可乐','O''Neil 330ml',"_s))
        << log[1].toStdString();
}

// Each format carries the same goods rows; the checked-in workbook is copied into the temporary
// directory so that the statement log is written beside it there, where statementLog looks.
INSTANTIATE_TEST_SUITE_P(Files, ImportFormatsTest,
                         ::testing::Values(ImportCase{"xls",
                                                      [](const QString& dir) {
                                                          const QString copy = dir + u"/goods.xls"_s;
                                                          QFile::copy(importtest::xlsFixture(), copy);
                                                          return copy;
                                                      }},
                                           ImportCase{"xlsx",
                                                      [](const QString& dir) {
                                                          importtest::writeXlsx(dir + u"/goods.xlsx"_s,
                                                                                importtest::goodsRows());
                                                          return dir + u"/goods.xlsx"_s;
                                                      }},
                                           ImportCase{"csv_gbk",
                                                      [](const QString& dir) {
                                                          importtest::writeCsv(dir + u"/goods.csv"_s,
                                                                               importtest::goodsRows(),
                                                                               importtest::Charset::Gbk);
                                                          return dir + u"/goods.csv"_s;
                                                      }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImportWindowTest, ABadNumberInRowSevenLeavesTheTableAsItWasAndNamesTheCell) {
    const QString before = goods();
    QList<QVariantList> rows{{u"货品编号"_s, u"货品名称"_s, u"采购价格"_s}};
    // The title row is worksheet row 1, so i counts worksheet rows 2 to 8, and i == 7 puts
    // non-numeric text in row 7 of the third column, C.
    for (int i = 2; i <= 8; ++i)
        rows << QVariantList{u"N%1"_s.arg(i), u"货品%1"_s.arg(i), i == 7 ? QVariant(u"两元"_s) : QVariant(2.0)};
    const QString file = path(u"bad.xlsx"_s);
    importtest::writeXlsx(file, rows);
    // No pair function: every worksheet title equals its caption, so the window pairs the columns
    // itself.
    importFrom(file, {});
    EXPECT_EQ(goods(), before);
    const QString message = dialogs->messageTexts().last();
    EXPECT_TRUE(message.contains(u"第 7 行第 C 列（采购价格）的值“两元”不是数字"_s)) << message.toStdString();
    EXPECT_TRUE(message.contains(u"原有资料没有改变"_s));
}

// A sheet with nothing to import (a blank first data row) or with one code
// on two rows changes nothing and says why; an import is in the operation log.
TEST_F(ImportWindowTest, NothingToImportOrACodeTwiceLeavesTheGoodsAndAnImportIsLogged) {
    // Each case must leave the goods unchanged and show its own reason instead of the success
    // message.
    const QString before = goods();
    const QVariantList titles{u"货品编号"_s, u"货品名称"_s};
    struct Case {
        const char* name;
        QList<QVariantList> rows;
        QString says;
    } cases[] = {
        {"blank", {titles, {u""_s, u""_s}, {u"N3"_s, u"货品3"_s}}, u"没有可导入的数据：第 2 行的货品编号为空"_s},
        {"twice",
         {titles, {u"N1"_s, u"甲"_s}, {u"N2"_s, u"乙"_s}, {u"N1"_s, u"丙"_s}},
         u"第 4 行与第 2 行的货品编号相同（N1）"_s},
        {"barcode",
         {{u"货品编号"_s, u"货品名称"_s, u"条形码"_s},
          {u"N1"_s, u"甲"_s, u"690"_s},
          {u"N2"_s, u"乙"_s, u""_s},
          {u"N3"_s, u"丙"_s, u""_s},
          {u"N4"_s, u"丁"_s, u"690"_s}},
         u"第 5 行与第 2 行的条形码相同（690）"_s},
    };
    for (const Case& c : cases) {
        const QString file = path(QLatin1String(c.name) + u".xlsx"_s);
        importtest::writeXlsx(file, c.rows);
        importFrom(file, {});
        EXPECT_EQ(goods(), before) << c.name;
        const QString message = dialogs->messageTexts().last();
        EXPECT_TRUE(message.contains(c.says)) << c.name << ": " << message.toStdString();
        EXPECT_NE(message, kSuccess) << c.name;
    }
    // The refused imports wrote no import entry to AppLog.
    EXPECT_EQ(scalar(u"select count(*) from AppLog where CZ like '导入%'"_s), u"0"_s);

    // A sound import afterwards succeeds and is logged with its table and row count, here 2 rows.
    const QString file = path(u"sound.xlsx"_s);
    importtest::writeXlsx(file, {titles, {u"N1"_s, u"甲"_s}, {u"N2"_s, u"乙"_s}});
    importFrom(file, {});
    EXPECT_EQ(dialogs->messageTexts().last(), kSuccess);
    EXPECT_EQ(scalar(u"select CZ from AppLog where CZ like '导入%'"_s), u"导入hp 2行"_s);
}

TEST_F(ImportWindowTest, ARowTheServerRefusesUndoesTheWholeImportAndIsNamed) {
    // Captured to prove that the delete and the first insert, already run when the trigger fires,
    // were rolled back.
    const QString before = goods();
    // The engine refuses the second goods row after the table was emptied and the first row written.
    runAsServer(
        u"CREATE TRIGGER refuse_a002 BEFORE INSERT ON HP WHEN NEW.BH = 'A002' "
        "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"_s);
    const QString file = path(u"goods.xls"_s);
    ASSERT_TRUE(QFile::copy(importtest::xlsFixture(), file));
    importFrom(file, {});
    EXPECT_EQ(goods(), before);
    const QString message = dialogs->messageTexts().last();
    // Worksheet row 3 holds A002, the second goods row, which the trigger refuses.
    EXPECT_TRUE(message.startsWith(u"导入数据出错：第 3 行不能写入数据库"_s)) << message.toStdString();
    EXPECT_TRUE(message.contains(u"原有资料没有改变"_s));
    const QStringList log = statementLog(file);  // every statement tried, the refused one last
    // Delete, the A001 insert, and the refused A002 insert.
    ASSERT_EQ(log.size(), 3);
    EXPECT_TRUE(log.last().contains(u"'A002'"_s));
}

TEST_F(ImportWindowTest, ReferencedGoodsAreUpdatedByCodeAndNewOnesAddedAboveEveryUsedId) {
    // The first goods item's code, its row count and the highest ID are taken before the import to
    // check updating by code and numbering above every ID in use.
    const QString firstCode = scalar(u"select BH from HP where ID = 1"_s);
    const QString count = scalar(u"select count(*) from HP"_s);
    const int maxId = scalar(u"select max(ID) from HP"_s).toInt();
    // A posted line of goods 1, and a ledger row of goods that were deleted meanwhile.
    runAsServer(
        u"insert into Inv_ItemList(RQ, BillType, Flag, DJBH, HPID, HH, SL, DJ, JE, CKID) values "
        "('2026-01-05', 'CG', 1, 'CG2026010001', 1, 1, 5, 2, 10, 1), "
        "('2026-01-05', 'CG', 1, 'CG2026010001', %1, 2, 1, 1, 1, 1)"_s.arg(maxId + 5));
    const QString file = path(u"update.xlsx"_s);
    importtest::writeXlsx(file, {{u"货品编号"_s, u"货品名称"_s, u"零售价格"_s},
                                 {firstCode, u"改名的货品"_s, 9.5},
                                 {u"NEW-1"_s, u"新货品"_s, 1.0}});
    importFrom(file, {});
    // The first message prompt shown is the question about keeping the stored rows.
    EXPECT_EQ(dialogs->prompts(Kind::Message).first().message.text, keepRowsQuestion());
    EXPECT_EQ(dialogs->messageTexts().last(), kSuccess);
    // The stored item with the same code was updated in place, so only NEW-1 adds a row.
    EXPECT_EQ(scalar(u"select count(*) from HP"_s).toInt(), count.toInt() + 1);
    EXPECT_EQ(scalar(u"select BH || ':' || PM || ':' || JQJ from HP where ID = 1"_s), firstCode + u":改名的货品:9.5"_s);
    // The new ID lies above the ledger's maxId + 5 as well, not just above the highest ID in HP.
    EXPECT_EQ(scalar(u"select ID from HP where BH = 'NEW-1'"_s).toInt(), maxId + 6);
    // Only the mapped columns, PM and JQJ, are set, and the row is found by ID.
    EXPECT_TRUE(statementLog(file).first().startsWith(u" Update hp set PM='改名的货品', JQJ=9.5 where ID = 1"_s));
}

// Another workstation has drawn an ID for its new goods item and not stored
// it yet: the goods the import adds beside the stored ones take IDs of their
// own from the server's counter, and the other item is stored afterwards.
TEST_F(ImportWindowTest, AddedGoodsTakeTheirIdsFromTheServersCounter) {
    // The posted line makes the import keep the stored rows, so the new goods are added rather
    // than the table replaced.
    runAsServer(
        u"insert into Inv_ItemList(RQ, BillType, Flag, DJBH, HPID, HH, SL, DJ, JE, CKID) values "
        "('2026-01-05', 'CG', 1, 'CG2026010001', 1, 1, 5, 2, 10, 1)"_s);
    platform::ServerConnection other;
    connectAndSignIn(other, *server);
    // The second connection draws an ID from the server's counter and does not store it yet.
    const qint64 reserved = other.nextId(u"HP"_s);
    const QString file = path(u"added.xlsx"_s);
    importtest::writeXlsx(file, {{u"货品编号"_s, u"货品名称"_s}, {u"NEW-A"_s, u"甲"_s}, {u"NEW-B"_s, u"乙"_s}});
    importFrom(file, {});
    EXPECT_EQ(dialogs->messageTexts().last(), kSuccess);
    // The two added goods take the next two counter values, reserved + 1 and reserved + 2.
    EXPECT_EQ(
        scalar(u"select group_concat(ID || BH, ';') from (select ID, BH from HP where BH like 'NEW-%' order by ID)"_s),
        u"%1NEW-A;%2NEW-B"_s.arg(reserved + 1).arg(reserved + 2));
    // The reserved ID is still free, so the other workstation's insert stores exactly one row.
    EXPECT_EQ(other.execute(u"pTmp"_s, u"insert into HP(ID, BH, PM) values (%1, 'OTHER', '他')"_s.arg(reserved)), 1);
    // The import advanced the shared counter past both of its IDs.
    EXPECT_EQ(other.nextId(u"HP"_s), reserved + 3);
}

// Updates of stored goods travel as one statement with a row of values per
// goods item: one that finds its goods changed meanwhile is named by its own
// worksheet row, and nothing of the import is stored.
TEST_F(ImportWindowTest, AStoredRowChangedMeanwhileIsNamedByItsRowAndNothingIsStored) {
    const QString first = scalar(u"select BH from HP where ID = 1"_s);
    const QString second = scalar(u"select BH from HP where ID = 2"_s);
    // The posted line makes the import keep stored rows, so both stored codes become updates.
    runAsServer(
        u"insert into Inv_ItemList(RQ, BillType, Flag, DJBH, HPID, HH, SL, DJ, JE, CKID) values "
        "('2026-01-05', 'CG', 1, 'CG2026010001', 1, 1, 5, 2, 10, 1)"_s);
    // another workstation's change: goods 2 no longer takes this update
    runAsServer(
        u"CREATE TRIGGER changed_meanwhile BEFORE UPDATE ON HP WHEN OLD.ID = 2 BEGIN SELECT RAISE(IGNORE); END"_s);
    const QString before = goods();
    const QString file = path(u"changed.xlsx"_s);
    importtest::writeXlsx(
        file, {{u"货品编号"_s, u"货品名称"_s}, {first, u"甲改"_s}, {second, u"乙改"_s}, {u"NEW-2"_s, u"新"_s}});
    importFrom(file, {});
    EXPECT_EQ(goods(), before);
    const QString message = dialogs->messageTexts().last();
    // Row 3 is the worksheet row of the second code, the update that changed no row.
    EXPECT_TRUE(message.startsWith(u"导入数据出错：第 3 行不能写入数据库（它对应的资料已被其他工作站修改或删除）"_s))
        << message.toStdString();
    const QStringList log = statementLog(file);  // up to the refused one
    // The update of ID 1 and the ignored update of ID 2; the NEW-2 insert is never tried.
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log.last(), u" Update hp set PM='乙改' where ID = 2"_s);
    EXPECT_EQ(scalar(u"select count(*) from AppLog where CZ like '导入%'"_s), u"0"_s);
}

// Calls the import for table KH directly rather than through the menu; the window comes up with
// both buttons disabled and the message names the reason.
TEST_F(ImportWindowTest, ATableWithoutColumnMapSaysSoAndOffersNothingToStart) {
    dialogs->queueAnswer(platform::Yes);
    platform::ModalWindowHook hook;
    hook.on(u"TFrmTranExcel"_s, [&](QWidget* widget) {
        auto& w = *static_cast<TFrmTranExcel*>(widget);
        EXPECT_FALSE(w.ButtonOpenExcel->isEnabled());
        EXPECT_FALSE(w.ButtonTrans->isEnabled());
        w.close();
    });
    ShowSpreadsheetImport(*data->cn, u"office"_s, u"KH"_s, 1);
    EXPECT_EQ(hook.fired(), 1);
    EXPECT_TRUE(dialogs->messageTexts().last().contains(u"没有可以导入的字段"_s));
}

TEST_F(ImportWindowTest, TheTemplateCarriesTheColumnMapAndPairsItself) {
    const QString file = path(QString::fromUtf8(sheetimport::kTemplateFileName));
    // The template's first row lists the captions of the hp rows of ExportCompTable in OrderIndex
    // order.
    ASSERT_TRUE(sheetimport::writeImportTemplate(file));
    const sheetimport::SheetTable sheet = sheetimport::SheetReader::read(file);
    const QString captions = scalar(
        u"select group_concat(Name, ',') from (select Name from ExportCompTable where Type = 'hp' order by OrderIndex)"_s);
    EXPECT_EQ(sheet.rows.value(0).join(u','), captions);

    dialogs->queueAnswer(platform::Yes);
    platform::ModalWindowHook hook;
    hook.on(u"TFrmTranExcel"_s, [&](QWidget* widget) {
        auto& w = *static_cast<TFrmTranExcel*>(widget);
        dialogs->queueFile(file);
        // Opening the template pairs each caption with the title of the same text, so the pairing
        // column equals the captions in grid order.
        w.ButtonOpenExcel->click();
        EXPECT_EQ(pairings(w).join(u','), captions);
        w.close();
    });
    ShowSpreadsheetImport(*data->cn, u"office"_s, u"hp"_s, 1);
    EXPECT_EQ(hook.fired(), 1);
}
