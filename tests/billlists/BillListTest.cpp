// The bill lists driven as a user drives them: date range, status tabs and
// kinds, Enter in the date pickers, opening bills in their modes, deleting.

#include "../bills/TestBill.h"
#include "ListFixture.h"

#include "bills/BillWindows.h"
#include "bills/OpenBillByType.h"
#include "bills/TFrmPdWork.h"
#include "bills/TfrmPurInWork.h"
#include "bills/TfrmStockLlWork.h"
#include "bills/TfrmStockTlWork.h"
#include "bills/TfrmStockdbWork.h"
#include "commands/MenuCommands.h"
#include "pos/TfrmLskdWork.h"
#include "widgets/DBNavigator.h"
#include "widgets/DataGrid.h"
#include "widgets/ModalWindowHook.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QPointer>
#include <QScreen>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

using platform::ClientDataSet;

// Each case writes its CurrentWork keys into a settings file and checks the range that
// DefaultListDateRange derives for the given day. For example, ItemIndex=2 with Day=7 on
// 2025-03-03 goes seven days back, to 2025-02-24. ItemIndex=1 on the leap day 2024-02-29 spans
// 2024-02-01 to 2024-02-29. ItemIndex=4 is the only case whose range is not filtered.
TEST(ListDateRangeTest, RangesComeFromTheSettingsFile) {
    QTemporaryDir dir;
    int n = 0;
    const QDate day(2005, 2, 14);
    // As the expectations show, the ItemIndex values mean: 0 today, 1 the month of today, 2 Day
    // days back to today, 3 DateA to DateB, 4 every date. When a kind's keys are missing, the
    // range falls back to today alone.
    const struct {
        const char* ini;  // CurrentWork keys
        QDate today, from, to;
        bool filtered;
    } cases[] = {
        {"", day, day, day, true},  // no file: today
        {"ItemIndex=0", day, day, day, true},
        {"ItemIndex=1", day, QDate(2005, 2, 1), QDate(2005, 2, 28), true},
        {"ItemIndex=1", QDate(2024, 2, 29), QDate(2024, 2, 1), QDate(2024, 2, 29), true},
        {"ItemIndex=1", QDate(2025, 12, 31), QDate(2025, 12, 1), QDate(2025, 12, 31), true},
        {"ItemIndex=2\nDay=7", QDate(2025, 3, 3), QDate(2025, 2, 24), QDate(2025, 3, 3), true},
        {"ItemIndex=2", day, day, day, true},  // no Day: none back
        {"ItemIndex=3\nDateA=2005-01-05\nDateB=2005-01-20", day, QDate(2005, 1, 5), QDate(2005, 1, 20), true},
        {"ItemIndex=3", day, day, day, true},
        {"ItemIndex=4", day, day, day, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        // a file of its own per case: settings files are cached by name and time
        const QString file = dir.filePath(QStringLiteral("SystemSet%1.ini").arg(++n));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // For an empty key string nothing is written, so the file exists but holds no CurrentWork
        // section, and the first case expects today from it.
        if (*c.ini) f.write(QByteArray("[CurrentWork]\n") + c.ini + "\n");
        f.close();
        const ListDateRange r = DefaultListDateRange(file, c.today);
        EXPECT_EQ(r.from, c.from);
        EXPECT_EQ(r.to, c.to);
        EXPECT_EQ(r.filtered, c.filtered);
    }
}

namespace {

// What a bill window saw when a list or the bill opener showed it.
struct Opened {
    // These defaults stand where ProbeBill has no header dataset to read: Modify, no number, and
    // navigation taken as enabled.
    BillOpenMode mode = BillOpenMode::Modify;
    QString billNo;
    bool readOnly = false;
    bool singleBill = false;
    bool inserting = false;
    bool priorEnabled = true;
};

// The purchase receipt window as far as the lists need it: it records how it
// was opened and closes at once.
class ProbeBill : public TestBill {
public:
    explicit ProbeBill(QList<Opened>* log, QWidget* parent = nullptr) : TestBill(parent), m_log(log) {}
    // Replaces the modal loop so the test never waits for a user. The window records what it shows
    // and then closes itself with done(0). The mode is read before show(); the dataset's state and
    // the actions are read after it, as the window displays them.
    int exec() override {
        Opened o;
        o.mode = FOpenMode;  // as the opener set it
        show();
        o.readOnly = FZbDataSet && FZbDataSet->isReadOnly();
        // Counts as a single bill only when the flag is set and the record navigator is also
        // disabled, so a flag alone does not pass.
        o.singleBill = FSingleBill && !DBNavigator1->isEnabled();
        o.inserting = FZbDataSet && FZbDataSet->state() == platform::DataSetState::Insert;
        // True if either Prior or Next is enabled, so the check fails when any stepping between
        // bills is left on.
        o.priorEnabled = aPrior->isEnabled() || aNext->isEnabled();
        if (FZbDataSet) {
            // The new row is cancelled before the number is read, so a window opened for New
            // leaves no pending insert behind when it closes.
            if (o.inserting) FZbDataSet->cancel();
            o.billNo = FZbDataSet->isEmpty() ? QString() : FZbDataSet->value(QStringLiteral("DJBH")).toString();
        }
        m_log->append(o);
        done(0);
        return 0;
    }

private:
    QList<Opened>* m_log;
};

// Reroutes the "TfrmPurIn" bill window to ProbeBill for each test. Every request is logged in
// requests and every opening in opened. TearDown puts the previous factory back before the base
// fixture tears down, so later tests see the real window.
class BillLists : public ListFixture {
protected:
    void SetUp() override {
        ListFixture::SetUp();
        previous = commands::registry().billWindows.replace(QStringLiteral("TfrmPurIn"),
                                                            [this](const BillWindowRequest& r) -> TfrmComDj* {
                                                                requests << r;
                                                                return new ProbeBill(&opened, r.parent);
                                                            });
    }
    void TearDown() override {
        commands::registry().billWindows.replace(QStringLiteral("TfrmPurIn"), previous);
        ListFixture::TearDown();
    }

    // The kind is set before the window is shown. An empty kind skips SetBillKind, so the list
    // keeps its own kind.
    template <class List>
    List* show(const QString& kind = QString()) {
        auto* w = new List;
        if (!kind.isEmpty()) w->SetBillKind(kind);
        w->show();
        QApplication::setActiveWindow(w);
        return w;
    }

    // The status tabs as the tests use them: 0 every bill, 1 bills with flag 0 (not audited), 2
    // bills with flag 1 (audited).
    static void selectTab(TfrmComDczb* w, int tab) { w->TabStatus->setCurrentIndex(tab); }

    QList<Opened> opened;
    QList<BillWindowRequest> requests;
    BillWindowFactory previous;
};

}  // namespace

// Five stock bills, set by flag and kind. The dated cases keep only the 2025-03-14 bills, and
// switching the dates off adds the February bills of each kind.
TEST_F(BillLists, StatusTabsAndKindsFilterWithAndWithoutTheDateRange) {
    bill(u"KCPDZB"_s, u"KCPD"_s, u"PD2025030001"_s, u"2025-03-14"_s, 1, u"KCPD"_s);
    bill(u"KCPDZB"_s, u"KCPD"_s, u"PD2025030002"_s, u"2025-03-14"_s, 0, u"KCPD"_s);
    bill(u"KCPDZB"_s, u"KCPD"_s, u"PD2025030003"_s, u"2025-03-14"_s, 1, u"KCTZ"_s);
    bill(u"KCPDZB"_s, u"KCPD"_s, u"PD2025020001"_s, u"2025-02-10"_s, 1, u"KCPD"_s);
    bill(u"KCPDZB"_s, u"KCPD"_s, u"PD2025020002"_s, u"2025-02-11"_s, 0, u"KCTZ"_s);

    // the stock-take menu item opens the list (a child window) in its kind; the
    // adjustment item turns the open list to its own kind
    const auto openList = [](const char* item) -> TFrmPdWork* {
        EXPECT_TRUE(commands::runMenuCommand(QLatin1String(item), nullptr));
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* list = qobject_cast<TFrmPdWork*>(w); list && list->isVisible()) return list;
        return nullptr;
    };
    TFrmPdWork* list = openList("mnuKcpd");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("盘点单总表"));
    EXPECT_EQ(numbers(list->FDataSet), (QStringList{u"PD2025030001"_s, u"PD2025030002"_s}));
    // The adjustment command must reuse the open list, not make a second one, and the list's rows
    // must switch to the KCTZ bill.
    EXPECT_EQ(openList("mnuKctz"), list);
    EXPECT_EQ(numbers(list->FDataSet), QStringList{u"PD2025030003"_s});
    list->closeWindow();
    // Flushes the deferred deletes, so the closed list is really gone before each case makes a
    // list of its own.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const struct {
        const char* kind;
        bool dates;
        int tab;
        QStringList expected;
    } cases[] = {
        {"KCPD", true, 1, {u"PD2025030002"_s}},
        {"KCPD", true, 2, {u"PD2025030001"_s}},
        {"KCPD", false, 0, {u"PD2025020001"_s, u"PD2025030001"_s, u"PD2025030002"_s}},
        {"KCPD", false, 1, {u"PD2025030002"_s}},
        {"KCPD", false, 2, {u"PD2025020001"_s, u"PD2025030001"_s}},
        {"KCTZ", true, 0, {u"PD2025030003"_s}},
        {"KCTZ", false, 0, {u"PD2025020002"_s, u"PD2025030003"_s}},
        {"KCTZ", false, 1, {u"PD2025020002"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.dates ? " dates " : " all dates ") + std::to_string(c.tab));
        auto* w = show<TFrmPdWork>(QLatin1String(c.kind));
        EXPECT_EQ(w->windowTitle(),
                  c.kind == std::string("KCTZ") ? QStringLiteral("库存调整单总表") : QStringLiteral("盘点单总表"));
        // Clicking the date box switches the range off, which disables the pickers. This is
        // checked on the next line for both kinds of case.
        if (!c.dates) w->CheckBox1->click();
        EXPECT_EQ(w->dtpRqa->isEnabled(), c.dates);
        selectTab(w, c.tab);
        // Without dates, the rows come in date order: PD2025020001 from February comes before both
        // March bills.
        EXPECT_EQ(numbers(w->FDataSet), c.expected);
        w->closeWindow();
    }
}

