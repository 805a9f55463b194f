// The print designer over a ledger's data set read from a real server.

#include "TestServer.h"
#include "TestSignIn.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "net/ServerConnection.h"
#include "printing/IniFile.h"
#include "printing/LayoutStore.h"
#include "printing/PrintLayout.h"
#include "printing/TfrmInputString.h"
#include "printing/TfrmSetPrint.h"
#include "printing/TrptSetPrint.h"
#include "services/ScriptedDialogService.h"
#include "session/SessionState.h"
#include "widgets/BandReport.h"
#include "widgets/DataGrid.h"
#include "widgets/ModalWindowHook.h"

#include "PrintingTestApp.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace printing;
using namespace Qt::StringLiterals;
using platform::ScriptedDialogService;

namespace {

using printingtest::app;

// 250 rows at 50 per packet take five packets to read in full. The print test needs every one of
// them fetched and expects at least three pages.
constexpr int kRows = 250;

// Each test gets a server holding kRows bank rows, a signed-in connection and an open data set
// over them. A ledger-like caller holds a grid showing three of the four queried fields, and
// layouts are kept under a fresh temporary folder.
class DesignerTest : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        // The print footer shows the signed-in operator, and the PDF test looks for this name
        // after "操作员:".
        LoginUserName = u"王小明"_s;
        // All rows go in as one multi-row insert. Row i has ID 100000+i, day i%28+1 zero-padded
        // (i=27 gives 28, i=28 gives 01), PH "P" plus four digits (P0001 to P0250) and JE i*1.25,
        // so JE sums to 1.25*31375 = 39218.75.
        std::string sql = "insert into YHCKQK (ID, RQ, JSR, ZCZHID, ZRZHID, PH, JE) values ";
        for (int i = 1; i <= kRows; ++i) {
            sql += (i > 1 ? "," : "") + QStringLiteral("(%1, '2026-03-%2', 'SYS', 1, 2, 'P%3', %4)")
                                            .arg(100000 + i)
                                            .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                                            .arg(i, 4, 10, QLatin1Char('0'))
                                            .arg(i * 1.25)
                                            .toStdString();
        }
        // The rows exist on the server before the connection signs in and the data set is opened
        // over them.
        server.runAsServer("001", sql);
        connectAndSignIn(cn, server);
        ds.setConnection(&cn);
        ds.setProviderName(u"pTmp"_s);
        ds.setPacketRecords(50);  // the designer fetches the rest itself
        // The ID filter matches the server sum taken in the PDF test, so both see the same 250
        // rows in the same order.
        ds.setCommandText(u"select ID, RQ, PH, JE from YHCKQK where ID > 100000 order by ID"_s);
        ds.open();
        // The object name is the form name the store builds file names from
        // (Report/frmBbXjyhMx_<name>.ini) and the DefRpt.ini section key. The title is what the
        // PDF test counts once per page.
        caller.setObjectName(u"frmBbXjyhMx"_s);
        caller.setWindowTitle(u"现金银行明细帐"_s);
        grid = new platform::DataGrid(&caller);
        // This name is stored as the layout's gridName, which the list-page test checks.
        grid->setObjectName(u"DBGrid1"_s);
        grid->setDataSource(&source);
        // ID is queried but given no grid column, so only RQ, PH and JE appear in a new layout's
        // printed columns, in this order.
        QVector<platform::GridColumn> columns;
        const struct {
            QString field, title;
            int width;
        } shown[] = {{u"RQ"_s, u"日期"_s, 90}, {u"PH"_s, u"票号"_s, 100}, {u"JE"_s, u"金额"_s, 90}};
        for (const auto& s : shown) {
            platform::GridColumn c;
            c.fieldName = s.field;
            c.title = s.title;
            c.width = s.width;
            // Thousands separators and two decimals are what the total and subtotal patterns in
            // the PDF test ([\d,]+\.\d\d) rely on.
            if (s.field == u"JE"_s) c.displayFormat = u"#,0.00"_s;
            columns.append(c);
        }
        grid->setColumns(columns);
    }
    // Session state set up by signing in is reset, so the next test starts without it.
    void TearDown() override { session::ResetSession(); }

    // The designer over the grid, its layouts under the temporary folder.
    std::unique_ptr<TfrmSetPrint> designer() {
        // There is no parent widget, and the designer's Report and System folders are created
        // under the temporary path.
        return std::make_unique<TfrmSetPrint>(PrintSource::fromGrid(&caller, grid), nullptr, dir.path());
    }
    // The name dialog answers `name` once.
    void answerName(const QString& name) {
        // The name dialog is modal, so the hook fills Edit1 and presses OK from inside its exec.
        // The button click that opened it returns only after this.
        hook.on(u"frmInputString"_s, [name](QWidget* w) {
            w->findChild<QLineEdit*>(u"Edit1"_s)->setText(name);
            w->findChild<QPushButton*>(u"btnOk"_s)->click();
        });
    }
    // Returns the layout names in the order lstReport shows them.
    static QStringList listed(const TfrmSetPrint& d) {
        QStringList out;
        const auto* list = d.findChild<QListWidget*>(u"lstReport"_s);
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }

    // Members are built in declaration order, so this first member makes the application exist
    // before caller, grid and the other widget members are constructed. Moving it below them would
    // build widgets with no application.
    struct AppFirst {
        AppFirst() { app(); }
    } appFirst;  // widgets below need the application
    TestServer server;
    platform::ServerConnection cn;
    platform::ClientDataSet ds;
    platform::DataSource source{&ds};
    QWidget caller;
    platform::DataGrid* grid = nullptr;
    QTemporaryDir dir;
    // Records the messages, beeps and previews the designer raises and hands out queued answers.
    // Tests read them through messageTexts and prompts.
    ScriptedDialogService dialogs;
    // Runs a handler when a modal window with the given object name opens.
    platform::ModalWindowHook hook;
};

