// The bill window driven as a user drives it, on a small purchase-receipt
// bill, against a real server.

#include "TestBill.h"
#include "WindowFixture.h"
#include "bills/BillPickers.h"
#include "bills/BillRefusal.h"
#include "bills/BillSheet.h"
#include "dataset/DataSetErrors.h"
#include "net/ServerError.h"
#include "registers/TFrmSelectPrice.h"
#include "registers/TfrmSelectItem.h"
#include "rights/TGlobal.h"
#include "rights/TSystemFunctionRight.h"
#include "services/ScriptedDialogService.h"
#include "widgets/GridExport.h"
#include "widgets/LedgerCell.h"
#include "widgets/LookupEdit.h"
#include "widgets/ModalWindowHook.h"
#include "widgets/SheetWriter.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cmath>

using namespace Qt::StringLiterals;

using platform::ClientDataSet;
using platform::ScriptedDialogService;

class BillWindow : public WindowFixture {
protected:
    BillWindow() : WindowFixture("bills_tests") {}

    void TearDown() override {
        for (const QPointer<TestBill>& w : windows) delete w.data();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BillGoodsPicker() = realPicker;
        BillPriceEntry() = realPriceEntry;
        WindowFixture::TearDown();
    }

    // The window on the receipts list, opened in a mode as a bill list opens it.
    TestBill* open(BillOpenMode mode) {
        data->Cgshzb->close();
        data->Cgshzb->setCommandText(QStringLiteral("select * from CGSHZB order by ID"));
        data->Cgshzb->open();
        auto* w = new TestBill;
        w->BillDateText = QStringLiteral("2008-05-03");
        w->FOpenMode = mode;
        w->show();
        QApplication::setActiveWindow(w);
        windows.append(w);
        return w;
    }

    // Types a goods code into the code cell of the current line and presses Enter.
    static void typeCode(TestBill* w, const QString& code) {
        platform::DataGrid* grid = w->DBGrid1;
        grid->setFocus();
        grid->setCurrentColumn(grid->findColumn(QStringLiteral("aBH")));
        QTest::keyClick(grid, code.at(0).toLatin1());
        platform::LookupEdit* lookup = grid->activeLookup();
        ASSERT_NE(lookup, nullptr);
        QTest::keyClicks(lookup, code.mid(1));
        QTest::keyClick(lookup, Qt::Key_Return);
    }

    // Text typed into a header edit, then the edit left.
    static void typeInto(platform::DBEdit* edit, const QString& text) {
        edit->setFocus();
        edit->setText(text);  // as typed: Chinese text comes through the input method
        emit edit->textEdited(text);
        edit->commit();
    }

    // A key as the user presses it: to the focused control of the window.
    static void press(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* target = w->focusWidget() && w->isAncestorOf(w->focusWidget()) ? w->focusWidget() : w;
        QTest::keyClick(target, Qt::Key(key), mods);
    }

    QList<QPointer<TestBill>> windows;
    GoodsPicker realPicker = BillGoodsPicker();
    PriceEntry realPriceEntry = BillPriceEntry();
};