// A month's ten-thousandth bill has a number one digit longer: the list still
// reads in date order, and within a day in number order. A list first opened
// fills the screen.
TEST_F(BillLists, AListFillsTheScreenAndReadsInDateThenNumberOrder) {
    // The four-digit number sequence overflows on 2026-12-31. A plain text sort would put
    // CS20261210000 before CS2026129999, because '1' sorts before '9' at the ninth character. The
    // expected order follows the numeric ID instead: 2026129999 comes before 20261210000.
    bill(u"CGSHZB"_s, u"CGSH"_s, u"CS2027010001"_s, u"2027-01-02"_s, 1);
    bill(u"CGSHZB"_s, u"CGSH"_s, u"CS20261210000"_s, u"2026-12-31"_s, 1);
    bill(u"CGSHZB"_s, u"CGSH"_s, u"CS2026129999"_s, u"2026-12-31"_s, 1);
    bill(u"CGSHZB"_s, u"CGSH"_s, u"CS2026129998"_s, u"2026-12-30"_s, 1);
    auto* w = show<TfrmPurInWork>();
    // A list on its first opening takes the primary screen's whole available area.
    EXPECT_EQ(w->geometry(), QGuiApplication::primaryScreen()->availableGeometry());
    w->CheckBox1->click();  // every date
    EXPECT_EQ(numbers(w->FDataSet),
              (QStringList{u"CS2026129998"_s, u"CS2026129999"_s, u"CS20261210000"_s, u"CS2027010001"_s}));
    w->closeWindow();
}