// Starts the named tool found on the PATH, waits up to 60 seconds and returns what it wrote to
// stdout. The NFKC normalisation folds compatibility forms so the text compares against the plain
// literals the tests search for.
QString run(const QStringList& args) {
    QProcess p;
    p.start(QStandardPaths::findExecutable(args[0]), args.mid(1));
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput())
        .normalized(QString::NormalizationForm_KC)
        .replace(QChar(0x2EDA), QChar(0x9875));
}

}  // namespace

TEST_F(DesignerTest, ListPageAddsCopiesDeletesAndRefusesDuplicates) {
    auto d = designer();
    auto* add = d->findChild<QPushButton*>(u"btnAdd"_s);
    // No layouts: "新增" has the focus, nothing to preview or print.
    EXPECT_EQ(d->focusWidget(), add);
    // With no layout there is nothing to preview or print.
    EXPECT_FALSE(d->findChild<QPushButton*>(u"btnPreview"_s)->isEnabled());
    EXPECT_FALSE(d->findChild<QPushButton*>(u"btnPrint"_s)->isEnabled());

    answerName(u"月报"_s);
    add->click();
    // A new layout's file is named after the caller form and the typed name.
    const QString file = dir.filePath(u"Report/frmBbXjyhMx_月报.ini"_s);
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(listed(*d), QStringList{u"月报"_s});
    EXPECT_TRUE(d->findChild<QPushButton*>(u"btnPreview"_s)->isEnabled());
    PrintLayout stored;
    ASSERT_TRUE(d->store().read(u"月报"_s, stored));
    // Printed columns are stored as columnEntry(title, field) in the grid's column order.
    EXPECT_EQ(stored.printedColumns, (QStringList{columnEntry(u"日期"_s, u"RQ"_s), columnEntry(u"票号"_s, u"PH"_s),
                                                  columnEntry(u"金额"_s, u"JE"_s)}));
    // The shown numeric columns are offered for totals, none checked.
    ASSERT_EQ(stored.totalColumns, (QList<CheckedEntry>{{columnEntry(u"金额"_s, u"JE"_s), false}}));
    EXPECT_EQ(stored.gridName, u"DBGrid1"_s);

    // Refusals: a name in use, a name with path characters; cancel does nothing.
    const struct {
        QString name;
        QString message;
    } refused[] = {{u"月报"_s, u"此报表名称已存在, 请重新新增."_s}, {u"../x"_s, LayoutStore::nameProblem(u"../x"_s)}};
    for (const auto& r : refused) {
        // Cleared before each attempt so messageTexts holds only this attempt's refusal.
        dialogs.clear();
        answerName(r.name);
        add->click();
        EXPECT_EQ(dialogs.messageTexts(), QStringList{r.message});
        // The refusal is captioned with the button's text.
        EXPECT_EQ(dialogs.prompts(ScriptedDialogService::Kind::Message).value(0).message.caption, u"新增"_s);
    }
    hook.on(u"frmInputString"_s, [](QWidget* w) { w->findChild<QPushButton*>(u"btnCancel"_s)->click(); });
    add->click();
    EXPECT_EQ(listed(*d), QStringList{u"月报"_s});
    // Cancelling writes nothing: the folder still holds the one file.
    EXPECT_EQ(QDir(dir.filePath(u"Report"_s)).entryList(QDir::Files).size(), 1);

    // Save as: a copy under the new name, selected; the old name again is refused.
    answerName(u"季报"_s);
    d->findChild<QPushButton*>(u"btnSaveAs"_s)->click();
    EXPECT_EQ(listed(*d), (QStringList{u"月报"_s, u"季报"_s}));
    EXPECT_EQ(d->currentName(), u"季报"_s);
    PrintLayout copy;
    ASSERT_TRUE(d->store().read(u"季报"_s, copy));
    // The save-as copy equals the source layout in every element, not only in name.
    EXPECT_TRUE(copy == stored);
    dialogs.clear();
    answerName(u"月报"_s);
    d->findChild<QPushButton*>(u"btnSaveAs"_s)->click();
    // Save-as refuses a name in use with its own wording, 另存 instead of 新增.
    EXPECT_EQ(dialogs.messageTexts(), QStringList{u"此报表名称已存在, 请重新另存."_s});

    // Delete: No keeps the file, Yes removes it and selects the entry now in its place.
    d->findChild<QListWidget*>(u"lstReport"_s)->setCurrentRow(0);
    dialogs.clear();
    // The answers are queued before each click, because the confirmation is asked inside the
    // click.
    dialogs.queueAnswer(platform::No);
    d->findChild<QPushButton*>(u"btnDelete"_s)->click();
    EXPECT_TRUE(QFile::exists(file));
    dialogs.queueAnswer(platform::Yes);
    d->findChild<QPushButton*>(u"btnDelete"_s)->click();
    EXPECT_EQ(dialogs.prompts(ScriptedDialogService::Kind::Message).value(0).message.text, u"确定要删除此份报表吗?"_s);
    // The confirmation defaults to No, so Enter alone keeps the layout.
    EXPECT_EQ(dialogs.prompts(ScriptedDialogService::Kind::Message).value(0).message.defaultButton, int(platform::No));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(listed(*d), QStringList{u"季报"_s});
    // Deleting row 0 (月报) leaves 季报 at row 0, and it becomes the current entry.
    EXPECT_EQ(d->currentName(), u"季报"_s);

    // The default layout goes to DefRpt.ini when the designer closes, and comes back.
    d->findChild<QComboBox*>(u"cbDefault"_s)->setCurrentText(u"季报"_s);
    // Closing the designer is what writes the default layout into System/DefRpt.ini, under the
    // form's section and key Name.
    d->reject();
    EXPECT_EQ(IniFile::load(dir.filePath(u"System/DefRpt.ini"_s)).text(u"frmBbXjyhMx"_s, u"Name"_s), u"季报"_s);
    // A new designer over the same folder reads the default back and selects it.
    auto again = designer();
    EXPECT_EQ(again->findChild<QComboBox*>(u"cbDefault"_s)->currentText(), u"季报"_s);
    EXPECT_EQ(again->currentName(), u"季报"_s);
}