TEST_F(BillWindow, NewBillIsEnteredByKeyboardPickerAndPriceEntryAndSavedWhole) {
    TestBill* w = open(BillOpenMode::New);
    ClientDataSet* d = data->Cgsh;
    ASSERT_EQ(d->recordCount(), 1);
    EXPECT_EQ(d->value(u"SL"_s).toDouble(), 1.0);
    EXPECT_EQ(d->value(u"HH"_s).toInt(), 1);
    EXPECT_EQ(w->pStatus->text(), QStringLiteral("草稿"));
    EXPECT_EQ(w->DBEditBillNo->text(), QStringLiteral("CS2008050001"));

    // a code typed into the grid completes the line and moves on to the quantity
    typeCode(w, u"101001"_s);
    EXPECT_EQ(d->value(u"aBH"_s).toString(), QStringLiteral("101001"));
    EXPECT_EQ(d->value(u"HPID"_s).toInt(), 1);
    EXPECT_EQ(w->DBGrid1->column(w->DBGrid1->currentColumn()).fieldName, QStringLiteral("SL"));

    // Enter from the last column appends the next line
    w->DBGrid1->setCurrentColumn(w->DBGrid1->findColumn(u"cJE"_s));
    press(w->DBGrid1, Qt::Key_Return);
    ASSERT_EQ(d->recordCount(), 2);
    EXPECT_EQ(d->value(u"HH"_s).toInt(), 2);

    // the picker writes the chosen goods; the price entry hands its price back
    GoodsPickRequest asked;
    BillGoodsPicker() = [&](const GoodsPickRequest& r) {
        asked = r;
        r.target->setValue(r.targetField, QStringLiteral("101002"));
    };
    BillPriceEntry() = [](const PriceEntryRequest& r) { r.SetPriceText(QStringLiteral("12.34567")); };
    w->DBGrid1EditButtonClick(w->DBGrid1->findColumn(u"aBH"_s));
    EXPECT_EQ(asked.kinds, GoodsKinds::AsDesigned);
    EXPECT_EQ(d->value(u"HPID"_s).toInt(), 2);
    w->DBGrid1EditButtonClick(w->DBGrid1->findColumn(u"DJ"_s));
    d->post();
    EXPECT_DOUBLE_EQ(d->value(u"DJ"_s).toDouble(), 12.346);  // rounded as shown

    typeInto(w->YWY, QStringLiteral("张伟"));

    // a last line left without goods is dropped by the save
    w->aInsert->trigger();
    ASSERT_EQ(d->state(), platform::DataSetState::Insert);
    press(w, Qt::Key_S, Qt::ControlModifier);

    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    EXPECT_EQ(count(u"select count(*) from CGSHZB where ID = 2008050001"_s), 1);
    EXPECT_EQ(count(u"select count(*) from CGSH where ZBID = 2008050001"_s), 2);
    EXPECT_EQ(count(u"select max(HH) from CGSH"_s), 2);
    // the header total is the lines' sum, stored as an amount (two decimals)
    const double sum = scalar(u"select sum(SL * DJ * (NSL / 100 + 1)) from CGSH"_s).toDouble();
    EXPECT_NEAR(w->DBGrid1->footerSum(w->DBGrid1->findColumn(u"cJE"_s)), sum, 1e-9);
    EXPECT_NEAR(scalar(u"select JE from CGSHZB"_s).toDouble(), std::round(sum * 100) / 100, 1e-9);
    EXPECT_EQ(w->FOpenMode, BillOpenMode::Modify);
    EXPECT_FALSE(w->aSave->isEnabled());
    EXPECT_FALSE(w->FCanSave);
    EXPECT_EQ(w->DBGrid1->footerText(0), QStringLiteral("合计"));
    EXPECT_TRUE(w->totals.contains(u"ESL"_s) || w->totals.contains(u"EaBH"_s)) << w->totals.join(u',').toStdString();
}

TEST_F(BillWindow, GoodsPickerAndPriceEntryWindowsFillTheLine) {
    TestBill* w = open(BillOpenMode::New);
    platform::ModalWindowHook hook;
    hook.on(u"frmSelectItem"_s, [](QWidget* window) {
        auto* picker = static_cast<TfrmSelectItem*>(window);
        picker->EditBH->setText(u"201003"_s);
        QTest::keyClick(picker->EditBH, Qt::Key_Return);
        picker->btnOk->click();
    });
    hook.on(u"FrmSelectPrice"_s, [](QWidget* window) {
        auto* entry = static_cast<TFrmSelectPrice*>(window);
        EXPECT_EQ(entry->FItemBH, QStringLiteral("201003"));
        entry->cbPrice->setCurrentIndex(1);  // the sale price
        entry->btnOk->click();
    });
    w->DBGrid1EditButtonClick(w->DBGrid1->findColumn(u"aBH"_s));
    EXPECT_EQ(data->Cgsh->value(u"aBH"_s).toString(), QStringLiteral("201003"));
    EXPECT_EQ(data->Cgsh->value(u"aPM"_s).toString(), QStringLiteral("高露洁牙膏"));
    w->DBGrid1EditButtonClick(w->DBGrid1->findColumn(u"DJ"_s));
    EXPECT_DOUBLE_EQ(data->Cgsh->value(u"DJ"_s).toDouble(),
                     scalar(u"select JJJ from HP where BH = '201003'"_s).toDouble());
    EXPECT_EQ(hook.fired(), 2);
}

