// The till's receipt printer, cash drawer, reprints and the day's sales,
// against a real server and a fake network printer; and the scales' bar codes.

#include "FakeReceiptPrinter.h"
#include "TillFixture.h"
#include "pos/ScaleBarcode.h"
#include "pos/TFrmCash.h"
#include "pos/TFrmDaySales.h"
#include "pos/TFrmReprint.h"
#include "pos/TFrmZk.h"
#include "pos/TillCustomerDisplay.h"
#include "pos/TillReceipts.h"
#include "printing/GbkText.h"
#include "session/SysConfig.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QRegularExpression>
#include <QTableView>

using namespace Qt::StringLiterals;
using platform::ScriptedDialogService;

namespace {

const QByteArray kDrawerPulse("\x1b\x70\x00\x19\xfa", 5);
const QByteArray kCode128("\x1d\x6b\x49", 3);

// The printed text of a job: the printer's code page decoded.
QString printedText(const QByteArray& job) { return printing::fromGbk(job); }

}  // namespace

// Till fixture for receipts: every test here starts from a till whose company name is set, and
// uses helpers that write the till's system config, point it at a fake network printer and drive
// the reprint dialog.
class TillReceipt : public Till {
protected:
    void SetUp() override {
        Till::SetUp();
        // The company name heads every receipt, and the preview title checked below is built from
        // it ("示例商店 销售小票").
        FunctionRight()->CompanyName = u"示例商店"_s;
    }
    // Writes one key into the till's system config file; each test calls these before open(). On a
    // failed write, ASSERT_TRUE returns only from this helper, so the test goes on but is already
    // marked failed.
    void configure(const QString& key, const QString& value) {
        ASSERT_TRUE(session::WriteSysConfigValue(session::SysConfigPath(), key, value));
    }
    // Points the till at the fake printer on localhost, sets 58 mm paper (32 columns in the width
    // checks below) and turns the cash drawer on, so a paid sale sends the drawer pulse.
    void usePrinter(quint16 port) {
        configure(u"ReceiptPrinter"_s, u"127.0.0.1:%1"_s.arg(port));
        configure(u"ReceiptWidth"_s, u"58"_s);
        configure(u"CashDrawer"_s, u"1"_s);
    }
    // F10 with the number the dialog offers, or `billNo` typed over it.
    void reprint(const QString& billNo = {}) {
        // The handler is registered first. The F10 press at the end opens the dialog that it
        // drives.
        onModal("TFrmReprint", [billNo](QWidget* w) {
            auto* r = static_cast<TFrmReprint*>(w);
            if (!billNo.isEmpty()) QTest::keyClicks(r->EditBillNo, billNo);  // replaces the selected number
            QTest::keyClick(r->EditBillNo, Qt::Key_Return);
            // The second Enter goes to whichever widget has focus once the number is accepted,
            // which confirms the reprint.
            QTest::keyClick(r->focusWidget(), Qt::Key_Return);
        });
        press(Qt::Key_F10);
    }
    // Text of the receipts' status label. The tests look there for the sale number, the printer's
    // errors and the reprint notice.
    QString status() const { return till->FReceipts->StatusLabel()->text(); }
};

