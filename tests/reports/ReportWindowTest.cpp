// The report window itself: filters that are text whatever is typed, number
// formats and footers, the drop-down lists, export, print and the menu items.

#include "ReportFixture.h"

#include "DemoData.h"

#include "commands/MenuCommands.h"
#include "dataset/Field.h"
#include "reports/FilterCombo.h"
#include "reports/PurchaseLines.h"
#include "reports/TFrmRPTCkkcHz.h"
#include "reports/TFrmRptCGHZ.h"
#include "reports/TFrmRptLsbc.h"
#include "reports/TFrmRptModal.h"
#include "reports/TFrmRptXSMLHZ.h"
#include "reports/TFrmRptXSVIPMX.h"
#include "widgets/BackgroundCall.h"
#include "widgets/DataGrid.h"
#include "widgets/ModalWindowHook.h"

#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Adds nothing to the fixture; it only groups the report window tests under one name.
class ReportWindowTest : public ReportFixture {};

// A report whose query is whatever the test gives it.
class GivenQuery : public TFrmRptModal {
public:
    // The statement run on find; it must be set before the click.
    QString sql;
    // Skips the report's own statement building: the given text becomes ReportSql and the dataset
    // opens with it, so formats, footers and packets come from the base window alone.
    void btnFindClick() override {
        ReportSql = sql;
        OpenDataSet();
    }
};

// Each text holds a quote or reads like SQL. Typed into any of the three filters, it must give an
// open, empty result and no error prompt, because no goods name, warehouse or category matches it
// literally.
TEST_F(ReportWindowTest, FilterTextsAreSearchedAsText) {
    for (const char* typed : {"可口'可乐", "x' or '1'='1", "可乐' --", "所有'"}) {
        SCOPED_TRACE(typed);
        // The unary plus turns each captureless lambda into a plain function pointer, so the
        // braced list has one element type to iterate.
        for (FilterCombo* (*pick)(TFrmRPTCkkcHz&) :
             {+[](TFrmRPTCkkcHz& r) { return r.CombItem; }, +[](TFrmRPTCkkcHz& r) { return r.CombStock; },
              +[](TFrmRPTCkkcHz& r) { return r.CombItemType; }}) {
            // A new window for each case, so a filter typed earlier never carries over to the next
            // combo.
            TFrmRPTCkkcHz report;
            pick(report)->setEditText(QString::fromUtf8(typed));
            run(report);
            EXPECT_TRUE(dialogs->prompts().isEmpty()) << dialogs->prompts().value(0).text.toStdString();
            EXPECT_TRUE(report.cdsQry->isActive());
            EXPECT_TRUE(rows(report, {u"PM"_s}).isEmpty());
        }
    }
    // The doubled quote stores a single one, giving goods 1 the name typed below, which must then
    // be found exactly once.
    exec(QStringLiteral("update HP set PM = '可口''可乐' where ID = 1"));
    TFrmRPTCkkcHz report;
    report.CombItem->setEditText(QStringLiteral("可口'可乐"));
    run(report);
    EXPECT_EQ(rows(report, {u"PM"_s}), (QList<QVariantList>{{QStringLiteral("可口'可乐")}}));
}