TEST_F(DesignerTest, NameDialogRefusesAnEmptyName) {
    TfrmInputString dialog;
    dialog.setWindowTitle(u"新增"_s);
    dialog.setLabel(u"报表名称"_s);
    // A proposal made only of spaces counts as empty.
    dialog.setProposal(u"  "_s);
    dialog.findChild<QPushButton*>(u"btnOk"_s)->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{u"报表名称不能为空, 请重输入!"_s});
    EXPECT_EQ(dialogs.prompts().value(0).message.caption, u"新增"_s);
    // After a refusal the dialog returns no name.
    EXPECT_TRUE(dialog.result().isEmpty());
}

TEST_F(DesignerTest, ColumnsMoveByCtrlArrowsAndTheOrderIsSaved) {
    auto d = designer();
    answerName(u"月报"_s);
    d->findChild<QPushButton*>(u"btnAdd"_s)->click();
    // The editor page is opened for the current layout, and its name appears in the window title.
    d->findChild<QPushButton*>(u"btnSet"_s)->click();
    EXPECT_EQ(d->windowTitle(), u"打印设置 - [月报]"_s);
    d->show();
    // Shown and active, so the key clicks reach the focused list.
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    d->findChild<QTabWidget*>(u"pcMain"_s)->setCurrentIndex(1);
    auto* printed = d->findChild<QListWidget*>(u"DstList"_s);
    auto* available = d->findChild<QListWidget*>(u"SrcList"_s);
    printed->setFocus();
    printed->setCurrentRow(0);

    // Starting from 日期, 票号, 金额: Ctrl+Up on the first entry beeps; two Ctrl+Down give 票号, 金额, 日期; a
    // third beeps at the end. Ctrl+Left on 票号 leaves 金额, 日期 and moves 票号 to the available list.
    // Ctrl+Right appends it, and a second Ctrl+Right beeps on the empty list.
    QTest::keyClick(printed, Qt::Key_Up, Qt::ControlModifier);  // first entry: a beep, nothing moves
    EXPECT_EQ(dialogs.prompts(ScriptedDialogService::Kind::Beep).size(), 1);
    QTest::keyClick(printed, Qt::Key_Down, Qt::ControlModifier);  // 日期 below 票号
    QTest::keyClick(printed, Qt::Key_Down, Qt::ControlModifier);  // and below 金额
    QTest::keyClick(printed, Qt::Key_Down, Qt::ControlModifier);  // last entry: a beep
    EXPECT_EQ(dialogs.prompts(ScriptedDialogService::Kind::Beep).size(), 2);
    printed->setCurrentRow(0);
    QTest::keyClick(printed, Qt::Key_Left, Qt::ControlModifier);  // 票号 leaves the print
    EXPECT_EQ(available->count(), 1);
    available->setFocus();
    QTest::keyClick(available, Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(available, Qt::Key_Right, Qt::ControlModifier);  // nothing left: a beep
    EXPECT_EQ(dialogs.prompts(ScriptedDialogService::Kind::Beep).size(), 3);

    const QStringList order{columnEntry(u"金额"_s, u"JE"_s), columnEntry(u"日期"_s, u"RQ"_s),
                            columnEntry(u"票号"_s, u"PH"_s)};
    // The edited layout reflects the moves before anything is saved.
    EXPECT_EQ(d->editedLayout().printedColumns, order);
    d->findChild<QPushButton*>(u"btnSave"_s)->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{u"已保存对此报表设置的修改。"_s});
    PrintLayout stored;
    ASSERT_TRUE(d->store().read(u"月报"_s, stored));
    EXPECT_EQ(stored.printedColumns, order);
    // 票号 went back to the print, so no available column is stored.
    EXPECT_TRUE(stored.availableColumns.isEmpty());

    // Esc goes back to the list page without saving.
    QTest::keyClick(d.get(), Qt::Key_Escape);
    // Escape returns to the list page and keeps the designer open, where reject would close it.
    EXPECT_EQ(d->windowTitle(), u"资料打印"_s);
    EXPECT_TRUE(d->isVisible());
}

