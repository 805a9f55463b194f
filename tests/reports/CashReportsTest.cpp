// The cash reports and ledgers over a month of money movements worked out by
// hand: account totals, the money journal, the income and expense summary and
// detail, the account ledger with its running balance and the category
// ledger, and opening the bill behind a row.

#include "CashMonth.h"
#include "ReportFixture.h"

#include "bills/BillWindows.h"
#include "bills/OpenBillByType.h"
#include "bills/TfrmComDj.h"
#include "bills/TfrmYhckqkCk.h"
#include "dataset/ClientDataSet.h"
#include "forms/TfrmFindPublic.h"
#include "net/ServerConnection.h"
#include "printing/TfrmSetPrint.h"
#include "reports/FilterCombo.h"
#include "reports/TFrmRptSzHZ.h"
#include "reports/TFrmRptSzLsz.h"
#include "reports/TFrmRptSzMx.h"
#include "reports/TFrmRptXjyhHZ.h"
#include "reports/TfrmBbSzMx.h"
#include "reports/TfrmBbXjyhMx.h"
#include "session/SessionState.h"
#include "widgets/DataGrid.h"
#include "widgets/DataGridModel.h"
#include "widgets/GridColumnChooser.h"
#include "widgets/ModalWindowHook.h"
#include "widgets/TableSource.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

using Rows = QList<QVariantList>;

// Numbers rounded to cents (so that sums of floats compare exactly), dates as
// text, every null alike.
Rows cents(Rows rows) {
    // The rows are taken by value, normalised in place and handed back, so the caller's own copy
    // stays untouched.
    for (auto& r : rows)
        for (auto& v : r) {
            // Invalid and null variants both become a default QVariant, so an expected QVariant()
            // matches either one. Integers are turned into doubles as well. For example,
            // 714.9999999 becomes qRound64(71499.99999) / 100 = 715.0. Date-times keep only their
            // date, so a sale at 18:30 reads as its day. Strings pass through unchanged.
            if (!v.isValid() || v.isNull())
                v = QVariant();
            else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int ||
                     v.typeId() == QMetaType::LongLong)
                v = qRound64(v.toDouble() * 100) / 100.0;
            else if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
                v = v.toDate().toString(u"yyyy-MM-dd"_s);
        }
    return rows;
}

// Runs each test over the report fixture plus the cash month, with the bill windows swapped for
// recorders.
class CashReportsTest : public ReportFixture {
protected:
    // SetUp saves each opener it replaces in previous, at the same index as its name in kWindows.
    // TearDown and useOwnWindows both depend on those indexes lining up.
    void SetUp() override {
        ReportFixture::SetUp();
        // When this fails, SetUp stops before any opener is replaced, so previous stays empty and
        // TearDown restores nothing.
        ASSERT_NO_THROW(addCashMonth(*server));
        // Stand-ins for the bill windows: they record what they were asked to show.
        for (const char* window : kWindows)
            previous << commands::registry().billOpeners.replace(QLatin1String(window), [this, window](qint64 id) {
                // Each call is recorded as "window id", for example "TfrmFykz 2025030001", in the
                // order the calls arrive.
                opened << QStringLiteral("%1 %2").arg(QLatin1String(window)).arg(id);
            });
    }
    // Looping only up to previous.size() leaves alone any names that SetUp never got to replace.
    void TearDown() override {
        for (int i = 0; i < previous.size(); ++i)
            commands::registry().billOpeners.replace(QLatin1String(kWindows[i]), previous[i]);
        ReportFixture::TearDown();
    }

    // The program's own windows of these classes in place of the stand-ins.
    void useOwnWindows(std::initializer_list<const char*> windows) {
        // Only the named windows get their saved opener back; the rest keep recording. A name that
        // is not in kWindows is ignored. TearDown restoring the same entry again does no harm.
        for (const char* window : windows)
            for (int i = 0; i < previous.size(); ++i)
                if (qstrcmp(kWindows[i], window) == 0)
                    commands::registry().billOpeners.replace(QLatin1String(window), previous[i]);
    }
    // Rows of a ledger's data set.
    static Rows ledgerRows(TfrmComMx& ledger, const QStringList& fields) {
        // The values come in the order of fields and stay raw, unlike balances. A ledger with no
        // working data set gives no rows.
        Rows out;
        platform::ClientDataSet* ds = ledger.workingDataSet();
        for (int r = 0; ds && r < ds->recordCount(); ++r) {
            QVariantList row;
            for (const QString& f : fields) row << ds->valueAt(r, ds->fieldByName(f)->index());
            out << row;
        }
        return out;
    }
    // The balance column as the grid shows it.
    static QStringList balances(TfrmBbXjyhMx& ledger) {
        QStringList out;
        // This reads the model's display text, so grouping and two decimals ("4,960.00") are part
        // of what gets compared.
        const int column = ledger.DBGrid1->findColumn(u"YE"_s);
        for (int r = 0; r < ledger.DBGrid1->gridModel()->rowCount(); ++r)
            out << ledger.DBGrid1->gridModel()->displayText(r, column);
        return out;
    }

    // The order must stay as it is, since it is paired by index with previous.
    static constexpr const char* kWindows[] = {"TfrmPurIn", "TfrmPurOut", "TfrmSalOunt", "TfrmSalIn",   "TfrmCgfk",
                                               "TfrmXssk",  "TfrmFykz",   "TfrmQtsr",    "TfrmYhckqkCk"};
    QStringList opened;
    QList<BillWindowOpener> previous;
};