TEST_F(BillWindow, LineWithoutGoodsCodeIsRefusedWithItsLabelAndAnEmptyBillIsNotSaved) {
    TestBill* w = open(BillOpenMode::New);
    ClientDataSet* d = data->Cgsh;
    d->setValue(u"SL"_s, 3);
    EXPECT_THROW(d->post(), platform::AbortOperation);
    ASSERT_EQ(dialogs->messageTexts().size(), 1);
    EXPECT_TRUE(dialogs->messageTexts()[0].endsWith(QStringLiteral("'未录入, 请继续录入!")));
    EXPECT_EQ(w->DBGrid1->column(w->DBGrid1->currentColumn()).fieldName, QStringLiteral("aBH"));

    dialogs->clear();
    w->aSave->trigger();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{QStringLiteral("单据明细为空，不能保存！")});
    EXPECT_EQ(count(u"select count(*) from CGSHZB"_s), 0);
}

TEST_F(BillWindow, LinesAreRenumberedAfterADeleteAndHeaderValuesReachEveryLine) {
    TestBill* w = open(BillOpenMode::New);
    ClientDataSet* d = data->Cgsh;
    for (const char* code : {"101001", "101002", "101003"}) {
        if (d->state() != platform::DataSetState::Insert) d->append();
        d->setValue(u"aBH"_s, QString::fromLatin1(code));
        d->post();
    }
    typeInto(w->YWY, QStringLiteral("张伟"));
    d->setRecNo(2);
    dialogs->queueAnswer(platform::Yes);
    press(w->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(dialogs->messageTexts().value(0), QStringLiteral("确定要删除此项资料吗?"));
    ASSERT_EQ(d->recordCount(), 2);
    w->aSave->trigger();

    ClientDataSet* s = GetTempDataSet();
    s->setCommandText(u"select HH, HPID, DJBH, RQ, CKID, ZBID from CGSH order by HH"_s);
    s->open();
    QStringList got;
    for (; !s->eof(); s->next())
        got << QStringLiteral("%1:%2:%3:%4:%5:%6")
                   .arg(s->value(u"HH"_s).toInt())
                   .arg(s->value(u"HPID"_s).toInt())
                   .arg(s->value(u"DJBH"_s).toString())
                   .arg(s->value(u"RQ"_s).toDate().toString(Qt::ISODate))
                   .arg(s->value(u"CKID"_s).toInt())
                   .arg(s->value(u"ZBID"_s).toLongLong());
    s->close();
    EXPECT_EQ(got, (QStringList{u"1:1:CS2008050001:2008-05-03:1:2008050001"_s,
                                u"2:3:CS2008050001:2008-05-03:1:2008050001"_s}));
    EXPECT_EQ(scalar(u"select YWY from CGSHZB"_s).toString(), QStringLiteral("张伟"));
}

TEST_F(BillWindow, TwoAuditLevelsStepTheCaptionPostOnTheSecondAndUnAuditReturnsToDraft) {
    server->runAsServer("001", "update CompanyInfo set fAuditNum = 2");
    FunctionRight()->AuditNum = 2;
    TestBill* w = open(BillOpenMode::New);
    ClientDataSet* d = data->Cgsh;
    d->setValue(u"aBH"_s, QStringLiteral("101001"));
    d->post();
    d->append();
    d->setValue(u"aBH"_s, QStringLiteral("101002"));
    d->post();
    typeInto(w->YWY, QStringLiteral("张伟"));
    w->aSave->trigger();
    FunctionRight()->AuditNum = 2;  // the rights were loaded again when the window opened
    w->SetAuditButton();
    EXPECT_EQ(w->aAudit->text(), QStringLiteral("一审"));
    ASSERT_TRUE(w->aAudit->isEnabled());

    dialogs->queueAnswer(platform::Yes);
    w->aAudit->trigger();
    EXPECT_EQ(scalar(u"select uFlag from CGSHZB"_s).toInt(), 1);
    EXPECT_EQ(ledgerRows(u"CS2008050001"_s), 0);
    EXPECT_EQ(w->aAudit->text(), QStringLiteral("二审"));
    EXPECT_EQ(w->pStatus->text(), QStringLiteral("草稿"));
    EXPECT_FALSE(w->aDel->isEnabled());
    EXPECT_FALSE(w->aInsert->isEnabled());

    dialogs->queueAnswer(platform::Yes);
    w->aAudit->trigger();
    EXPECT_EQ(ledgerRows(u"CS2008050001"_s), 2);
    EXPECT_EQ(w->pStatus->text(), QStringLiteral("已审核"));
    EXPECT_FALSE(w->aAudit->isEnabled());
    EXPECT_TRUE(w->aUnAudit->isEnabled());

    dialogs->clear();
    w->aDelExecute();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{QStringLiteral("本单据已经审核,不能删除。请反审后再删除单据")});
    EXPECT_EQ(count(u"select count(*) from CGSHZB"_s), 1);

    dialogs->queueAnswer(platform::Yes);
    w->aUnAudit->trigger();
    EXPECT_EQ(ledgerRows(u"CS2008050001"_s), 0);
    EXPECT_EQ(scalar(u"select uFlag from CGSHZB"_s).toInt(), 0);
    EXPECT_EQ(w->pStatus->text(), QStringLiteral("草稿"));
    EXPECT_FALSE(w->aUnAudit->isEnabled());
}