TEST_F(BillLists, DefaultRangeComesBackWithItsAction) {
    bill(u"CGSHZB"_s, u"CGSH"_s, u"CS2025030001"_s, u"2025-03-14"_s, 0);
    bill(u"CGSHZB"_s, u"CGSH"_s, u"CS2025030002"_s, u"2025-03-02"_s, 0);
    bill(u"CGSHZB"_s, u"CGSH"_s, u"CS2025020001"_s, u"2025-02-27"_s, 0);
    // Settings range 1 is the month of today, so the list covers 2025-03-01 to 2025-03-31 and
    // leaves out the bill of 2025-02-27.
    writeSettings(1);
    auto* w = show<TfrmPurInWork>();
    EXPECT_EQ(w->dtpRqa->date(), QDate(2025, 3, 1));
    EXPECT_EQ(w->dtpRqb->date(), QDate(2025, 3, 31));
    EXPECT_EQ(numbers(w->FDataSet), (QStringList{u"CS2025030002"_s, u"CS2025030001"_s}));  // by date
    EXPECT_TRUE(w->Panel1->isVisible());
    // The footer sums JE over the two March bills: 7 + 7 = 14.00.
    EXPECT_EQ(w->DBGrid1->footerText(w->DBGrid1->findColumn(QStringLiteral("JE"))), QStringLiteral("14.00"));

    // F2 switches the date filter off; the default range puts it back
    QTest::keyClick(w->DBGrid1, Qt::Key_F2);
    EXPECT_FALSE(w->CheckBox1->isChecked());
    EXPECT_EQ(numbers(w->FDataSet).size(), 3);
    // The default-range action reads the settings file again and checks the date box once more.
    w->aDefDate->trigger();
    EXPECT_TRUE(w->CheckBox1->isChecked());
    EXPECT_EQ(numbers(w->FDataSet).size(), 2);

    // a range of "every date" in the settings file leaves the box unchecked
    writeSettings(4);
    w->aDefDate->trigger();
    EXPECT_FALSE(w->CheckBox1->isChecked());
    EXPECT_FALSE(w->dtpRqb->isEnabled());
    EXPECT_EQ(numbers(w->FDataSet).size(), 3);
}