TEST_F(ReportWindowTest, ColumnsGetFormatsFootersAndListsOnce) {
    TFrmRptCGHZ report;
    run(report);
    platform::DataGrid* grid = report.DBGrid1;
    // Amounts keep two decimals and quantities up to three, both with thousands separators.
    EXPECT_EQ(grid->column(grid->findColumn(QStringLiteral("JEA"))).displayFormat, QStringLiteral("#,0.00"));
    EXPECT_EQ(grid->column(grid->findColumn(QStringLiteral("SL"))).displayFormat, QStringLiteral("#,0.###"));
    EXPECT_EQ(grid->footerText(0), QStringLiteral("合计"));
    // 156.32 is March's purchase total with tax: receipt CS2025030001 at 50 × 1.6 × 1.13 + 20 ×
    // 4.2 = 174.4, less the return at 10 × 1.6 × 1.13 = 18.08.
    EXPECT_EQ(grid->footerText(grid->findColumn(QStringLiteral("JEC"))), QStringLiteral("156.32"));
    // The first column hides a value repeated from the row above.
    EXPECT_TRUE(grid->column(0).hideDuplicates);

    // The vendor list is read when it first drops down and kept from then on.
    report.CombVendor->showPopup();
    report.CombVendor->hidePopup();
    // The count after the first drop-down is the baseline; the vendor inserted next must not
    // change it.
    EXPECT_EQ(report.CombVendor->count(), 2);
    EXPECT_EQ(report.CombVendor->currentText(), QStringLiteral("所有"));
    exec(QStringLiteral("insert into GYS(ID, BH, MC, ZT) values (3, 'G003', '新供应商', 0)"));
    report.CombVendor->showPopup();
    report.CombVendor->hidePopup();
    // Still 2, so the second drop-down did not read the vendors again.
    EXPECT_EQ(report.CombVendor->count(), 2);

    // The gross-profit reports list every warehouse, whatever the user's scope.
    signInShopUser();
    TFrmRptXSMLHZ sales;
    sales.show();
    EXPECT_EQ(sales.CombStock->count(), 2);
    EXPECT_EQ(sales.CombStock->currentText(), QStringLiteral("所有"));
}

TEST_F(ReportWindowTest, ExportWritesEveryRowAndIsReadBack) {
    QTemporaryDir dir;
    TFrmRptCGHZ report;
    run(report);
    dialogs->queueFile(dir.filePath(QStringLiteral("purchases")), 2);  // comma-separated values
    report.btnExport->click();
    // Exactly one save dialog was asked for, and its proposed name is the report's caption.
    ASSERT_EQ(dialogs->prompts(platform::ScriptedDialogService::Kind::SaveFile).size(), 1);
    EXPECT_EQ(dialogs->prompts()[0].file.proposedName, QStringLiteral("货品采购汇总表"));
    // The queued path has no extension; the file is looked for with .csv for the chosen type.
    QFile file(dir.filePath(QStringLiteral("purchases.csv")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Splitting on an optional carriage return accepts either line ending and drops the empty last
    // line.
    const QStringList lines =
        QString::fromUtf8(file.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    // The header plus at least the two goods of March's purchases.
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("价税合计")));
    // 72.32 is 可口可乐's receipt with tax, 90.4, less its return, 18.08.
    EXPECT_TRUE(lines[1].contains(QStringLiteral("可口可乐")) && lines[1].contains(QStringLiteral("72.32")))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].contains(QStringLiteral("乐事薯片原味")));

    // Nothing to export.
    dialogs->clear();
    // A member report over January 2024, a month with no bills, so the export finds no rows.
    TFrmRptXSVIPMX empty;
    empty.show();
    empty.dtpRqa->setDate(QDate(2024, 1, 1));
    empty.dtpRqb->setDate(QDate(2024, 1, 31));
    empty.btnFind->click();
    empty.btnExport->click();
    // The dialogs were cleared above, so this list holds only the refusal given for the empty
    // result.
    EXPECT_EQ(dialogs->messageTexts(), QStringList{QStringLiteral("没有数据,不能导出！")});
}