TEST_F(BillWindow, DeleteCancelsANewBillAndRemovesASavedDraftWhole) {
    TestBill* w = open(BillOpenMode::New);
    data->Cgsh->setValue(u"aBH"_s, QStringLiteral("101001"));
    data->Cgsh->post();
    dialogs->queueAnswer(platform::Yes);
    w->aDelExecute();  // not saved yet: only cancelled
    EXPECT_EQ(dialogs->messageTexts().value(0), QStringLiteral("确定要删除此张单吗?"));
    EXPECT_EQ(data->Cgshzb->recordCount(), 0);
    EXPECT_EQ(count(u"select count(*) from CGSHZB"_s), 0);

    w->aNew->trigger();
    data->Cgsh->setValue(u"aBH"_s, QStringLiteral("101001"));
    data->Cgsh->post();
    typeInto(w->YWY, QStringLiteral("张伟"));
    w->aSave->trigger();
    ASSERT_EQ(count(u"select count(*) from CGSH"_s), 1);
    dialogs->queueAnswer(platform::Yes);
    press(w, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(count(u"select count(*) from CGSHZB"_s), 0);
    EXPECT_EQ(count(u"select count(*) from CGSH"_s), 0);
    EXPECT_EQ(data->Cgshzb->recordCount(), 0);
}

TEST_F(BillWindow, CopyMakesAnUnsavedBillWithANewNumberAndTheSameLines) {
    TestBill* w = open(BillOpenMode::New);
    dialogs->clear();
    w->Menu_CopyBill->trigger();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{QStringLiteral("单据处于插入状态，不能复制！")});

    data->Cgsh->setValue(u"aBH"_s, QStringLiteral("101001"));
    data->Cgsh->setValue(u"SRCNO"_s, QStringLiteral("CD2008050001"));
    data->Cgsh->post();
    typeInto(w->YWY, QStringLiteral("张伟"));
    w->aSave->trigger();

    w->Menu_CopyBill->trigger();
    EXPECT_EQ(w->FNewBillNo, QStringLiteral("CS2008050002"));
    EXPECT_EQ(data->Cgshzb->state(), platform::DataSetState::Insert);
    EXPECT_EQ(data->Cgshzb->value(u"YWY"_s).toString(), QStringLiteral("张伟"));
    EXPECT_EQ(data->Cgshzb->value(u"uFlag"_s).toInt(), 0);
    ASSERT_EQ(data->Cgsh->recordCount(), 1);
    EXPECT_EQ(data->Cgsh->value(u"HPID"_s).toInt(), 1);
    EXPECT_TRUE(data->Cgsh->value(u"SRCNO"_s).toString().isEmpty());
    EXPECT_EQ(data->Cgsh->value(u"DJBH"_s).toString(), QStringLiteral("CS2008050002"));
    EXPECT_EQ(count(u"select count(*) from CGSHZB"_s), 1);  // not stored until saved
    w->aSave->trigger();
    EXPECT_EQ(count(u"select count(*) from CGSH where DJBH = 'CS2008050002'"_s), 1);
}

TEST_F(BillWindow, ClosingAsksAboutChangesAndGivesTheDataSetsTheirHandlersBack) {
    int afterPosts = 0;
    data->Cgsh->events().afterPost = [&](ClientDataSet&) { ++afterPosts; };
    TestBill* w = open(BillOpenMode::New);
    data->Cgsh->setValue(u"aBH"_s, QStringLiteral("101001"));
    data->Cgsh->post();
    EXPECT_EQ(afterPosts, 0);  // the window's handler while it is open

    dialogs->queueAnswer(platform::Cancel);
    press(w, Qt::Key_Escape);
    EXPECT_EQ(dialogs->messageTexts().value(0), QStringLiteral("是否保存对当前资料的修改?"));
    EXPECT_TRUE(w->isVisible());

    dialogs->queueAnswer(platform::No);
    w->aExit->trigger();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(count(u"select count(*) from CGSHZB"_s), 0);
    EXPECT_FALSE(data->Cgsh->isActive());
    EXPECT_TRUE(data->Cgshzb->isActive());  // the list keeps its rows

    data->Cgsh->createDataSet();
    data->Cgsh->append();
    data->Cgsh->post();
    EXPECT_EQ(afterPosts, 1);
}