TEST_F(DesignerTest, PreviewFromTheEditorShowsTheCentredMargins) {
    auto d = designer();
    answerName(u"月报"_s);
    d->findChild<QPushButton*>(u"btnAdd"_s)->click();
    d->findChild<QPushButton*>(u"btnSet"_s)->click();
    auto* left = d->findChild<QSpinBox*>(u"edtPageLeft"_s);
    auto* right = d->findChild<QSpinBox*>(u"edtPageRight"_s);
    // With automatic margins the margin boxes are read-only and filled in by the preview.
    EXPECT_FALSE(left->isEnabled());  // automatic margins on
    d->findChild<QPushButton*>(u"btnPreviewEdited"_s)->click();
    EXPECT_EQ(dialogs.prompts(ScriptedDialogService::Kind::PrintPreview).size(), 1);
    // A narrow table in the middle of A4: equal margins well above 10 mm.
    EXPECT_GT(left->value(), 30);
    EXPECT_LE(std::abs(left->value() - right->value()), 1);

    // Two tables side by side: no centring, the boxes keep their values.
    d->findChild<QSpinBox*>(u"edtLmsl"_s)->setValue(2);
    EXPECT_TRUE(left->isEnabled());
    left->setValue(15);
    right->setValue(12);
    d->findChild<QPushButton*>(u"btnPreviewEdited"_s)->click();
    // The preview leaves hand-set margins as they are.
    EXPECT_EQ(left->value(), 15);
    EXPECT_EQ(right->value(), 12);
}