// JED = JEA + JEB - JEC. For 现金: in is 260 - 50 = 210, because the sales return counts as negative
// income. Out is 150 - 30 + 75 + 100 = 295. That gives 800 + 210 - 295 = 715. For 工商银行: it opens
// at 5000 + 80 = 5080, takes in 500 + 40 + 100, and pays out 120 + 0. The draft and April expenses
// are left out.
TEST_F(CashReportsTest, AccountTotalsGiveOpeningInOutAndClosingPerAccount) {
    TFrmRptXjyhHZ report;
    run(report);
    ASSERT_TRUE(dialogs->prompts().isEmpty());
    // 现金 opens at 1000 - 200 (February); 备用金 never moved and still shows its money.
    EXPECT_EQ(cents(rows(report, {u"ID"_s, u"MC"_s, u"JEA"_s, u"JEB"_s, u"JEC"_s, u"JED"_s})),
              (Rows{{1, u"现金"_s, 800.0, 210.0, 295.0, 715.0},
                    {2, u"工商银行"_s, 5080.0, 640.0, 120.0, 5600.0},
                    {3, u"备用金"_s, 300.0, 0.0, 0.0, 300.0}}));
    // The closing amounts add up as 715 + 5600 + 300.
    EXPECT_NEAR(footer(report, u"JED"_s), 6615.0, 1e-6);
}

// There are 11 rows. The credit purchase, the draft, February and April are all missing. The
// transfer shows once under each account, with no bill number and no payment method.
TEST_F(CashReportsTest, JournalListsEveryMovementOfThePeriodOnce) {
    TFrmRptSzLsz report;
    run(report);
    ASSERT_TRUE(dialogs->prompts().isEmpty());
    const Rows got = cents(rows(report, {u"ZHMC"_s, u"RQ"_s, u"LX"_s, u"DH"_s, u"JEA"_s, u"JEB"_s, u"SFKFSMC"_s}));
    // 工商银行 sorts before 现金 (pinyin); within an account by date.
    EXPECT_EQ(got, (Rows{{u"工商银行"_s, u"2025-03-05"_s, u"采购付款"_s, u"CF2025030001"_s, 0.0, 120.0, u"银行转帐"_s},
                         {u"工商银行"_s, u"2025-03-06"_s, u"采购付款"_s, u"CF2025030002"_s, 0.0, 0.0, u"银行转帐"_s},
                         {u"工商银行"_s, u"2025-03-10"_s, u"销售收款"_s, u"XS2025030102"_s, 500.0, 0.0, u"银行转帐"_s},
                         {u"工商银行"_s, u"2025-03-18"_s, u"其它收入"_s, u"SR2025030001"_s, 40.0, 0.0, u"银行转帐"_s},
                         {u"工商银行"_s, u"2025-03-20"_s, u"帐户转入"_s, u""_s, 100.0, 0.0, QVariant()},
                         {u"现金"_s, u"2025-03-02"_s, u"采购收货"_s, u"CS2025030101"_s, 0.0, 150.0, u"现金"_s},
                         {u"现金"_s, u"2025-03-08"_s, u"销售出库"_s, u"XS2025030101"_s, 260.0, 0.0, u"现金"_s},
                         {u"现金"_s, u"2025-03-12"_s, u"销售退货"_s, u"XT2025030001"_s, -50.0, 0.0, u"现金"_s},
                         {u"现金"_s, u"2025-03-14"_s, u"采购退货"_s, u"CT2025030101"_s, 0.0, -30.0, u"现金"_s},
                         {u"现金"_s, u"2025-03-15"_s, u"费用开支"_s, u"KZ2025030001"_s, 0.0, 75.0, u"现金"_s},
                         {u"现金"_s, u"2025-03-20"_s, u"帐户转出"_s, u""_s, 0.0, 100.0, QVariant()}}));
    // JEA is 500 + 40 + 100 + 260 - 50 = 850.
    EXPECT_NEAR(footer(report, u"JEA"_s), 850.0, 1e-6);
    // JEB is 120 + 0 + 150 - 30 + 75 + 100 = 415.
    EXPECT_NEAR(footer(report, u"JEB"_s), 415.0, 1e-6);
}

TEST_F(CashReportsTest, OnlyFullyAuditedBillsMoveMoneyWithTwoAuditLevels) {
    // Two levels: the bills audited once are half-way; the draft expense of
    // 60 is now fully audited, February's purchase only half-way.
    FunctionRight()->AuditNum = 2;
    // With two levels, only uFlag 2 counts. Every bill except this one becomes half-way, including
    // February's, so the openings fall back to the stored 1000 and 5000. The transfer has no uFlag
    // and still moves 100. 现金 then pays out 60 + 100 = 160 and closes at 840.
    exec(u"update FYKZZB set uFlag = 2 where ID = 2025030002"_s);
    TFrmRptXjyhHZ totals;
    run(totals);
    EXPECT_EQ(cents(rows(totals, {u"ID"_s, u"JEA"_s, u"JEB"_s, u"JEC"_s, u"JED"_s})),
              (Rows{{1, 1000.0, 0.0, 160.0, 840.0}, {2, 5000.0, 100.0, 0.0, 5100.0}, {3, 300.0, 0.0, 0.0, 300.0}}));

    TFrmRptSzMx detail;
    run(detail);
    // Only the promoted expense is left in the detail, in its expense column.
    EXPECT_EQ(cents(rows(detail, {u"DJBH"_s, u"JEA"_s})), (Rows{{u"KZ2025030002"_s, 60.0}}));

    TfrmBbXjyhMx ledger;
    // These are set before show(), so the rows read on showing belong to account 1 over the
    // fixture's period a..b.
    ledger.FID = 1;
    ledger.FDateA = a;
    ledger.FDateB = b;
    ledger.show();
    // The rows are in date order: the transfer on 03-20 comes before the expense on 03-22.
    EXPECT_EQ(ledgerRows(ledger, {u"LX"_s}), (Rows{{u"帐户转出"_s}, {u"费用开支"_s}}));
    EXPECT_DOUBLE_EQ(ledger.openingBalance(), 1000.0);
    EXPECT_DOUBLE_EQ(ledger.closingBalance(), 840.0);
    ledger.close();
}