TEST_F(BillLists, EnterInADatePickerRequeriesAndEnterInTheGridOpensTheBill) {
    bill(u"CGSHZB"_s, u"CGSH"_s, u"CS2025030001"_s, u"2025-03-14"_s, 0);
    bill(u"CGSHZB"_s, u"CGSH"_s, u"CS2025030002"_s, u"2025-03-10"_s, 0);
    auto* w = show<TfrmPurInWork>();
    ASSERT_EQ(numbers(w->FDataSet), QStringList{u"CS2025030001"_s});

    // F4 goes to the first picker; Enter there re-queries and hands the focus back
    QTest::keyClick(w->DBGrid1, Qt::Key_F4);
    ASSERT_EQ(QApplication::focusWidget(), w->dtpRqa);
    w->dtpRqa->setDate(QDate(2025, 3, 1));
    // Return in a picker re-queries with the new start date and must not open a bill. The
    // 2025-03-10 bill now joins the list ahead of the one of 2025-03-14.
    QTest::keyClick(w->dtpRqa, Qt::Key_Return);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(numbers(w->FDataSet), (QStringList{u"CS2025030002"_s, u"CS2025030001"_s}));  // by date
    EXPECT_EQ(QApplication::focusWidget(), w->DBGrid1);

    // Enter in the grid opens the current bill; Insert starts a new one; View shows it
    w->FDataSet->first();
    // Return opens the current row in Modify. Insert opens a new bill. Then View opens the first
    // row read-only. Together they give the three openings checked below.
    QTest::keyClick(w->DBGrid1, Qt::Key_Return);
    QTest::keyClick(w->DBGrid1, Qt::Key_Insert);
    w->FDataSet->first();  // (the list reread after the new bill)
    w->aView->trigger();
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[0].mode, BillOpenMode::Modify);
    EXPECT_EQ(opened[0].billNo, QStringLiteral("CS2025030002"));
    EXPECT_FALSE(opened[0].readOnly);
    EXPECT_EQ(opened[1].mode, BillOpenMode::New);
    EXPECT_TRUE(opened[1].inserting);
    EXPECT_EQ(opened[2].mode, BillOpenMode::View);
    EXPECT_TRUE(opened[2].readOnly);
    EXPECT_EQ(opened[2].billNo, QStringLiteral("CS2025030002"));
    EXPECT_FALSE(requests[0].fromList);

    // without its bill window the list still shows its bills, but opens none
    commands::registry().billWindows.replace(QStringLiteral("TfrmPurIn"), {});
    w->aRefresh->trigger();
    EXPECT_FALSE(w->aModify->isEnabled());
    EXPECT_FALSE(w->aView->isEnabled());
    QTest::keyClick(w->DBGrid1, Qt::Key_Return);
    EXPECT_EQ(opened.size(), 3);
}