TEST_F(TillReceipt, CashSaleIsPrintedInChineseWithDrawerPulseCodeAndAmounts) {
    FakeReceiptPrinter printer;
    usePrinter(printer.port());
    open();
    scan(u"101001"_s);
    scan(u"101002"_s);
    // A quantity typed into EditSL before a scan makes the scanned line that quantity: here 2 of
    // 101001.
    till->EditSL->setText(u"2"_s);
    scan(u"101001"_s);
    // F6 opens the discount dialog. The current rate is selected so that 0.9 replaces it, then
    // Enter accepts and confirms.
    onModal("TFrmZk", [](QWidget* w) {
        auto* zk = static_cast<TFrmZk*>(w);
        zk->EditZk->selectAll();
        QTest::keyClicks(zk->EditZk, u"0.9"_s);
        QTest::keyClick(zk->EditZk, Qt::Key_Return);
        QTest::keyClick(zk->focusWidget(), Qt::Key_Return);
    });
    press(Qt::Key_F6);
    const QString number = billNo();
    bool printBoxOn = false;
    // The print box's initial state is recorded before anything is typed. Then 100 is tendered and
    // OK confirms the payment.
    onModal("TFrmCash", [&printBoxOn](QWidget* w) {
        auto* cash = static_cast<TFrmCash*>(w);
        printBoxOn = cash->chkPrint->isChecked();  // on where a receipt printer is set
        QTest::keyClicks(cash->EditSs, u"100"_s);
        QTest::keyClick(cash->EditSs, Qt::Key_Return);
        QTest::keyClick(cash->btnOk, Qt::Key_Return);
    });
    press(Qt::Key_F9);
    EXPECT_TRUE(printBoxOn);

    // stored, whatever the printer does
    EXPECT_EQ(count(u"select count(*) from LSKDZB where DJBH = '%1' and JE = 36"_s.arg(number)), 1);
    ASSERT_TRUE(printer.waitForJobs(1));
    const QByteArray job = printer.jobs().first();
    // The job's first bytes are the paper status query and then the printer reset, before any
    // text.
    EXPECT_TRUE(job.startsWith(QByteArray("\x10\x04\x04\x1b\x40", 5))) << "paper sensor asked, then the printer reset";
    EXPECT_GE(job.indexOf(kDrawerPulse), 0);
    // The pulse comes before the total line, so the drawer opens while the receipt is still
    // printing.
    EXPECT_LT(job.indexOf(kDrawerPulse), job.indexOf(printing::toGbk(u"合计"_s))) << "the drawer opens first";
    const qsizetype code = job.indexOf(kCode128);
    ASSERT_GE(code, 0);
    // code + 4 skips the three command bytes plus the one byte after them. The bar code data must
    // then read "{B" followed by the sale number's Latin-1 bytes.
    EXPECT_EQ(job.mid(code + 4, 2 + number.size()), "{B" + number.toLatin1()) << "the sale number as the bar code";
    EXPECT_TRUE(job.endsWith(QByteArray("\x1d\x56\x42\x00", 4))) << "cut at the end";

    // The job's bytes are decoded from GBK, so the Chinese labels can be searched as text.
    const QString text = printedText(job);
    const QStringList printed = text.split(u'\n');
    for (const QString& expected :
         {u"示例商店"_s, u"销售小票"_s, u"单号："_s + number, u"收银员：系统管理员"_s, QString(32, u'-')})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    // Returns the first printed line that starts with the label, with its formatting escapes
    // removed, or an empty string, so that a missing line shows up as a plain mismatch.
    auto line = [&printed](const QString& label) {
        for (QString l : printed) {
            l.remove(QRegularExpression(u"\x1b[Ea]."_s));  // emphasis and alignment
            if (l.startsWith(label)) return l;
        }
        return QString();
    };
    // 2 x 10 + 10 + 10 = 40, 36 after the discount; 58 mm paper: 32 columns, a Chinese character takes two
    EXPECT_EQ(line(u"折扣："_s), u"折扣："_s + QString(21, u' ') + u"-4.00"_s);
    EXPECT_EQ(line(u"合计："_s), u"合计："_s + QString(21, u' ') + u"36.00"_s);
    EXPECT_EQ(line(u"现金："_s), u"现金："_s + QString(21, u' ') + u"36.00"_s);  // what cash paid of the sale
    EXPECT_EQ(line(u"实收："_s), u"实收："_s + QString(20, u' ') + u"100.00"_s);
    EXPECT_EQ(line(u"找零："_s), u"找零："_s + QString(21, u' ') + u"64.00"_s);
    // A line that has a discount shows its quantity times its unit price and the rate.
    EXPECT_TRUE(text.contains(u"  2 x 10 折扣0.9"_s)) << text.toStdString();
    // Only a reprint carries the 重印 mark.
    EXPECT_FALSE(text.contains(u"重印"_s));
    // With a receipt printer set, the receipt goes to it alone and no preview is recorded.
    EXPECT_TRUE(dialogs->prompts(ScriptedDialogService::Kind::PrintPreview).isEmpty())
        << "no preview beside the printer";
    // After the sale is paid, the status line names its number.
    EXPECT_TRUE(status().contains(number)) << status().toStdString();
}