TEST_F(DesignerTest, LedgerOf250RowsPrintsThroughASavedLayout) {
    // Page text is read back through pdftotext, so the test cannot run without it.
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty()) GTEST_SKIP() << "poppler-utils not installed";
    auto d = designer();
    answerName(u"月报"_s);
    d->findChild<QPushButton*>(u"btnAdd"_s)->click();
    PrintLayout layout;
    ASSERT_TRUE(d->store().read(u"月报"_s, layout));
    // Only JE is checked for totals, chosen by the field name inside each entry.
    for (CheckedEntry& e : layout.totalColumns) e.checked = entryFieldName(e.text) == u"JE"_s;
    layout.printSubtotal = true;
    layout.pageNumberFormat = u"第[X]页"_s;
    // Written and read back, so the report prints what the file holds rather than the struct built
    // here.
    ASSERT_TRUE(d->store().write(u"月报"_s, layout));
    PrintLayout read;
    ASSERT_TRUE(d->store().read(u"月报"_s, read));

    // The bookmark is taken before printing to show that printing leaves the data set's position
    // where it was.
    const platform::ClientDataSet::Bookmark before = ds.bookmark();
    const TrptSetPrint report(read, PrintSource::fromGrid(&caller, grid));
    const QString pdf = dir.filePath(u"ledger.pdf"_s);
    const int pages = report.printToPdf(pdf);
    // 250 rows need at least three pages.
    ASSERT_GE(pages, 3);
    EXPECT_EQ(ds.recordCount(), kRows);  // every packet fetched
    EXPECT_EQ(ds.bookmark(), before);    // the designer reads only

    const QString text = run({u"pdftotext"_s, u"-layout"_s, pdf, u"-"_s});
    // The caller's title and the operator line are each printed once per page.
    EXPECT_EQ(text.count(u"现金银行明细帐"_s), pages);
    EXPECT_EQ(text.count(u"操作员"_s), pages);
    EXPECT_TRUE(text.contains(QRegularExpression(u"操作员:\\s*王小明\\s+打印日期:\\s*\\d{4}-\\d\\d-\\d\\d"_s)));
    // No placeholder beginning with "[当前" may reach the page unreplaced.
    EXPECT_FALSE(text.contains(u"[当前"_s));
    // Every row's PH is printed, so all five packets were fetched.
    for (int i = 1; i <= kRows; ++i) EXPECT_TRUE(text.contains(u"P%1"_s.arg(i, 4, 10, QLatin1Char('0')))) << i;
    // The total is the server's sum; the subtotals add up to it.
    const double serverSum = std::stod(server.scalarAsServer("001", "select sum(JE) from YHCKQK where ID > 100000"));
    const auto total = QRegularExpression(u"合计\\s+([\\d,]+\\.\\d\\d)"_s).match(text);
    ASSERT_TRUE(total.hasMatch());
    // Commas are removed before parsing. An exact compare holds because the value has only two
    // decimals.
    EXPECT_DOUBLE_EQ(total.captured(1).remove(QLatin1Char(',')).toDouble(), serverSum);
    double subtotals = 0;
    auto it = QRegularExpression(u"小计\\s+([\\d,]+\\.\\d\\d)"_s).globalMatch(text);
    int count = 0;
    while (it.hasNext()) {
        subtotals += it.next().captured(1).remove(QLatin1Char(',')).toDouble();
        ++count;
    }
    // One subtotal per page; together they equal the total within rounding of the parsed decimals.
    EXPECT_EQ(count, pages);
    EXPECT_NEAR(subtotals, serverSum, 0.001);
    // [X] in the page number format is replaced by the page number, so the last page shows 第 N 页
    // with N equal to the page count.
    EXPECT_TRUE(text.contains(QRegularExpression(u"第\\s*%1\\s*页"_s.arg(pages))));
}