TEST_F(BillLists, DeleteTakesTheWholeDraftAndRefusesAnAuditedBill) {
    bill(u"CGSHZB"_s, u"CGSH"_s, u"CS2025030001"_s, u"2025-03-14"_s, 1);
    bill(u"CGSHZB"_s, u"CGSH"_s, u"CS2025030002"_s, u"2025-03-14"_s, 0);
    // A ledger row for the audited bill. It must survive the refused delete, along with the bill's
    // line.
    exec(
        QStringLiteral("insert into Inv_ItemList(RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,JE,CKID) "
                       "values (#2025-03-14#,'CS',1,'CS2025030001',1,1,2,3.5,7,1)"));
    auto* w = show<TfrmPurInWork>();
    // This list hides its delete button; the delete is reached only through the shortcut below.
    EXPECT_FALSE(w->btnDel->isVisible());

    // Ctrl+Delete still reaches the delete, which keeps audited bills
    ASSERT_TRUE(w->FDataSet->locate(QStringLiteral("DJBH"), {QStringLiteral("CS2025030001")}));
    QTest::keyClick(w->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("本单据已经审核,不能删除。请反审后再删除单据")});
    // Lines point at their header by ZBID, which is the number of the DJBH. So the audited bill's
    // one line is still there after the refusal.
    EXPECT_EQ(count(u"select count(*) from CGSH where ZBID = 2025030001"_s), 1);
    EXPECT_EQ(ledgerRows(QStringLiteral("CS2025030001")), 1);

    ASSERT_TRUE(w->FDataSet->locate(QStringLiteral("DJBH"), {QStringLiteral("CS2025030002")}));
    // Answers the confirmation prompt with Yes. Its text must then be the last message, and the
    // header and its lines must both be gone.
    dialogs->queueAnswer(platform::Yes);
    QTest::keyClick(w->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(messages().last(), QStringLiteral("确定要删除此项资料吗?"));
    EXPECT_EQ(count(u"select count(*) from CGSHZB where ID = 2025030002"_s), 0);
    EXPECT_EQ(count(u"select count(*) from CGSH where ZBID = 2025030002"_s), 0);
    EXPECT_EQ(numbers(w->FDataSet), QStringList{u"CS2025030001"_s});
}