TEST_F(TillReceipt, PrinterOffOrOutOfPaperKeepsTheSaleTellsTheCashierAndF10PrintsItLater) {
    // listening false leaves nothing on the port. paper is the status byte the fake printer
    // answers to the status query. told is the message the status line must then show.
    struct Case {
        const char* name;
        bool listening;
        unsigned char paper;
        const char* told;
    } cases[] = {{"switched off", false, 0x12, "打印机无应答"}, {"out of paper", true, 0x72, "打印机缺纸"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases start from a free port. The fake is bound to it only in the listening case,
        // and again later so that the reprint can be printed.
        const quint16 port = FakeReceiptPrinter::deadPort();
        std::unique_ptr<FakeReceiptPrinter> printer;
        if (c.listening) printer = std::make_unique<FakeReceiptPrinter>(port, c.paper);
        usePrinter(port);
        open();
        scan(u"101001"_s);
        const QString number = billNo();
        QElapsedTimer clock;
        clock.start();
        pay(u"50"_s, true);
        // Pay returns within 3 seconds even when no printer answers or the paper is out.
        EXPECT_LT(clock.elapsed(), 3000) << "the till waits on the printer only briefly";
        EXPECT_EQ(lines(), 0) << "ready for the next customer";
        EXPECT_EQ(count(u"select count(*) from LSKDZB where DJBH = '%1' and JE = 10"_s.arg(number)), 1);
        EXPECT_EQ(ledgerRows(number), 1);
        EXPECT_TRUE(status().contains(QString::fromUtf8(c.told))) << status().toStdString();
        EXPECT_TRUE(status().contains(u"F10"_s));
        // Only the out-of-paper case has a printer to inspect.
        if (printer) {
            // nothing printed on an empty roll; the cash goes into the drawer all the same
            ASSERT_TRUE(printer->waitForJobs(2));
            // The first job is the status query alone. After the paper is found missing, a second
            // job sends just the drawer pulse, without querying again.
            EXPECT_EQ(printer->jobs().first(), QByteArray("\x10\x04\x04", 3));
            EXPECT_GE(printer->jobs().at(1).indexOf(kDrawerPulse), 0);
            EXPECT_FALSE(printer->jobs().at(1).contains(QByteArray("\x10\x04\x04", 3))) << "no paper asked for";
            EXPECT_TRUE(status().contains(u"钱箱已打开"_s)) << status().toStdString();
        }

        // the printer back: F10 prints the last receipt, marked, with what was paid
        printer.reset();  // its port free first
        printer = std::make_unique<FakeReceiptPrinter>(port);
        reprint();
        ASSERT_TRUE(printer->waitForJobs(1));
        const QByteArray job = printer->jobs().first();
        const QString text = printedText(job);
        EXPECT_TRUE(text.contains(u"** 重印 **"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"单号："_s + number));
        // A 10.00 sale paid with 50: 50.00 handed over and 40.00 change.
        EXPECT_TRUE(text.contains(u"50.00"_s) && text.contains(u"40.00"_s)) << "cash and change";
        EXPECT_LT(job.indexOf(kDrawerPulse), 0) << "a reprint leaves the drawer shut";
        EXPECT_TRUE(status().contains(u"已重打小票"_s)) << status().toStdString();
        // After the reprint, focus is back on the goods code box, ready for the next scan.
        EXPECT_EQ(till->focusWidget(), till->RzButtonEdit_HP);
        // Deleting the till makes the next case's open() start a fresh one.
        delete till.data();
    }
}

TEST_F(TillReceipt, DaySalesListsThisTillsPaidSalesAndReprintsTheChosenOneFromTheServer) {
    FakeReceiptPrinter printer;
    usePrinter(printer.port());
    open();
    scan(u"101001"_s);
    const QString first = billNo();
    // false: no receipt asked. The drawer job is still sent.
    pay(u"10"_s, false);  // no receipt asked: the drawer opens all the same
    ASSERT_TRUE(printer.waitForJobs(1));
    // the pulse alone: no paper asked for
    EXPECT_EQ(printer.jobs().at(0), QByteArray("\x1b\x40\x1c\x26", 4) + kDrawerPulse);
    till->EditSL->setText(u"2"_s);
    scan(u"101002"_s);
    const QString second = billNo();
    pay(u"20"_s, false);
    scan(u"101001"_s);
    hold();  // held: not a sale of the day yet
    // another cashier's (a paid sale: only the server itself rewrites it)
    server->runAsServer("001", "update LSKDZB set CZY = 'OTHER' where DJBH = '" + first.toStdString() + "'");

    // a till started afresh knows nothing of these sales but what the server has
    delete till.data();
    open();
    QStringList listed;
    onModal("TFrmDaySales", [&listed](QWidget* w) {
        auto* list = static_cast<TFrmDaySales*>(w);
        // Collects every listed sale number, then goes back to the first row so that Enter
        // reprints that sale.
        for (list->cdsSales->first(); !list->cdsSales->eof(); list->cdsSales->next())
            listed << list->cdsSales->value(u"DJBH"_s).toString();
        list->cdsSales->first();
        QTest::keyClick(list->DBGrid1, Qt::Key_Return);  // reprints, the list stays
        EXPECT_TRUE(list->isVisible());
        QTest::keyClick(list->DBGrid1, Qt::Key_Escape);
    });
    press(Qt::Key_F11);
    // The held sale and the other cashier's sale are both absent, leaving only the second sale.
    EXPECT_EQ(listed, QStringList{second});
    // Jobs 0 and 1 are the drawer pulses from the two payments. Job 2 is the reprint chosen from
    // the list.
    ASSERT_TRUE(printer.waitForJobs(3));
    const QString text = printedText(printer.jobs().at(2));
    EXPECT_TRUE(text.contains(u"** 重印 **"_s));
    EXPECT_TRUE(text.contains(u"单号："_s + second));
    EXPECT_TRUE(text.contains(u"  2 x 10"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"合计："_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"20.00"_s));
    EXPECT_EQ(till->focusWidget(), till->RzButtonEdit_HP);

    // by number: today's sales of this till's warehouse only
    reprint(first);
    ASSERT_TRUE(printer.waitForJobs(4));
    EXPECT_TRUE(printedText(printer.jobs().at(3)).contains(u"单号："_s + first));
    dialogs->clear();
    // An unknown number gives a message and no further job. The wait for a fifth job is short and
    // must fail.
    reprint(u"PS0000000000"_s);
    EXPECT_EQ(dialogs->messageTexts().value(0), u"今天没有单号为PS0000000000的销售！"_s);
    EXPECT_FALSE(printer.waitForJobs(5, 300));
}

// Each payment is printed with what its method paid of the sale, then what
// was handed over and the change; a till started afresh reads them back from
// the server to print the receipt again.
TEST_F(TillReceipt, EveryPaymentAndTheChangeArePrintedAndReprintedFromTheServer) {
    FakeReceiptPrinter printer;
    usePrinter(printer.port());
    open();
    scan(u"101001"_s);
    scan(u"101002"_s);
    const QString number = billNo();
    // The sale is 20.00. 15 goes to the transfer method, then 10 to cash.
    onModal("TFrmCash", [](QWidget* w) {
        auto* cash = static_cast<TFrmCash*>(w);
        // Down moves the payment method off the default to the one named in this comment before
        // the amount is typed.
        QTest::keyClick(cash->EditSs, Qt::Key_Down);  // 银行转帐
        QTest::keyClicks(cash->EditSs, u"15"_s);
        QTest::keyClick(cash->EditSs, Qt::Key_Return);
        QTest::keyClicks(cash->EditSs, u"10"_s);  // the rest in cash
        QTest::keyClick(cash->EditSs, Qt::Key_Return);
        // Checked explicitly, so this payment prints whatever the box started as.
        cash->chkPrint->setChecked(true);
        QTest::keyClick(cash->btnOk, Qt::Key_Return);
    });
    press(Qt::Key_F9);
    // Reopened, so the reprint must read the payments back from the server.
    delete till.data();
    open();
    reprint(number);
    ASSERT_TRUE(printer.waitForJobs(2));
    // The receipt printed at payment and the one reprinted from the server must show the same
    // payment lines.
    for (int job = 0; job < 2; ++job) {
        SCOPED_TRACE(job == 0 ? "printed when paid" : "printed again from the server");
        QStringList printed;
        for (QString l : printedText(printer.jobs().at(job)).split(u'\n')) {
            l.remove(QRegularExpression(u"\x1b[Ea]."_s));
            // Keeps only the labelled lines (those with a full-width colon), except the number,
            // time and cashier lines. simplified() collapses the padding.
            if (l.contains(u"："_s) && !l.startsWith(u"单号"_s) && !l.startsWith(u"时间"_s) &&
                !l.startsWith(u"收银员"_s))
                printed << l.simplified();
        }
        // 20.00 total. The transfer paid 15 of it and cash the remaining 5. 15 + 10 = 25 was
        // handed over, giving 25 - 20 = 5 change.
        EXPECT_EQ(printed, (QStringList{u"合计： 20.00"_s, u"银行转帐： 15.00"_s, u"现金： 5.00"_s, u"实收： 25.00"_s,
                                        u"找零： 5.00"_s}));
    }
    EXPECT_TRUE(printedText(printer.jobs().at(1)).contains(u"** 重印 **"_s));
}

// No printer is configured here, so printing at payment and the reprint each record one preview,
// two in all.
TEST_F(TillReceipt, WithoutAPrinterTheReceiptIsPreviewedAndReprintedAsPreview) {
    open();
    scan(u"101001"_s);
    pay(u"10"_s, true);
    reprint();
    const auto previews = dialogs->prompts(ScriptedDialogService::Kind::PrintPreview);
    ASSERT_EQ(previews.size(), 2);
    // The preview title is the company name followed by the receipt heading.
    EXPECT_EQ(till->FReceipts->LastReceipt().Title(), u"示例商店 销售小票"_s);
}

TEST(ScaleBarcode, CodesAreReadAsTheLayoutSays) {
    // Default layout. Worked case: in "2012345012349", after the flag 0 come the code 12345 and
    // the value 01234, which in cents is 12.34. The last digit 9 is the check digit.
    ScaleBarcodeLayout price;  // 2 + flag + 5-digit code + price in cents + check digit
    ScaleBarcodeLayout weight;
    // A weight layout with 3 decimals reads the value 00478 of "2100123004782" as 0.478.
    weight.value = ScaleBarcodeLayout::Value::Weight;
    weight.decimals = 3;
    ScaleBarcodeLayout only22;
    only22.pattern = u"22CCCCCVVVVVX"_s;
    ScaleBarcodeLayout longCode;
    // Six code digits and four value digits: in "2010100104780" the code is 101001 and 0478 is
    // 4.78 with the default two decimals.
    longCode.pattern = u"2FCCCCCCVVVVX"_s;
    ScaleBarcodeLayout off;
    // With an empty pattern, no code is read as a scale code.
    off.pattern.clear();
    struct Case {
        const char* code;
        const ScaleBarcodeLayout* layout;
        ScaleCodeKind kind;
        const char* goods;
        double value;
    } cases[] = {
        {"2012345012349", &price, ScaleCodeKind::Scale, "12345", 12.34},
        {"2100123004782", &weight, ScaleCodeKind::Scale, "00123", 0.478},
        {"2010100104780", &longCode, ScaleCodeKind::Scale, "101001", 4.78},
        {"2012345012348", &price, ScaleCodeKind::BadCheckDigit, "", 0},
        {"2012345012349", &only22, ScaleCodeKind::NotScale, "", 0},  // its prefix is not the layout's
        {"6901234567892", &price, ScaleCodeKind::NotScale, "", 0},   // an ordinary EAN-13
        {"201234501234", &price, ScaleCodeKind::NotScale, "", 0},    // too short
        {"20123450123a", &price, ScaleCodeKind::NotScale, "", 0},
        {"2012345012349", &off, ScaleCodeKind::NotScale, "", 0},
    };
    // read is freshly made for each case. A refused code must leave the goods code empty and the
    // value 0.
    for (const Case& c : cases) {
        ScaleBarcode read;
        EXPECT_EQ(ReadScaleBarcode(QString::fromLatin1(c.code), *c.layout, read), c.kind) << c.code;
        EXPECT_EQ(read.goodsCode, QString::fromLatin1(c.goods)) << c.code;
        EXPECT_NEAR(read.value, c.value, 1e-9) << c.code;
    }
    // CheckDigitHolds checks a whole 13-digit code. It accepts ...2 and refuses ...3 for the same
    // first twelve digits.
    EXPECT_TRUE(CheckDigitHolds(u"6901234567892"_s));
    EXPECT_FALSE(CheckDigitHolds(u"6901234567893"_s));
}

// Sold by a cashier who may not change prices: the price a price label
// makes is the label's, not a price change.
TEST_F(TillReceipt, ScaleLabelPutsTheGoodsWithItsWeightOrAmountOnTheLineAndBadCheckDigitIsRefused) {
    // 101002's price becomes 25.80. A price label is then turned into a quantity: 12.34 / 25.80 =
    // 0.4783, kept as 0.478, while the amount stays the label's 12.34 rather than 0.478 x 25.80 =
    // 12.33.
    ExecSql(u"update HP set JQJ = 25.8 where BH = '101002'"_s);
    signInCashier();
    struct Case {
        const char* value;
        const char* code;
        const char* goods;
        double quantity, amount;
    } cases[] = {{"weight", "2010100104780", "101001", 0.478, 4.78},   // 478 g at 10.00 per kg
                 {"price", "2010100212348", "101002", 0.478, 12.34}};  // 12.34 at 25.80: the amount printed stands
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The layout and value kind are written before each case's open(). Weights take 3 decimals
        // and prices 2.
        configure(u"ScaleLayout"_s, u"2FCCCCCCVVVVX"_s);
        configure(u"ScaleValue"_s, QString::fromLatin1(c.value));
        configure(u"ScaleDecimals"_s, QString::fromLatin1(c.value) == u"weight"_s ? u"3"_s : u"2"_s);
        open();
        dialogs->clear();
        QString wrong = QString::fromLatin1(c.code);
        // Only the last digit is altered: it becomes one more, wrapping 9 to 0 (0 becomes 1 and 8
        // becomes 9), so only the check digit fails.
        wrong.back() = QChar(u'0' + (wrong.back().digitValue() + 1) % 10);
        scan(wrong);
        EXPECT_EQ(dialogs->messageTexts().value(0), u"条码校验位错误！"_s);
        EXPECT_EQ(lines(), 0);
        // The code box is cleared before the good code is scanned.
        till->RzButtonEdit_HP->clear();
        scan(QString::fromLatin1(c.code));
        ASSERT_EQ(lines(), 1);
        EXPECT_EQ(till->FMxDataSet->value(u"aBH"_s).toString(), QString::fromLatin1(c.goods));
        EXPECT_NEAR(till->FMxDataSet->value(u"SL"_s).toDouble(), c.quantity, 1e-9);
        EXPECT_NEAR(till->Total(), c.amount, 1e-9);
        const QString number = billNo();
        pay(u"100"_s);
        // The stored line's quantity must be the one the label gave.
        EXPECT_EQ(count(u"select count(*) from LSKD where DJBH = '%1' and SL = %2"_s.arg(number).arg(c.quantity)), 1);
        EXPECT_NEAR(scalar(u"select JE from LSKDZB where DJBH = '%1'"_s.arg(number)).toDouble(), c.amount, 1e-9);
        // Deleting the till lets the next case open a till that reads the new layout.
        delete till.data();
    }
}