TEST_F(BillWindow, ViewModeNeverEditsAndExportTakesTheHeaderRowsInOrder) {
    {
        TestBill* w = open(BillOpenMode::New);
        data->Cgsh->setValue(u"aBH"_s, QStringLiteral("101001"));
        data->Cgsh->post();
        typeInto(w->YWY, QStringLiteral("张伟"));
        typeInto(w->BZ, QStringLiteral("月初进货"));
        w->aSave->trigger();
        w->close();
    }
    TestBill* w = open(BillOpenMode::View);
    EXPECT_TRUE(w->DBGrid1->isReadOnly());
    EXPECT_TRUE(w->DBGrid1->isRowSelect());
    EXPECT_FALSE(w->aSave->isEnabled());
    EXPECT_FALSE(w->aNew->isEnabled());
    EXPECT_FALSE(w->aDelete->isEnabled());
    EXPECT_FALSE(w->YWY->isEnabled());
    EXPECT_EQ(w->pStatus->text(), QStringLiteral("草稿"));

    EXPECT_EQ(w->ExportHeaderRows(), (QList<QStringList>{{QStringLiteral("业务员"), QStringLiteral("张伟")},
                                                         {QStringLiteral("备注"), QStringLiteral("月初进货")}}));
    // two header rows on rows 3 and 4 from column 2, titles on row 5, the line on row 6, then the footer
    platform::SheetWriter sheet;
    FillBillSheet(sheet, w->windowTitle(), w->ExportHeaderRows(), true, *w->DBGrid1);
    EXPECT_EQ(sheet.cell(3, 2).toString(), QStringLiteral("业务员"));
    EXPECT_EQ(sheet.cell(3, 3).toString(), QStringLiteral("张伟"));
    EXPECT_EQ(sheet.cell(4, 3).toString(), QStringLiteral("月初进货"));
    EXPECT_EQ(sheet.cell(5, 1).toString(), QStringLiteral("行号"));
    EXPECT_EQ(sheet.cell(5, 2).toString(), QStringLiteral("货品编号"));
    EXPECT_EQ(sheet.cell(6, 1).toString(), QStringLiteral("1"));
    EXPECT_EQ(sheet.cell(6, 2).toString(), QStringLiteral("101001"));
    EXPECT_EQ(sheet.cell(7, 1).toString(), QStringLiteral("合计"));
    platform::SheetWriter bare;
    FillBillSheet(bare, w->windowTitle(), w->ExportHeaderRows(), false, *w->DBGrid1);
    EXPECT_EQ(bare.cell(3, 1).toString(), QStringLiteral("行号"));  // no header panel: titles on row 3
    QTemporaryDir dir;
    EXPECT_TRUE(w->ExportBill(dir.filePath(u"bill.xlsx"_s)));
    EXPECT_TRUE(QFile::exists(dir.filePath(u"bill.xlsx"_s)));
}