// Whichever control has the focus (a date picker, the date box), the list's
// delete takes the whole bill of its current row, never its header alone.
TEST_F(BillLists, DeleteFromAnyControlOfTheListTakesTheWholeBill) {
    bill(u"CGSHZB"_s, u"CGSH"_s, u"CS2025030001"_s, u"2025-03-14"_s, 0);
    bill(u"CGSHZB"_s, u"CGSH"_s, u"CS2025030002"_s, u"2025-03-14"_s, 0);
    auto* w = show<TfrmPurInWork>();
    const struct {
        const char* billNo;
        QWidget* focus;
    } roads[] = {{"CS2025030001", w->dtpRqa}, {"CS2025030002", w->CheckBox1}};
    for (const auto& road : roads) {
        SCOPED_TRACE(road.billNo);
        const QString no = QLatin1String(road.billNo);
        ASSERT_TRUE(w->FDataSet->locate(QStringLiteral("DJBH"), {no}));
        road.focus->setFocus();
        dialogs->queueAnswer(platform::Yes);
        QTest::keyClick(road.focus, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(count(u"select count(*) from CGSHZB where DJBH = '"_s + no + u"'"_s), 0);
        EXPECT_EQ(count(u"select count(*) from CGSH where DJBH = '"_s + no + u"'"_s), 0);
    }
    // Two log entries are expected, one for each bill deleted by the two controls.
    EXPECT_EQ(count(u"select count(*) from AppLog where CZ like '删除单据 CS202503000*'"_s), 2);
}

// The server sums a long list's footer; once the list is filtered, the
// footer adds the rows it shows.
TEST_F(BillLists, AFilteredListsFooterSumsTheRowsItShows) {
    // 60 bills, numbered CS2025030001 to CS2025030060 by the two-digit argument. Each carries a JE
    // of 7, so the footer totals 60 × 7 = 420.
    for (int i = 1; i <= 60; ++i)
        bill(u"CGSHZB"_s, u"CGSH"_s, QStringLiteral("CS20250300%1").arg(i, 2, 10, QLatin1Char('0')), u"2025-03-14"_s,
             0);
    auto* w = show<TfrmPurInWork>();
    // The list has not fetched every row, so the 420 can only come from the server's sum, not from
    // the rows on hand.
    ASSERT_TRUE(w->FDataSet->hasMoreRows());
    w->SumFooter();
    const int je = w->DBGrid1->findColumn(u"JE"_s);
    EXPECT_EQ(w->DBGrid1->footerSum(je), 420.0);

    // The filter keeps CS2025030001 and CS2025030002 only, so the recomputed footer must be 2 × 7
    // = 14, the sum of the rows shown.
    w->FDataSet->events().onFilterRecord = [](ClientDataSet& ds) {
        return ds.value(u"DJBH"_s).toString() <= u"CS2025030002"_s;
    };
    w->FDataSet->setFiltered(true);
    w->SumFooter();
    EXPECT_EQ(w->DBGrid1->footerSum(je), 14.0);
}

TEST_F(BillLists, RetailListDeletesLinesLedgerRowsAndHeaderTogether) {
    // sales on hold (a paid one is never deleted), with ledger rows left behind
    for (const char* no : {"PS2025030001", "PS2025030002"}) {
        // BillType '1' puts the sale on hold, which makes it deletable. Its ledger row carries
        // Flag -1.
        bill(u"LSKDZB"_s, u"LSKD"_s, QLatin1String(no), u"2025-03-14 10:30:00"_s, 0);
        exec(QStringLiteral("update LSKDZB set BillType = '1' where DJBH = '%1'").arg(QLatin1String(no)));
        exec(QStringLiteral("insert into Inv_ItemList(RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,JE,CKID) "
                            "values (#2025-03-14#,'PS',-1,'%1',1,1,2,3.5,7,1)")
                 .arg(QLatin1String(no)));
    }
    auto* w = show<TfrmLskdWork>();
    // sales stamped with a time of day are inside today's range
    ASSERT_EQ(numbers(w->FDataSet), (QStringList{u"PS2025030001"_s, u"PS2025030002"_s}));
    EXPECT_TRUE(w->btnDel->isVisible());

    dialogs->queueAnswer(platform::Yes);
    // The delete takes the current row, the first sale: its header, lines and ledger row go
    // together. The second sale's ledger row must stay.
    w->btnDel->click();
    EXPECT_EQ(count(u"select count(*) from LSKDZB where ID = 2025030001"_s), 0);
    EXPECT_EQ(count(u"select count(*) from LSKD where ZBID = 2025030001"_s), 0);
    EXPECT_EQ(ledgerRows(QStringLiteral("PS2025030001")), 0);
    EXPECT_EQ(ledgerRows(QStringLiteral("PS2025030002")), 1);
    EXPECT_EQ(numbers(w->FDataSet), QStringList{u"PS2025030002"_s});

    // No keeps the sale
    dialogs->queueAnswer(platform::No);
    w->btnDel->click();
    EXPECT_EQ(count(u"select count(*) from LSKD where ZBID = 2025030002"_s), 1);
}

TEST_F(BillLists, BillOpenerShowsARegisteredWindowReadOnlyOnItsOwn) {
    bill(u"CGSHZB"_s, u"CGSH"_s, u"CS2025030001"_s, u"2025-03-14"_s, 1);
    // The opener is given a bill kind text and the header ID 2025030001. It must show the window
    // in View on that one bill, read-only, with Prior and Next off and no prompt.
    EXPECT_TRUE(OpenBillByType(QStringLiteral("挂帐采购"), 2025030001));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].mode, BillOpenMode::View);
    EXPECT_EQ(opened[0].billNo, QStringLiteral("CS2025030001"));
    EXPECT_TRUE(opened[0].readOnly);
    EXPECT_TRUE(opened[0].singleBill);
    EXPECT_FALSE(opened[0].priorEnabled);
    EXPECT_TRUE(dialogs->prompts().isEmpty());
}