TEST_F(TillReceipt, CustomerDisplayFollowsTheSaleAndShowsTheChangeWithoutTakingTheKeys) {
    // The customer display is turned on in the config before the till opens.
    configure(u"CustomerDisplay"_s, u"1"_s);
    open();
    TillCustomerDisplay* display = till->FCustomerDisplay;
    ASSERT_NE(display, nullptr);
    // on a second screen where there is one (QT_QPA_PLATFORM=offscreen:configfile= with two
    // screens); with one, the till's screen stays the till's
    const bool twoScreens = QGuiApplication::screens().size() > 1;
    // The display is shown only when there are two screens. With one, it stays hidden.
    EXPECT_EQ(display->isVisible(), twoScreens);
    if (twoScreens) {
        EXPECT_NE(display->screen(), till->screen());
    }
    scan(u"101001"_s);
    till->EditSL->setText(u"2"_s);
    scan(u"101002"_s);
    QAbstractItemModel* shown = display->ViewLines->model();
    ASSERT_EQ(shown->rowCount(), 2);
    QStringList titles;
    // Only the columns the display leaves visible are compared.
    for (int c = 0; c < shown->columnCount(); ++c)
        if (!display->ViewLines->isColumnHidden(c)) titles << shown->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{u"货品名称"_s, u"数量"_s, u"单价"_s, u"金额"_s}));
    // 10 + 2 x 10 = 30.
    EXPECT_EQ(display->LabelTotal->text(), u"合计：￥30.00"_s);

    // After payment the total still shows the paid sale. The paid label shows 50 handed over and
    // 50 - 30 = 20 change.
    pay(u"50"_s);
    EXPECT_EQ(display->LabelTotal->text(), u"合计：￥30.00"_s);
    EXPECT_FALSE(display->LabelPaid->isHidden());
    EXPECT_EQ(display->LabelPaid->text(), u"实收：￥50.00\n找零：￥20.00"_s);
    // The next scan reaches the code box, showing that the display took no focus. It clears the
    // paid label and starts a new total.
    scan(u"101001"_s);  // the next customer: the code box kept the keys
    EXPECT_TRUE(display->LabelPaid->isHidden());
    EXPECT_EQ(display->LabelTotal->text(), u"合计：￥10.00"_s);
}