TEST_F(CashReportsTest, AccountLedgerRunsTheBalanceFromTheTotalsOpening) {
    TFrmRptXjyhHZ totals;
    run(totals);
    // The totals row for account 1 has to be current, because the Return below opens the ledger of
    // the current row.
    ASSERT_TRUE(totals.cdsQry->locate(u"ID"_s, {1}));
    const double totalsOpening = totals.cdsQry->value(u"JEA"_s).toDouble();
    const double totalsClosing = totals.cdsQry->value(u"JED"_s).toDouble();

    // A double-click on the row opens the account's ledger for the same dates.
    platform::ModalWindowHook hook;
    bool seen = false;
    hook.on(u"TfrmBbXjyhMx"_s, [&](QWidget* w) {
        auto* ledger = static_cast<TfrmBbXjyhMx*>(w);
        seen = true;
        EXPECT_EQ(ledger->labMC->text(), u"现金"_s);
        EXPECT_DOUBLE_EQ(ledger->openingBalance(), totalsOpening);
        EXPECT_DOUBLE_EQ(ledger->closingBalance(), totalsClosing);
        EXPECT_EQ(ledger->labQCYE->text(), u"800.00"_s);
        EXPECT_EQ(ledger->labQMYE->text(), u"715.00"_s);
        EXPECT_EQ(ledger->Label1->text(), u"现  金  银  行  明  细  帐"_s);
        EXPECT_EQ(cents(ledgerRows(*ledger, {u"RQ"_s, u"LX"_s, u"DJBH"_s, u"JEA"_s, u"JEB"_s})),
                  (Rows{{u"2025-03-02"_s, u"采购收货"_s, u"CS2025030101"_s, 0.0, 150.0},
                        {u"2025-03-08"_s, u"销售出库"_s, u"XS2025030101"_s, 260.0, 0.0},
                        {u"2025-03-12"_s, u"销售退货"_s, u"XT2025030001"_s, -50.0, 0.0},
                        {u"2025-03-14"_s, u"采购退货"_s, u"CT2025030101"_s, 0.0, -30.0},
                        {u"2025-03-15"_s, u"费用开支"_s, u"KZ2025030001"_s, 0.0, 75.0},
                        {u"2025-03-20"_s, u"帐户转出"_s, u""_s, 0.0, 100.0}}));
        // Each row's balance is the previous one plus JEA minus JEB, starting from 800: 650, +260
        // = 910, -50 = 860, +30 = 890 (the purchase return's -30), -75 = 815, -100 = 715.
        EXPECT_EQ(balances(*ledger),
                  (QStringList{u"650.00"_s, u"910.00"_s, u"860.00"_s, u"890.00"_s, u"815.00"_s, u"715.00"_s}));
        // The balance's footer is the closing balance; the amounts' are sums.
        const platform::DataGrid* grid = ledger->DBGrid1;
        // The balance column's footer shows the last balance rather than a sum. JEA's footer is
        // 260 - 50.
        EXPECT_EQ(grid->footerText(grid->findColumn(u"YE"_s)), u"715.00"_s);
        EXPECT_EQ(grid->footerText(grid->findColumn(u"JEA"_s)), u"210.00"_s);
        EXPECT_EQ(grid->footerText(0), u"合计"_s);
        // "打印", "预览" and "返回" on the tool bar.
        EXPECT_TRUE(ledger->btnPrint->isVisible());
        EXPECT_TRUE(ledger->btnClose->isVisible());
        EXPECT_TRUE(ledger->btnPreview->isVisible());
        EXPECT_EQ(ledger->aPreview->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
        // Esc closes the ledger, which lets the modal call started by the Return return.
        QTest::keyClick(ledger->DBGrid1, Qt::Key_Escape);
    });
    // The Return has to reach the grid, not the window.
    totals.DBGrid1->setFocus();
    QTest::keyClick(totals.DBGrid1, Qt::Key_Return);
    // Without this check, a hook that never ran would skip every expectation inside it without
    // anyone noticing.
    EXPECT_TRUE(seen);
    EXPECT_TRUE(dialogs->prompts().isEmpty());
    // The ledger gave its data set back closed.
    EXPECT_FALSE(dataBb->XjyhMx->isActive());
}

TEST_F(CashReportsTest, TheRunningBalanceIsNeverAnEditAndFollowsARereading) {
    TfrmBbXjyhMx ledger;
    ledger.FID = 2;
    ledger.FDateA = a;
    ledger.FDateB = b;
    ledger.show();
    platform::ClientDataSet* ds = ledger.workingDataSet();
    ASSERT_TRUE(ds && ds->isActive());
    // Account 2 starts at 5080: -120 gives 4960, the payment of 0 keeps 4960, then +500, +40 and
    // +100 make 5600.
    EXPECT_EQ(balances(ledger),
              (QStringList{u"4,960.00"_s, u"4,960.00"_s, u"5,460.00"_s, u"5,500.00"_s, u"5,600.00"_s}));
    // Writing the balances into the rows must not count as a pending change.
    EXPECT_EQ(ds->changeCount(), 0);

    // Another workstation stores a receipt of 1000 on 03-07; "全部" (Ctrl+A)
    // reads the rows again and the balances follow.
    exec(
        u"insert into XSSKZB(ID,DJBH,RQ,KHID,FKLX,SFKFSID,ZHID,YFJE,FKJE,JE,CZY,uFlag) values "
        "(2025030103,'XS2025030103',#2025-03-07#,1,1,2,2,1000,1000,1000,'SYS',1)"_s);
    // The reread starts from the third row rather than the first.
    ds->setRecNo(3);
    ledger.aAll->trigger();
    // The new 1000 on 03-07 sorts between the 03-06 and 03-10 rows, and every later balance moves
    // up by 1000.
    EXPECT_EQ(balances(ledger),
              (QStringList{u"4,960.00"_s, u"4,960.00"_s, u"5,960.00"_s, u"6,460.00"_s, u"6,500.00"_s, u"6,600.00"_s}));
    EXPECT_EQ(ledger.DBGrid1->footerText(ledger.DBGrid1->findColumn(u"YE"_s)), u"6,600.00"_s);
    EXPECT_EQ(ledger.labQMYE->text(), u"6,600.00"_s);
    EXPECT_EQ(ds->changeCount(), 0);
    // Ctrl+P previews the grid under the window's caption; printing and
    // export take the balances as shown, as numbers.
    QApplication::setActiveWindow(&ledger);
    QTest::keyClick(ledger.DBGrid1, Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(dialogs->prompts().size(), 1);  // the preview and nothing else
    EXPECT_EQ(dialogs->prompts()[0].kind, platform::ScriptedDialogService::Kind::PrintPreview);
    EXPECT_EQ(dialogs->prompts()[0].text, u"现金银行明细帐"_s);
    const auto table = ledger.DBGrid1->tableSource();
    // The table source shows the grid's six columns as displayed. Row index 2 is the new receipt,
    // and value() gives back the number behind the text.
    ASSERT_EQ(table->columnCount(), 6);
    EXPECT_EQ(table->title(5), u"余额"_s);
    EXPECT_EQ(table->text(2, 5), u"5,960.00"_s);
    EXPECT_EQ(table->value(5, 5), QVariant(6600.0));
    EXPECT_EQ(table->footer(5), u"6,600.00"_s);
    ledger.close();
}

TEST_F(CashReportsTest, IncomeAndExpenseReportsCountAuditedLinesByCategory) {
    TFrmRptSzHZ summary;
    run(summary);
    // JEB is income and JEA is expense. The draft and April expenses are missing, and each
    // category shows up once.
    EXPECT_EQ(cents(rows(summary, {u"BH"_s, u"MC"_s, u"JEB"_s, u"JEA"_s})),
              (Rows{{u"S01"_s, u"其它收入"_s, 40.0, 0.0},
                    {u"Z01"_s, u"房租水电"_s, 0.0, 50.0},
                    {u"Z02"_s, u"办公费用"_s, 0.0, 25.0}}));

    TFrmRptSzMx detail;
    run(detail);
    // The detail has one row per bill line, so KZ2025030001 appears twice, with 50 and 25.
    EXPECT_EQ(cents(rows(detail, {u"RQ"_s, u"LX"_s, u"DJBH"_s, u"JEB"_s, u"JEA"_s})),
              (Rows{{u"2025-03-15"_s, u"费用开支"_s, u"KZ2025030001"_s, 0.0, 50.0},
                    {u"2025-03-15"_s, u"费用开支"_s, u"KZ2025030001"_s, 0.0, 25.0},
                    {u"2025-03-18"_s, u"其它收入"_s, u"SR2025030001"_s, 40.0, 0.0}}));
    // One category by name (a quote in a name is text, not SQL); an unknown
    // name lists every category.
    const struct {
        const char* name;
        int rows;
    } picks[] = {{"房租水电", 1}, {"所有", 3}, {"没有'这类", 3}};
    for (const auto& p : picks) {
        SCOPED_TRACE(p.name);
        detail.CombLB->setEditText(QString::fromUtf8(p.name));
        detail.btnFind->click();
        EXPECT_EQ(rows(detail, {u"JEA"_s}).size(), p.rows);
    }
    EXPECT_TRUE(dialogs->prompts().isEmpty());
    EXPECT_TRUE(detail.CombLB->findText(u"办公费用"_s) >= 0);

    // The summary's row opens the category ledger for the same dates.
    ASSERT_TRUE(summary.cdsQry->locate(u"BH"_s, {u"Z01"_s}));
    platform::ModalWindowHook hook;
    bool seen = false;
    hook.on(u"TfrmBbSzMx"_s, [&](QWidget* w) {
        auto* ledger = static_cast<TfrmBbSzMx*>(w);
        seen = true;
        EXPECT_EQ(ledger->labBH->text(), u"Z01"_s);
        EXPECT_EQ(ledger->labMC->text(), u"房租水电"_s);
        EXPECT_EQ(cents(ledgerRows(*ledger, {u"DJBH"_s, u"JEA"_s, u"JEB"_s})), (Rows{{u"KZ2025030001"_s, 50.0, 0.0}}));
        ledger->DBGrid1->setFocus();
        QTest::keyClick(ledger->DBGrid1, Qt::Key_Return);  // the expense bill
        ledger->aExit->trigger();
    });
    summary.DBGrid1DblClick();
    EXPECT_TRUE(seen);
    EXPECT_EQ(opened, (QStringList{u"TfrmFykz 2025030001"_s}));
}

// The records are numbered from 1. Each row's expected window comes from its type (LX), and its id
// from the row's ID column.
TEST_F(CashReportsTest, EveryJournalRowOpensItsBillOrTransfer) {
    TFrmRptSzLsz journal;
    run(journal);
    QStringList expected;
    const QHash<QString, QString> windowOf{{u"采购收货"_s, u"TfrmPurIn"_s},    {u"采购付款"_s, u"TfrmCgfk"_s},
                                           {u"采购退货"_s, u"TfrmPurOut"_s},   {u"销售出库"_s, u"TfrmSalOunt"_s},
                                           {u"销售收款"_s, u"TfrmXssk"_s},     {u"销售退货"_s, u"TfrmSalIn"_s},
                                           {u"费用开支"_s, u"TfrmFykz"_s},     {u"其它收入"_s, u"TfrmQtsr"_s},
                                           {u"帐户转入"_s, u"TfrmYhckqkCk"_s}, {u"帐户转出"_s, u"TfrmYhckqkCk"_s}};
    journal.DBGrid1->setFocus();
    platform::ClientDataSet* ds = journal.cdsQry;
    for (int r = 1; r <= ds->recordCount(); ++r) {
        ds->setRecNo(r);
        // Both transfer rows map to the same viewer with the transfer's own ID, 1.
        expected << windowOf.value(ds->value(u"LX"_s).toString()) + u" "_s + ds->value(u"ID"_s).toString();
        QTest::keyClick(journal.DBGrid1, Qt::Key_Return);
    }
    EXPECT_EQ(opened, expected);
    EXPECT_EQ(opened.size(), 11);
    EXPECT_TRUE(dialogs->prompts().isEmpty());

    // and from the account ledger, by Enter and by a double-click
    opened.clear();
    TfrmBbXjyhMx ledger;
    ledger.FID = 1;
    ledger.FDateA = a;
    ledger.FDateB = b;
    ledger.show();
    // Row 6 of account 1's ledger is the transfer out, which opens as "TfrmYhckqkCk 1".
    ledger.workingDataSet()->setRecNo(6);
    ledger.DBGrid1->setFocus();
    QTest::keyClick(ledger.DBGrid1, Qt::Key_Return);
    // Model row 2 counts from 0, so it is the third row, the sales return on 03-12.
    const QRect cell = ledger.DBGrid1->visualRect(ledger.DBGrid1->gridModel()->index(2, 1));  // the sales return
    QTest::mouseClick(ledger.DBGrid1->viewport(), Qt::LeftButton, {},
                      cell.center());  // a view takes a double-click on the cell it pressed
    QTest::mouseDClick(ledger.DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(opened, (QStringList{u"TfrmYhckqkCk 1"_s, u"TfrmSalIn 2025030001"_s}));
    ledger.close();
}

}  // namespace

namespace {

// The column layout is saved for each LoginUserCode, so only the user who changed it sees the
// change.
TEST_F(CashReportsTest, LedgerFindsARowAndKeepsItsColumnLayoutPerUser) {
    const auto openLedger = [this](TfrmBbXjyhMx& ledger) {
        ledger.FID = 1;
        ledger.FDateA = a;
        ledger.FDateB = b;
        ledger.show();
    };
    {
        TfrmBbXjyhMx ledger;
        openLedger(ledger);
        const QStringList before = balances(ledger);
        // Ctrl+F: the universal find moves to the expense; nothing is filtered or changed.
        platform::ModalWindowHook hook;
        hook.on(u"TfrmFindPublic"_s, [](QWidget* w) {
            auto* find = static_cast<TfrmFindPublic*>(w);
            // The find looks in the 业务类型 column, and the hook's OK starts the search.
            find->edtCaption->setCurrentIndex(find->edtCaption->findText(u"业务类型"_s));
            find->edtName->setText(u"费用开支"_s);
            find->btOk->click();
        });
        ledger.DBGrid1->setFocus();
        QTest::keyClick(ledger.DBGrid1, Qt::Key_F, Qt::ControlModifier);
        EXPECT_EQ(hook.fired(), 1);
        // The expense is the fifth of the six rows. Finding only moves the cursor; the count stays
        // at 6.
        EXPECT_EQ(ledger.workingDataSet()->recNo(), 5);
        EXPECT_EQ(ledger.workingDataSet()->recordCount(), 6);
        EXPECT_EQ(balances(ledger), before);
        EXPECT_EQ(ledger.workingDataSet()->changeCount(), 0);

        // Ctrl+O: the bill number hidden, the balance moved before the amounts.
        hook.on(u"GridColumnChooser"_s, [](QWidget* w) {
            auto* chooser = static_cast<platform::GridColumnChooser*>(w);
            // Item 2 is DJBH. Row 5 is YE, and two moves up take it from after JEB to before JEA.
            // Layout text lists "field:visible" in column order.
            chooser->list()->item(2)->setCheckState(Qt::Unchecked);
            chooser->list()->setCurrentRow(5);
            chooser->upButton()->click();
            chooser->upButton()->click();
            chooser->accept();
        });
        QApplication::setActiveWindow(&ledger);  // the find dialog had it
        QTest::keyClick(ledger.DBGrid1, Qt::Key_O, Qt::ControlModifier);
        EXPECT_EQ(hook.fired(), 2);
        EXPECT_EQ(platform::GridColumnChooser::layoutText(ledger.DBGrid1), u"RQ:1,LX:1,DJBH:0,YE:1,JEA:1,JEB:1"_s);
        ledger.close();
    }
    // SYS made the change above and gets it back. ANOTHER has saved nothing, so it gets the grid's
    // initial order.
    const QString kept = u"RQ:1,LX:1,DJBH:0,YE:1,JEA:1,JEB:1"_s;
    const QString initial = u"RQ:1,LX:1,DJBH:1,JEA:1,JEB:1,YE:1"_s;
    const struct {
        const char* user;
        QString layout;
    } cases[] = {{"SYS", kept}, {"ANOTHER", initial}};
    // The signed-in code is restored after the loop, because the fixture's own user is needed
    // afterwards.
    const QString signedIn = LoginUserCode;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        LoginUserCode = QLatin1String(c.user);
        TfrmBbXjyhMx ledger;
        openLedger(ledger);
        EXPECT_EQ(platform::GridColumnChooser::layoutText(ledger.DBGrid1), c.layout);
        ledger.close();
    }
    LoginUserCode = signedIn;
    EXPECT_TRUE(dialogs->prompts().isEmpty());
}

TEST_F(CashReportsTest, TheCalculatorIsTheDesktopsOwnOrHidden) {
    QTemporaryDir bin;
    // The destructor puts PATH back even when an ASSERT returns early.
    struct PathBack {  // the search path comes back however the test ends
        QByteArray path = qgetenv("PATH");
        ~PathBack() { qputenv("PATH", path); }
    } pathBack;
    // An ASSERT in here only returns from the lambda; the test itself goes on.
    const auto program = [&](const char* name, const QByteArray& script) {
        QFile f(bin.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(script);
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    };
    // PATH holds only the empty directory, so no calculator installed on the system can be found.
    qputenv("PATH", bin.path().toLocal8Bit());
    {
        TfrmBbSzMx ledger;
        ledger.show();
        // With no program found, the action is both hidden and disabled.
        EXPECT_TRUE(TfrmComMx::calculatorProgram().isEmpty());
        EXPECT_FALSE(ledger.aCalculator->isVisible());
        EXPECT_FALSE(ledger.aCalculator->isEnabled());
        ledger.close();
    }
    // kcalc comes before xcalc; F11 starts it.
    program("xcalc", "#!/bin/sh\nexit 0\n");
    program("kcalc", "#!/bin/sh\nexit 0\n");
    EXPECT_EQ(TfrmComMx::calculatorProgram(), bin.filePath(u"kcalc"_s));
    {
        TfrmBbSzMx ledger;
        ledger.show();
        EXPECT_TRUE(ledger.aCalculator->isEnabled());
        QApplication::setActiveWindow(&ledger);
        ledger.DBGrid1->setFocus();
        QTest::keyClick(ledger.DBGrid1, Qt::Key_F11);
        // The start goes through the scripted dialog service, which records the program's path.
        const auto started = dialogs->prompts(platform::ScriptedDialogService::Kind::StartProgram);
        ASSERT_EQ(started.size(), 1);
        EXPECT_EQ(started[0].text, bin.filePath(u"kcalc"_s));
        ledger.close();
    }
}

}  // namespace

namespace {

TEST_F(CashReportsTest, TheLedgerOpensTheRealBillWindowReadOnly) {
    // Without the stand-ins: the program's own windows of the sales return and the purchase.
    useOwnWindows({"TfrmSalIn", "TfrmPurIn"});
    TfrmBbXjyhMx ledger;
    ledger.FID = 1;
    ledger.FDateA = a;
    ledger.FDateB = b;
    ledger.show();
    const struct {
        int row;
        const char* window;
        const char* number;
    } cases[] = {{3, "TfrmSalIn", "XT2025030001"}, {1, "TfrmPurIn", "CS2025030101"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        platform::ModalWindowHook hook;
        QString shown;
        bool viewOnly = false;
        hook.on(QLatin1String(c.window), [&](QWidget* w) {
            auto* bill = static_cast<TfrmComDj*>(w);
            shown = bill->FZbDataSet ? bill->FZbDataSet->value(u"DJBH"_s).toString() : QString();
            viewOnly = bill->FOpenMode == BillOpenMode::View;
            // The reject is queued, so it arrives through the event loop once the window's modal
            // call is running, and the key press below then returns.
            QMetaObject::invokeMethod(w, "reject", Qt::QueuedConnection);
        });
        ledger.workingDataSet()->setRecNo(c.row);
        QApplication::setActiveWindow(&ledger);
        ledger.DBGrid1->setFocus();
        QTest::keyClick(ledger.DBGrid1, Qt::Key_Return);
        EXPECT_EQ(hook.fired(), 1);
        EXPECT_EQ(shown, QLatin1String(c.number));
        EXPECT_TRUE(viewOnly);
    }
    EXPECT_TRUE(dialogs->prompts().isEmpty());
    ledger.close();
}

}  // namespace

namespace {

TEST_F(CashReportsTest, AnAccountDeletedSinceStillListsItsMovements) {
    // Account 4 has no ZH row; only the transfer refers to it.
    exec(
        u"insert into YHCKQK(ID,RQ,JSR,ZCZHID,ZRZHID,PH,JE,BZ,CZY) values (2,#2025-03-25#,'张伟',1,4,'',35,'','SYS')"_s);
    TfrmBbXjyhMx ledger;
    ledger.FID = 4;
    ledger.FDateA = a;
    ledger.FDateB = b;
    ledger.show();
    // A missing account leaves the name and the number blank, with no prompt.
    EXPECT_TRUE(ledger.labMC->text().isEmpty());
    EXPECT_TRUE(ledger.labYHZH->text().isEmpty());
    EXPECT_EQ(cents(ledgerRows(ledger, {u"LX"_s, u"JEA"_s})), (Rows{{u"帐户转入"_s, 35.0}}));
    // Without an account row the opening is 0, so the closing is just the 35 received.
    EXPECT_DOUBLE_EQ(ledger.openingBalance(), 0.0);
    EXPECT_DOUBLE_EQ(ledger.closingBalance(), 35.0);
    EXPECT_TRUE(ledger.aDj->isEnabled());
    EXPECT_TRUE(dialogs->prompts().isEmpty());
    ledger.close();
}

}  // namespace

namespace {

// The money bills and the transfer viewer of the program, opened from the journal.
TEST_F(CashReportsTest, TheJournalOpensTheMoneyBillsAndTheTransferViewer) {
    useOwnWindows({"TfrmFykz", "TfrmQtsr", "TfrmCgfk", "TfrmXssk", "TfrmYhckqkCk"});
    TFrmRptSzLsz journal;
    run(journal);
    platform::ClientDataSet* ds = journal.cdsQry;
    QStringList seen;
    for (int r = 1; r <= ds->recordCount(); ++r) {
        ds->setRecNo(r);
        const QString type = ds->value(u"LX"_s).toString();
        if (!QStringList{u"费用开支"_s, u"其它收入"_s, u"采购付款"_s, u"销售收款"_s, u"帐户转入"_s, u"帐户转出"_s}
                 .contains(type))
            continue;
        platform::ModalWindowHook hook;
        QString shown;
        const auto close = [](QWidget* w) { QMetaObject::invokeMethod(w, "reject", Qt::QueuedConnection); };
        // Bills are hooked by the common bill class name. The recorded name is the window's own
        // class, for example TfrmCgfk.
        hook.on(u"TfrmComDj"_s, [&](QWidget* w) {
            auto* bill = static_cast<TfrmComDj*>(w);
            shown = QLatin1String(w->metaObject()->className()) + u" "_s +
                    (bill->FZbDataSet ? bill->FZbDataSet->value(u"DJBH"_s).toString() : QString());
            close(w);
        });
        hook.on(u"TfrmYhckqkCk"_s, [&](QWidget* w) {
            auto* viewer = static_cast<TfrmYhckqkCk*>(w);
            // The transfer viewer shows the source account, the target account and the amount with
            // two decimals.
            shown = u"TfrmYhckqkCk "_s + viewer->lblZCZH->text() + u">"_s + viewer->lblZRZH->text() + u" "_s +
                    viewer->lblJE->text();
            close(w);
        });
        QApplication::setActiveWindow(&journal);
        journal.DBGrid1->setFocus();
        QTest::keyClick(journal.DBGrid1, Qt::Key_Return);
        EXPECT_EQ(hook.fired(), 1) << type.toStdString();
        seen << type + u": "_s + shown;
    }
    // The order follows the journal rows. Both transfer rows open transfer 1, so they show the
    // same 现金>工商银行 100.00.
    EXPECT_EQ(seen, (QStringList{u"采购付款: TfrmCgfk CF2025030001"_s, u"采购付款: TfrmCgfk CF2025030002"_s,
                                 u"销售收款: TfrmXssk XS2025030102"_s, u"其它收入: TfrmQtsr SR2025030001"_s,
                                 u"帐户转入: TfrmYhckqkCk 现金>工商银行 100.00"_s, u"费用开支: TfrmFykz KZ2025030001"_s,
                                 u"帐户转出: TfrmYhckqkCk 现金>工商银行 100.00"_s}));
    EXPECT_TRUE(dialogs->prompts().isEmpty());
}

// A till sale paid in two ways moves each amount into its own account, on
// the sale's day whatever its time: 60 by bank transfer, and 40 of a 50 in
// cash (the change stays in the till). A held sale moves nothing.
TEST_F(CashReportsTest, ATillSalePaidTwoWaysMovesEachAmountIntoItsAccount) {
    // Only PS2025039001 has payment rows: 60 into account 2, and into account 1 the 40 due out of
    // 50 handed over with 10 in change. PS2025039002 has none.
    server->runAsServer(
        "001",
        "insert into LSKDZB(ID, DJBH, RQ, CKID, JE, CZY, YWY, uFlag, BillType) values "
        "(2025039001, 'PS2025039001', '2025-03-31 18:30:00', 1, 100, 'SYS', 'SYS', 0, ''), "
        "(2025039002, 'PS2025039002', '2025-03-31 18:40:00', 1, 30, 'SYS', 'SYS', 0, '1');"
        "insert into LSKD(ZBID, HH, RQ, CKID, HPID, SL, DJ, NSL, DJBH) values "
        "(2025039001, 1, '2025-03-31', 1, 1, 1, 100, 1, 'PS2025039001'), "
        "(2025039002, 1, '2025-03-31', 1, 1, 1, 30, 1, 'PS2025039002');"
        "insert into LSKDFK(ID, ZBID, XH, SFKFSID, ZHID, JE, SSJE, ZL) values "
        "(202503900101, 2025039001, 1, 2, 2, 60, 60, 0), (202503900102, 2025039001, 2, 1, 1, 40, 50, 10)");

    TFrmRptXjyhHZ totals;
    run(totals);
    // 现金 takes in 210 + 40 and closes at 800 + 250 - 295 = 755. 工商银行 takes in 640 + 60 and closes
    // at 5660.
    EXPECT_EQ(cents(rows(totals, {u"ID"_s, u"JEA"_s, u"JEB"_s, u"JEC"_s, u"JED"_s})),
              (Rows{{1, 800.0, 250.0, 295.0, 755.0}, {2, 5080.0, 700.0, 120.0, 5660.0}, {3, 300.0, 0.0, 0.0, 300.0}}));

    TFrmRptSzLsz journal;
    run(journal);
    // This keeps only the rows whose type (LX, column 2) is 零售.
    Rows till;
    for (const QVariantList& r :
         cents(rows(journal, {u"ZHMC"_s, u"RQ"_s, u"LX"_s, u"DH"_s, u"JEA"_s, u"JEB"_s, u"SFKFSMC"_s})))
        if (r.value(2) == u"零售"_s) till << r;
    EXPECT_EQ(till, (Rows{{u"工商银行"_s, u"2025-03-31"_s, u"零售"_s, u"PS2025039001"_s, 60.0, 0.0, u"银行转帐"_s},
                          {u"现金"_s, u"2025-03-31"_s, u"零售"_s, u"PS2025039001"_s, 40.0, 0.0, u"现金"_s}}));

    // a period ending the day before leaves the sale to the next one
    TfrmBbXjyhMx ledger;
    ledger.FID = 2;
    ledger.FDateA = a;
    ledger.FDateB = QDate(2025, 3, 30);
    ledger.show();
    // The period ends on 03-30, so the closing stays at the 5600 it had without the sale.
    EXPECT_DOUBLE_EQ(ledger.closingBalance(), 5600.0);
    ledger.close();
}

// The account totals agree with the balance the server keeps for every
// account at the period's end.
TEST_F(CashReportsTest, TotalsAgreeWithTheKeptAccountBalances) {
    TFrmRptXjyhHZ totals;
    totals.show();
    totals.dtpRqa->setDate(a);
    // A period to year's end takes in April as well, so 现金 closes at 715 - 10 = 705.
    totals.dtpRqb->setDate(QDate(2025, 12, 31));
    totals.btnFind->click();
    ASSERT_EQ(totals.cdsQry->recordCount(), 3);
    for (int r = 1; r <= 3; ++r) {
        totals.cdsQry->setRecNo(r);
        SCOPED_TRACE(totals.cdsQry->value(u"MC"_s).toString().toStdString());
        // The allowed difference is half a cent.
        EXPECT_NEAR(totals.cdsQry->value(u"JED"_s).toDouble(),
                    scalar(u"select QMJE from ZH where ID = "_s + totals.cdsQry->value(u"ID"_s).toString()).toDouble(),
                    0.005);
    }
}

}  // namespace
TEST_F(CashReportsTest, CtrlDPrintsTheLedgerThroughALayoutTheUserDesigns) {
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
    // The layout file is written under this temporary data home. The old value is put back at the
    // end.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    platform::ModalWindowHook hook;
    TfrmBbXjyhMx ledger;
    ledger.FID = 2;
    ledger.FDateA = a;
    ledger.FDateB = b;
    ledger.show();
    // Ctrl+D only reaches an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ledger));
    platform::ClientDataSet* ds = ledger.workingDataSet();
    ASSERT_TRUE(ds && ds->recordCount() > 2);
    QStringList bills;
    // Transfers have no bill number, so only non-empty numbers are expected in the preview.
    for (int r = 0; r < ds->recordCount(); ++r)
        if (const QString no = ds->valueAt(r, ds->fieldByName(u"DJBH"_s)->index()).toString(); !no.isEmpty())
            bills << no;
    ASSERT_FALSE(bills.isEmpty());
    // Row 2 is selected so the test can check that the cursor comes back to it after designing.
    ds->setRecNo(2);
    QString layoutFile;
    bool designed = false;
    // The name dialog gives the new layout the name 月报.
    hook.on(u"frmInputString"_s, [](QWidget* w) {
        w->findChild<QLineEdit*>(u"Edit1"_s)->setText(u"月报"_s);
        w->findChild<QPushButton*>(u"btnOk"_s)->click();
    });
    hook.on(u"frmSetPrint"_s, [&](QWidget* w) {
        auto* designer = static_cast<printing::TfrmSetPrint*>(w);
        designed = true;
        EXPECT_EQ(designer->windowTitle(), u"资料打印"_s);
        designer->findChild<QPushButton*>(u"btnAdd"_s)->click();
        layoutFile = designer->store().fileOf(u"月报"_s);
        designer->findChild<QPushButton*>(u"btnPreview"_s)->click();
        designer->reject();
    });
    QTest::keyClick(&ledger, Qt::Key_D, Qt::ControlModifier);
    ASSERT_TRUE(designed);
    // The file is named after the form with its leading T removed, then the layout name.
    EXPECT_EQ(QFileInfo(layoutFile).fileName(), u"frmBbXjyhMx_月报.ini"_s);
    EXPECT_TRUE(layoutFile.startsWith(home.path()));
    EXPECT_TRUE(QFileInfo::exists(layoutFile));
    // The ledger is back on its row, its controls enabled and Esc its own again.
    EXPECT_EQ(ds->recNo(), 2);
    EXPECT_FALSE(ds->controlsDisabled());
    EXPECT_EQ(ledger.aExit->shortcut(), QKeySequence(Qt::Key_Escape));

    // The preview's document: the ledger's caption as title and its bill numbers.
    const auto previews = dialogs->prompts(platform::ScriptedDialogService::Kind::PrintPreview);
    ASSERT_EQ(previews.size(), 1);
    // The recorded preview is painted into a PDF so its text can be checked.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(home.filePath(u"ledger.pdf"_s));
    previews[0].paint(printer);
    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    // Without pdftotext, the text check is skipped.
    if (!pdftotext.isEmpty()) {
        QProcess p;
        p.start(pdftotext, {u"-layout"_s, home.filePath(u"ledger.pdf"_s), u"-"_s});
        p.waitForFinished(30000);
        // KC normalisation makes compatibility forms in the extracted text compare equal to the
        // title and bill numbers.
        const QString text = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
        EXPECT_TRUE(text.contains(ledger.windowTitle())) << text.toStdString();
        for (const QString& no : bills) EXPECT_TRUE(text.contains(no)) << no.toStdString();
    }
    ledger.close();
    qputenv("XDG_DATA_HOME", oldHome);
}