TEST_F(BillLists, EveryListShowsItsBillsByDateStatusAndKind) {
    bill(u"CGSHZB"_s, u"CGSH"_s, u"CS2025030001"_s, u"2025-03-14"_s, 1);
    bill(u"LLZB"_s, u"LL"_s, u"LL2025030001"_s, u"2025-03-14"_s, 1, u"ll"_s);
    bill(u"LLZB"_s, u"LL"_s, u"LS2025030002"_s, u"2025-03-14"_s, 1, u"ls"_s);
    bill(u"TLZB"_s, u"TL"_s, u"TL2025030001"_s, u"2025-03-14"_s, 1);
    bill(u"KCPDZB"_s, u"KCPD"_s, u"PD2025030001"_s, u"2025-03-14"_s, 1, u"KCTZ"_s);
    bill(u"CKDBZB"_s, u"CKDB"_s, u"DB2025030001"_s, u"2025-03-14"_s, 1);
    bill(u"LSKDZB"_s, u"LSKD"_s, u"PS2025030001"_s, u"2025-03-14 18:00:00"_s, 1);
    // Each list must show only its own bill within the date range and still with every date. The
    // audited tab keeps the bill and the unaudited tab is empty, since every bill here has flag 1.
    auto check = [&](TfrmComDczb* w, const char* caption, const char* billNo) {
        SCOPED_TRACE(caption);
        w->show();
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(caption));
        EXPECT_EQ(numbers(w->FDataSet), QStringList{QLatin1String(billNo)});
        w->CheckBox1->click();
        selectTab(w, 2);
        EXPECT_EQ(numbers(w->FDataSet), QStringList{QLatin1String(billNo)});
        selectTab(w, 1);
        EXPECT_TRUE(numbers(w->FDataSet).isEmpty());
        w->closeWindow();
    };
    check(new TfrmPurInWork, "采购入库单总表", "CS2025030001");
    // The requisition list shows the "ll" bill only, never LS2025030002 of kind "ls" from the same
    // table.
    check(new TfrmStockLlWork, "领用单时序薄", "LL2025030001");
    check(new TfrmStockTlWork, "退料单总表", "TL2025030001");
    auto* adjustments = new TFrmPdWork;
    adjustments->SetBillKind(QStringLiteral("KCTZ"));
    check(adjustments, "库存调整单总表", "PD2025030001");
    check(new TfrmStockdbWork, "仓库调拨单总表", "DB2025030001");
    // The retail sale at 18:00 on 2025-03-14 must still fall inside the day's range.
    check(new TfrmLskdWork, "POS单总表", "PS2025030001");
    EXPECT_TRUE(dialogs->prompts().isEmpty());
}