// A quantity typed into its cell counts without leaving the cell: when the
// line posts, on Ctrl+S, and when the window closes (which then asks).
TEST_F(BillWindow, TextTypedIntoACellIsStoredWithoutLeavingTheCell) {
    TestBill* w = open(BillOpenMode::New);
    ClientDataSet* d = data->Cgsh;
    typeInto(w->YWY, QStringLiteral("张伟"));
    auto typeQuantity = [&](char digit) {
        platform::DataGrid* grid = w->DBGrid1;
        grid->setFocus();
        grid->setCurrentColumn(grid->findColumn(u"SL"_s));
        QTest::keyClick(grid, digit);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(editor->text(), QString(QLatin1Char(digit)));
    };

    typeCode(w, u"101001"_s);
    typeQuantity('5');
    d->post();  // the grid hands its open cell to the post
    EXPECT_EQ(d->value(u"SL"_s).toDouble(), 5.0);

    w->aInsert->trigger();
    typeCode(w, u"101002"_s);
    typeQuantity('4');
    press(w, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(scalar(u"select SL from CGSH where HH = 1"_s).toDouble(), 5.0);
    EXPECT_EQ(scalar(u"select SL from CGSH where HH = 2"_s).toDouble(), 4.0);
    EXPECT_EQ(d->recordCount(), 2);  // the reload shows what was stored

    typeQuantity('7');
    dialogs->clear();
    dialogs->queueAnswer(platform::Yes);
    w->close();
    EXPECT_EQ(dialogs->messageTexts().value(0), QStringLiteral("是否保存对当前资料的修改?"));
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(scalar(u"select SL from CGSH where HH = 1"_s).toDouble(), 7.0);
}

// Two workstations on one draft: the second's save wins, and the clerk who
// still shows the older reading can neither save over it nor audit it; the
// header total is what the stored lines add up to, and a bill numbers each
// line once.
TEST_F(BillWindow, AStaleReadingOfADraftCanNeitherBeSavedNorAuditedOverAnotherWorkstationsSave) {
    TestBill* w = open(BillOpenMode::New);
    ClientDataSet* d = data->Cgsh;
    typeInto(w->YWY, QStringLiteral("张伟"));
    d->setValue(u"aBH"_s, QStringLiteral("101001"));
    d->post();
    w->aSave->trigger();
    ASSERT_EQ(count(u"select count(*) from CGSH where ZBID = 2008050001"_s), 1);

    // another workstation reads the draft, changes its line, adds one and saves
    auto other = secondClient();
    ClientDataSet h2, d2;
    h2.setConnection(other.get());
    h2.setProviderName(u"pCgshzb"_s);
    h2.setCommandText(u"select * from CGSHZB where ID = 2008050001"_s);
    h2.open();
    d2.setConnection(other.get());
    d2.setProviderName(u"pCgsh"_s);
    d2.setCommandText(purchaseLinesSql(2008050001));
    d2.open();
    d2.edit();
    d2.setValue(u"SL"_s, 3);
    d2.post();
    addLine(d2, {2, u"101002"_s, 2, 10});
    BillStore(purchaseTables(&h2, &d2)).save();
    const auto storedTotal = [&] {
        return scalar(u"select round(sum(SL * DJ * (NSL / 100 + 1)), 2) from CGSH where ZBID = 2008050001"_s)
            .toDouble();
    };
    EXPECT_NEAR(scalar(u"select JE from CGSHZB"_s).toDouble(), storedTotal(), 1e-9);

    // here, on the older reading, a line is added and saved: refused, the entry stays on screen
    w->aInsert->trigger();
    d->setValue(u"aBH"_s, QStringLiteral("101003"));
    d->post();
    dialogs->clear();
    press(w, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(dialogs->messageTexts(), QStringList{ConcurrentChangeMessage()});
    EXPECT_EQ(count(u"select count(*) from CGSH where ZBID = 2008050001"_s), 2);
    EXPECT_EQ(scalar(u"select SL from CGSH where ZBID = 2008050001 and HH = 1"_s).toDouble(), 3.0);
    EXPECT_EQ(d->recordCount(), 2);
    EXPECT_TRUE(w->aSave->isEnabled());
    EXPECT_NEAR(scalar(u"select JE from CGSHZB"_s).toDouble(), storedTotal(), 1e-9);

    // nor is the bill audited on what this window read: nothing reaches the ledger
    w->aCancel->trigger();
    ASSERT_TRUE(w->aAudit->isEnabled());
    dialogs->clear();
    dialogs->queueAnswer(platform::Yes);
    w->aAudit->trigger();
    EXPECT_TRUE(dialogs->messageTexts().contains(ConcurrentChangeMessage()))
        << dialogs->messageTexts().join(u'|').toStdString();
    EXPECT_EQ(scalar(u"select uFlag from CGSHZB"_s).toInt(), 0);
    EXPECT_EQ(ledgerRows(u"CS2008050001"_s), 0);
    EXPECT_FALSE(w->aSave->isEnabled());  // a refused audit leaves nothing to save

    // one line number once per bill, whoever writes
    EXPECT_THROW(data->cn->execute(u"pTmp"_s, u"insert into CGSH(ZBID, HH, HPID, SL) values (2008050001, 2, 1, 1)"_s),
                 platform::ServerError);
}

// A bill number that cannot be drawn leaves no half-made header in the list's
// data set, so nothing without a number is stored later.
TEST_F(BillWindow, ANewBillWhoseNumberCannotBeDrawnLeavesNoHeaderBehind) {
    data->Cgshzb->close();
    data->Cgshzb->setCommandText(QStringLiteral("select * from CGSHZB order by ID"));
    data->Cgshzb->open();
    auto* w = new TestBill;
    windows.append(w);
    w->BillDateText = QStringLiteral("2008-xx-03");  // no number for such a date
    w->FOpenMode = BillOpenMode::New;
    w->show();
    EXPECT_EQ(dialogs->prompts().size(), 1);  // why no bill was started
    dialogs->clear();
    EXPECT_EQ(data->Cgshzb->state(), platform::DataSetState::Browse);
    EXPECT_EQ(data->Cgshzb->recordCount(), 0);
    EXPECT_EQ(data->Cgshzb->changeCount(), 0);

    w->BillDateText = QStringLiteral("2008-05-03");
    w->aNew->trigger();
    typeInto(w->YWY, QStringLiteral("张伟"));
    data->Cgsh->setValue(u"aBH"_s, QStringLiteral("101001"));
    data->Cgsh->post();
    w->aSave->trigger();
    EXPECT_EQ(count(u"select count(*) from CGSHZB"_s), 1);
    EXPECT_EQ(count(u"select count(*) from CGSHZB where DJBH = 'CS2008050001'"_s), 1);
}

// Audit, un-audit and delete wait for the bill to be stored: a new bill
// offers none of them, and the store refuses to audit one, keeping the entry.
TEST_F(BillWindow, ANewBillIsNeitherAuditedNorDeletedBeforeItIsSaved) {
    TestBill* w = open(BillOpenMode::New);
    for (QAction* a : {w->aAudit, w->aUnAudit, w->aDel}) EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    typeInto(w->YWY, QStringLiteral("张伟"));
    data->Cgsh->setValue(u"aBH"_s, QStringLiteral("101001"));
    data->Cgsh->post();
    for (QAction* a : {w->aAudit, w->aUnAudit, w->aDel}) EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();

    BillStore store(purchaseTables(data->Cgshzb, data->Cgsh));
    EXPECT_THROW(store.audit(), BillRefusal);
    EXPECT_EQ(data->Cgshzb->updateStatus(), platform::UpdateStatus::Inserted);
    EXPECT_EQ(data->Cgshzb->value(u"YWY"_s).toString(), QStringLiteral("张伟"));
    EXPECT_EQ(data->Cgsh->recordCount(), 1);
    EXPECT_EQ(count(u"select count(*) from CGSHZB"_s), 0);

    w->aSave->trigger();
    EXPECT_TRUE(w->aAudit->isEnabled());
    EXPECT_TRUE(w->aDel->isEnabled());
}

// Moving between bills keeps off what each bill's audit state forbids.
TEST_F(BillWindow, MovingBetweenBillsFollowsEachBillsAuditState) {
    for (int i = 0; i < 2; ++i) {
        TestBill* w = open(BillOpenMode::New);
        typeInto(w->YWY, QStringLiteral("张伟"));
        data->Cgsh->setValue(u"aBH"_s, QStringLiteral("101001"));
        data->Cgsh->post();
        w->aSave->trigger();
        w->close();
    }
    server->runTool("001", u"update CGSHZB set uFlag = 1 where DJBH = 'CS2008050002'"_s);
    TestBill* w = open(BillOpenMode::Modify);
    const struct {
        QAction* move;
        bool audited;
    } steps[] = {{w->aNext, true}, {w->aPrior, false}, {w->aLast, true}, {w->aFirst, false}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.move->objectName().toStdString());
        step.move->trigger();
        EXPECT_EQ(w->aAudit->isEnabled(), !step.audited);
        EXPECT_EQ(w->aDel->isEnabled(), !step.audited);
        EXPECT_EQ(w->aUnAudit->isEnabled(), step.audited);
        EXPECT_EQ(w->pStatus->text(), step.audited ? QStringLiteral("已审核") : QStringLiteral("草稿"));
    }
}

// A bill opened to be looked at is never edited, but is audited, un-audited
// and exported by the user's rights.
TEST_F(BillWindow, ABillOpenedToBeLookedAtIsAuditedAndUnAuditedButNeverEdited) {
    {
        TestBill* w = open(BillOpenMode::New);
        typeInto(w->YWY, QStringLiteral("张伟"));
        data->Cgsh->setValue(u"aBH"_s, QStringLiteral("101001"));
        data->Cgsh->post();
        w->aSave->trigger();
        w->close();
    }
    TestBill* w = open(BillOpenMode::View);
    ASSERT_TRUE(w->aAudit->isEnabled());
    dialogs->queueAnswer(platform::Yes);
    w->aAudit->trigger();
    EXPECT_EQ(scalar(u"select uFlag from CGSHZB"_s).toInt(), 1);
    EXPECT_EQ(ledgerRows(u"CS2008050001"_s), 1);
    ASSERT_TRUE(w->aUnAudit->isEnabled());
    dialogs->queueAnswer(platform::Yes);
    w->aUnAudit->trigger();
    EXPECT_EQ(scalar(u"select uFlag from CGSHZB"_s).toInt(), 0);
    EXPECT_EQ(ledgerRows(u"CS2008050001"_s), 0);
    EXPECT_TRUE(data->Cgshzb->isReadOnly());
    EXPECT_FALSE(w->aSave->isEnabled());
    EXPECT_FALSE(w->aNew->isEnabled());
    EXPECT_FALSE(w->aDel->isEnabled());
    EXPECT_FALSE(w->Menu_CopyBill->isEnabled());
    EXPECT_FALSE(w->YWY->isEnabled());

    // exported by the menu; a file that cannot be written says so
    ASSERT_TRUE(w->btnOpt->isEnabled());
    ASSERT_TRUE(w->Menu_ExportExcel->isEnabled());
    QTemporaryDir dir;
    dialogs->clear();
    dialogs->queueFile(dir.filePath(u"bill.xls"_s));
    w->Menu_ExportExcel->trigger();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"bill.xlsx"_s});
    EXPECT_EQ(dialogs->messageTexts(), QStringList{platform::exportedText(dir.filePath(u"bill.xlsx"_s))});
    dialogs->clear();
    dialogs->queueFile(dir.filePath(u"missing/bill.xls"_s));
    w->Menu_ExportExcel->trigger();
    EXPECT_EQ(dialogs->messageTexts().size(), 1);
    EXPECT_NE(dialogs->messageTexts().value(0), platform::exportedText(dir.filePath(u"missing/bill.xlsx"_s)));
}