// The paper says what was asked: the period and every filter, chosen or not.
TEST_F(ReportWindowTest, PrintPreviewFitsThePageWithCaptionPeriodFiltersAndPageFooter) {
    TFrmRPTCkkcHz report;
    run(report);
    // The period and each filter, unchosen ones as 所有, joined by four spaces into a single heading
    // line.
    EXPECT_EQ(report.PrintHeading(),
              QStringList{u"日期：2025-03-01 至 2025-03-31    仓库：所有    货品类别：所有    货品：所有"_s});
    report.btnPrint->click();
    // The print button yields one preview prompt whose text is the window's caption.
    const auto previews = dialogs->prompts(platform::ScriptedDialogService::Kind::PrintPreview);
    ASSERT_EQ(previews.size(), 1);
    EXPECT_EQ(previews[0].text, QStringLiteral("库存总帐"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // The preview paints onto an A4 PDF so the page can be read back as text.
    previews[0].paint(printer);
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // Painting has already run; without the tool only the text checks are skipped.
    if (pdftotext.isEmpty()) GTEST_SKIP() << "poppler-utils not installed";
    QProcess p;
    p.start(pdftotext, {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished();
    // Compatibility normalization folds full-width forms and is applied to both sides, so the
    // page-footer text can compare.
    QString text = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    text.replace(QChar(0x2EDA), QChar(0x9875));
    EXPECT_TRUE(text.contains(QStringLiteral("库存总帐")));
    // The text layer gives the full-width comma as an ASCII one.
    EXPECT_TRUE(text.contains(QStringLiteral("第1页，共1页").normalized(QString::NormalizationForm_KC)));
    EXPECT_TRUE(text.contains(QStringLiteral("乐事薯片原味")));
    // 191.30 is the closing amount over all goods, 148 + 73.3 − 30, printed with two decimals.
    EXPECT_TRUE(text.contains(QStringLiteral("191.30")));
    EXPECT_TRUE(text.contains(QStringLiteral("2025-03-01")) && text.contains(QStringLiteral("2025-03-31")));

    report.CombStock->showPopup();  // filled on the first drop-down
    report.CombStock->hidePopup();
    // The last entry is a real warehouse, checked below not to be 所有.
    report.CombStock->setCurrentIndex(report.CombStock->count() - 1);
    const QString warehouse = report.CombStock->currentText();
    ASSERT_NE(warehouse, QStringLiteral("所有"));
    // The heading now names that warehouse in its place between the separators.
    EXPECT_TRUE(report.PrintHeading().value(0).contains(u"    仓库："_s + warehouse + u"    "_s));
}

// Each menu command must open the window of its class with the given caption.
TEST_F(ReportWindowTest, EveryReportOpensFromItsMenuItem) {
    const struct {
        const char* menu;
        const char* window;
        const char* caption;
        bool modal;
    } items[] = {
        {"mnuBbCkkcHz", "TFrmRPTCkkcHz", "库存总帐", false},
        {"mnuBbCkkcMx", "TFrmRPTCkMx", "库存明细表", false},
        {"mnuBbCkbj", "TFrmRPTCkkcBj", "库存报警明细表", false},
        {"mnuBbHpCgMx", "TFrmRptCGMX", "采购明细表", false},
        {"mnuBbHpCgHz", "TFrmRptCGHZ", "货品采购汇总表", false},
        {"mnuBbHpXsMlHz", "TFrmRptXSMLHZ", "销售毛利汇总表", false},
        {"mnuBbHpXsMlMx", "TFrmRptXSMLMX", "销售毛利明细表", false},
        {"mnuBbVIPMX", "TFrmRptXSVIPMX", "会员消费明细表", false},
        {"mnuBbLsbc", "TFrmRptLsbc", "收银交班表", false},
        {"mnu_CG_Static_Month", "TFrm_Static_Month", "月采购分析", true},
        {"mnuXjyhBb", "TFrmRptXjyhHZ", "现金银行总帐", false},
        {"mnuBbSzLsz", "TFrmRptSzLsz", "现金银行明细帐", false},
        {"mnuBbSzHz", "TFrmRptSzHZ", "费用开支及其它收入汇总表", false},
        {"mnuBbSzMx", "TFrmRptSzMx", "费用开支及其它收入明细表", false},
    };
    for (const auto& item : items) {
        SCOPED_TRACE(item.menu);
        QString caption;
        // A modal window blocks inside runMenuCommand, so a hook takes its title when it appears.
        if (item.modal) {
            platform::ModalWindowHook hook;
            hook.on(QLatin1String(item.window), [&](QWidget* w) {
                caption = w->windowTitle();
                // Queued, so reject runs once the modal loop is going and runMenuCommand can
                // return.
                QMetaObject::invokeMethod(w, "reject", Qt::QueuedConnection);
            });
            ASSERT_TRUE(commands::runMenuCommand(QLatin1String(item.menu), nullptr));
            // Exactly one window of that class appeared for the command.
            EXPECT_EQ(hook.fired(), 1);
        } else {
            ASSERT_TRUE(commands::runMenuCommand(QLatin1String(item.menu), nullptr));
            // A non-modal window stays open after the command. It is found among the visible
            // top-level widgets by class and closed, so the next item cannot find it.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->inherits(item.window)) {
                    caption = w->windowTitle();
                    w->close();
                }
        }
        EXPECT_EQ(caption, QString::fromUtf8(item.caption));
    }
}

}  // namespace

namespace {

// A long result: the first screen comes alone, the footer from the server.
TEST_F(ReportWindowTest, LongResultShowsTheFirstPacketAndTheServerSums) {
    // Demo data is generated straight into account 001's database file, with enough goods and June
    // ledger rows to need more than one packet.
    demodata::Scale scale;
    scale.goods = 400;
    scale.ledgerRows = 4000;
    scale.retailLines = 600;
    demodata::generate((server->dataRoot() + QStringLiteral("/data/001/ZrData.mdb")).toStdString(), scale);
    TFrmRPTCkkcHz report;
    report.show();
    report.dtpRqa->setDate(QDate(2025, 6, 1));
    report.dtpRqb->setDate(QDate(2025, 6, 30));
    report.btnFind->click();
    ASSERT_TRUE(dialogs->prompts().isEmpty());
    // Only the first packet of 50 rows is in the dataset, while the footers come from the server
    // over every row.
    EXPECT_EQ(report.cdsQry->recordCount(), 50);
    // Footers are read before export, because export refetches the rows.
    const double shown[] = {footer(report, u"JEA"_s), footer(report, u"JEB"_s), footer(report, u"JEC"_s),
                            footer(report, u"JED"_s)};
    // An export reads every row at once, by the statement made for all of them.
    QTemporaryDir dir;
    dialogs->queueFile(dir.filePath(u"totals"_s), 2);  // comma-separated values
    report.btnExport->click();
    // Export swaps the command for AllRowsSql and fetches every row.
    EXPECT_EQ(report.cdsQry->commandText(), report.AllRowsSql);
    ASSERT_GT(report.cdsQry->recordCount(), 50);
    QFile file(dir.filePath(u"totals.csv"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // One line per record, plus the header line.
    EXPECT_EQ(QString::fromUtf8(file.readAll()).split(QRegularExpression(u"\r?\n"_s), Qt::SkipEmptyParts).size(),
              report.cdsQry->recordCount() + 1);
    double added[4] = {};
    for (const auto& r : rows(report, {u"JEA"_s, u"JEB"_s, u"JEC"_s, u"JED"_s}))
        for (int i = 0; i < 4; ++i) added[i] += r[i].toDouble();
    // Each server footer must equal the sum of all exported rows within 1e-6.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(shown[i], added[i], 1e-6) << i;
}

// The purchase summary walks the goods and the gross-profit summary reads
// the days the server keeps: on a generated year (lines without a recorded
// cost and goods without a price among them) they show what summing the
// lines shows, and their footers from the server are the sums of their rows.
TEST_F(ReportWindowTest, SummariesOfAYearShowTheSumsOfTheirLines) {
    // A generated year with enough goods and retail lines that both summaries span more than one
    // packet.
    demodata::Scale scale;
    scale.goods = 300;
    scale.ledgerRows = 5000;
    scale.retailLines = 1200;
    demodata::generate((server->dataRoot() + QStringLiteral("/data/001/ZrData.mdb")).toStdString(), scale);
    // Retail lines of bills before March lose their recorded cost.
    exec(u"update LSKD set CBDJ = null where ZBID in (select ID from LSKDZB where RQ < #2025-03-01#)"_s);
    // Goods sold before 20 January lose their purchase price, so both summaries meet goods without
    // a price.
    exec(u"update HP set JJ = null where ID in (select HPID from LSKD where RQ < #2025-01-20#)"_s);
    const QDate first(2025, 1, 1), last(2025, 12, 31);
    // Every report, the GivenQuery ones included, must first show exactly one packet of 50 rows
    // and then fetch the rest, so rows reads the whole result.
    const auto show = [&](TFrmRptModal& report, const std::function<void()>& filter = {}) {
        report.show();
        if (filter) filter();  // after the window filled its lists
        report.dtpRqa->setDate(first);
        report.dtpRqb->setDate(last);
        report.btnFind->click();
        EXPECT_TRUE(dialogs->prompts().isEmpty());
        EXPECT_EQ(report.cdsQry->recordCount(), 50);
        report.cdsQry->fetchAll();
    };
    // Row counts are compared first. A cell pair compares within 1e-6 when either side is a
    // double, since the two sides add in different orders; other cells must be equal.
    const auto near = [](const QList<QVariantList>& a, const QList<QVariantList>& b) {
        if (a.size() != b.size()) return testing::AssertionFailure() << a.size() << " rows against " << b.size();
        for (qsizetype i = 0; i < a.size(); ++i)
            for (qsizetype j = 0; j < a[i].size(); ++j) {
                const bool same = a[i][j].typeId() == QMetaType::Double || b[i][j].typeId() == QMetaType::Double
                                      ? std::abs(a[i][j].toDouble() - b[i][j].toDouble()) < 1e-6
                                      : a[i][j] == b[i][j];
                if (!same)
                    return testing::AssertionFailure()
                           << "row " << i << " column " << j << ": " << a[i][j].toString().toStdString() << " against "
                           << b[i][j].toString().toStdString();
            }
        return testing::AssertionSuccess();
    };
    const auto sums = [](const QList<QVariantList>& rows, qsizetype column) {
        double total = 0;
        for (const QVariantList& r : rows) total += r[column].toDouble();
        return total;
    };

    TFrmRptCGHZ purchases;
    show(purchases);
    const QStringList purchaseFields{u"BH"_s, u"SL"_s, u"JEA"_s, u"JEB"_s, u"JEC"_s};
    const QList<QVariantList> shown = rows(purchases, purchaseFields);
    // the lines summed per goods item, then sorted by name
    GivenQuery grouped;
    // Per goods item: quantity, amount, tax as amount times NSL over 100, and their total, over
    // the audited purchase lines of 2025.
    grouped.sql =
        u" select H.BH, B.SL, B.JEA, B.JEB, B.JEC from HP H, ( select M.HPID, sum(M.SL1) as SL, "
        "sum(M.SL1 * M.DJ) as JEA, sum(M.SL1 * M.DJ * M.NSL / 100) as JEB, JEA + JEB as JEC from ("_s +
        PurchaseLinesSql(u" uFlag=1"_s, u"2025-01-01"_s, u"2025-12-31"_s, QString()) +
        u") M group by M.HPID) as B where H.ID = B.HPID order by H.PM, H.BH"_s;
    show(grouped);
    // Both results are sorted by code, so rows tied on name can come in any order on either side.
    QList<QVariantList> byCode = shown;
    std::sort(byCode.begin(), byCode.end(),
              [](const QVariantList& x, const QVariantList& y) { return x[0].toString() < y[0].toString(); });
    QList<QVariantList> expected = rows(grouped, purchaseFields);
    std::sort(expected.begin(), expected.end(),
              [](const QVariantList& x, const QVariantList& y) { return x[0].toString() < y[0].toString(); });
    EXPECT_TRUE(near(byCode, expected));
    // From SL on, each server footer must equal the sum of the shown rows; index 0, BH, is
    // skipped.
    for (qsizetype i = 1; i < purchaseFields.size(); ++i)
        EXPECT_NEAR(footer(purchases, purchaseFields[i]), sums(shown, i), 1e-6) << purchaseFields[i].toStdString();

    // every warehouse, and one; then the same from the lines
    for (const QString& warehouse : {QString(), u"分仓2"_s}) {
        SCOPED_TRACE(warehouse.toStdString());
        TFrmRptXSMLHZ days;
        // The filter is typed after show, once the window has filled its warehouse list.
        show(days, [&] { days.CombStock->setEditText(warehouse.isEmpty() ? u"所有"_s : warehouse); });
        GivenQuery lines;
        // The same statement, with the warehouse fixed by name on CK.MC.
        lines.sql = TFrmRptXSMLHZ::BuildSql(u"2025-01-01"_s, u"2025-12-31"_s,
                                            warehouse.isEmpty() ? QString() : u" and CK.MC ='"_s + warehouse + u"'"_s);
        show(lines);
        const QStringList fields{u"RQ"_s, u"SL"_s, u"XSJE"_s, u"CBJE"_s, u"XSMLJE"_s};
        EXPECT_TRUE(near(rows(days, fields), rows(lines, fields)));
        // Footers are compared from XSJE on; RQ and SL are skipped.
        for (qsizetype i = 2; i < fields.size(); ++i)
            EXPECT_NEAR(footer(days, fields[i]), sums(rows(lines, fields), i), 1e-6) << fields[i].toStdString();
    }
}

}  // namespace

namespace {

// A report whose query is whatever the test gives it.
class QueryReport : public TFrmRptModal {
public:
    QString sql;
    // Like GivenQuery: the statement the test sets is run as is on find.
    void btnFindClick() override {
        ReportSql = sql;
        OpenDataSet();
    }
};

class ReportQueryTest : public ReportFixture {};

// A three-way cross join of the ledger runs long enough that only a cancel ends it in time.
TEST_F(ReportQueryTest, ALongQueryShowsProgressAndCancelLeavesTheReportUsable) {
    demodata::Scale scale;
    scale.goods = 50;
    scale.ledgerRows = 3000;
    scale.retailLines = 10;
    demodata::generate((server->dataRoot() + QStringLiteral("/data/001/ZrData.mdb")).toStdString(), scale);
    QueryReport report;
    report.show();
    // Billions of rows: without a working cancel this would outlast the test's time limit.
    report.sql = QStringLiteral("select count(*) as N from Inv_ItemList a, Inv_ItemList b, Inv_ItemList c");
    platform::ModalWindowHook hook;
    bool progressShown = false;
    // The progress dialog is cancelled the moment it appears, so the query stops mid-run.
    hook.on(QLatin1String(platform::BackgroundCall::kDialogName), [&](QWidget* w) {
        progressShown = true;
        static_cast<QProgressDialog*>(w)->cancel();
    });
    report.btnFind->click();
    EXPECT_TRUE(progressShown);
    // After the cancel the dataset stays closed.
    EXPECT_FALSE(report.cdsQry->isActive());
    EXPECT_TRUE(dialogs->prompts().isEmpty());  // a cancel is no error

    // The window's connection works again at once.
    report.sql = QStringLiteral("select count(*) as N from Inv_ItemList");
    // A short query on the same window opens and must count the same rows as the fixture's own
    // connection.
    report.btnFind->click();
    ASSERT_TRUE(report.cdsQry->isActive());
    EXPECT_EQ(report.cdsQry->field(0)->asInteger(),
              scalar(QStringLiteral("select count(*) from Inv_ItemList")).toInt());
    EXPECT_TRUE(dialogs->prompts().isEmpty());
}

// Shift 3 starts in April and is left out. Shift 1 gives one row per payment line, and shift 2
// gives one row with empty figures.
TEST_F(ReportWindowTest, TheShiftsReportListsEachShiftOfThePeriodWithItsDifferences) {
    // a shift closed 1.00 short in cash, one still open, one of April
    server->runAsServer(
        "001",
        "insert into LSBC(ID, SYJ, UserID, CZY, KSSJ, JSSJ, BYJ, ZT) values "
        "(1, '前台一号', 1, 'SYS', '2025-03-31 08:00:00', '2025-03-31 20:00:00', 200, 1), "
        "(2, '前台二号', 1, 'SYS', '2025-03-31 21:00:00', null, 100, 0), "
        "(3, '前台一号', 1, 'SYS', '2025-04-01 08:00:00', null, 0, 0);"
        "insert into LSBCMX(ZBID, HH, SFKFSID, YSJE, SSJE, CYJE) values (1, 1, 1, 230, 229, -1), (1, 2, 2, 10, 10, 0)");
    TFrmRptLsbc report;
    run(report);
    const QList<QVariantList> shown = rows(report, {u"ID"_s, u"SYJ"_s, u"FKFS"_s, u"YSJE"_s, u"SSJE"_s, u"CYJE"_s});
    ASSERT_EQ(shown.size(), 3);
    // Shift 1's cash line comes first, with the 1.00 shortfall as a difference of -1.
    EXPECT_EQ(shown.at(0), (QVariantList{1, u"前台一号"_s, u"现金"_s, 230.0, 229.0, -1.0}));
    EXPECT_EQ(shown.at(1).at(2).toString(), u"银行转帐"_s);
    // The open shift comes last.
    EXPECT_EQ(shown.at(2).at(0).toInt(), 2);
    EXPECT_TRUE(shown.at(2).at(5).isNull()) << "an open shift has no figures yet";
    // The footer adds shift 1's -1 and 0 to the open shift's empty difference, giving -1.
    EXPECT_DOUBLE_EQ(footer(report, u"CYJE"_s), -1);
}

}  // namespace