// A reload that fails after a save leaves the window able to ask again: the
// save is over, and moving to another bill still asks about unsaved changes.
TEST_F(BillWindow, AReloadThatFailsAfterASaveEndsTheSave) {
    TestBill* w = open(BillOpenMode::New);
    typeInto(w->YWY, QStringLiteral("张伟"));
    data->Cgsh->setValue(u"aBH"_s, QStringLiteral("101001"));
    data->Cgsh->post();
    w->breakReload = true;
    dialogs->clear();
    w->aSave->trigger();
    EXPECT_TRUE(dialogs->messageTexts().value(0).startsWith(QStringLiteral("打开明细表错误")));
    EXPECT_EQ(count(u"select count(*) from CGSH"_s), 1);
    EXPECT_FALSE(w->FSaving);
    EXPECT_EQ(w->FOpenMode, BillOpenMode::Modify);
}

// A bill opens filling the screen, its amounts in ledger boxes wide enough for
// every place of the ledger; after that it opens where its user left it, and
// another user's first bill again fills the screen.
TEST_F(BillWindow, ABillOpensFillingTheScreenThenWhereItsUserLeftIt) {
    QTemporaryDir home;  // the workstation's Windows.ini of this test alone
    qputenv("SHOPDESK_HOME", home.path().toUtf8());
    const auto unset = qScopeGuard([] { qunsetenv("SHOPDESK_HOME"); });
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();

    TestBill* w = open(BillOpenMode::New);
    EXPECT_EQ(w->geometry(), screen);
    const int je = w->DBGrid1->findColumn(u"cJE"_s);
    ASSERT_TRUE(w->DBGrid1->column(je).ledger);
    EXPECT_GE(w->DBGrid1->columnWidth(je), 11 * platform::ledgerBoxWidth(w->DBGrid1->font()))
        << "hundreds of millions down to cents";

    w->setWindowState(Qt::WindowNoState);
    const QRect left(20, 30, 500, 400);
    w->setGeometry(left);
    dialogs->queueAnswer(platform::No);  // nothing entered to keep
    w->closeWindow();
    w = open(BillOpenMode::New);
    EXPECT_EQ(w->geometry(), left);
    EXPECT_FALSE(w->isMaximized());
    dialogs->queueAnswer(platform::No);  // nothing entered to keep
    w->closeWindow();

    LoginUserCode = u"CASHIER"_s;
    w = open(BillOpenMode::New);
    EXPECT_EQ(w->geometry(), screen);
    dialogs->queueAnswer(platform::No);  // nothing entered to keep
    w->closeWindow();
}
