// The expense and the other-income bill through the real server: header by
// keyboard (handler by employee code, method with its default account),
// lines by category code and by the picker of the bill's kind, save (Ctrl+S),
// audit; the stored bill, its list, the account it moved and the bill opened
// by type.

#include "BillRoads.h"
#include "bills/OpenBillByType.h"
#include "bills/TfrmArapFykzWork.h"
#include "bills/TfrmArapQtsrWork.h"
#include "bills/TfrmFykz.h"
#include "bills/TfrmQtsr.h"
#include "bills/TfrmYhckqkCk.h"
#include "registers/TfrmSrzclbHelp.h"
#include "widgets/DataControls.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
using platform::ClientDataSet;

namespace {

const QString kFykzHeaders =
    u"select Z.*, S.MC as aSFKFSMC, H.MC as aZHMC from FYKZZB Z, SFKFS S, ZH H, Z left join S "
    "on Z.SFKFSID = S.ID, Z left join H on Z.ZHID = H.ID order by Z.ID"_s;
const QString kQtsrHeaders =
    u"select Z.*, S.MC as aSFKFSMC, H.MC as aZHMC from QTSRZB Z, SFKFS S, ZH H, Z left join S "
    "on Z.SFKFSID = S.ID, Z left join H on Z.ZHID = H.ID order by Z.ID"_s;

}  // namespace

class MoneyBills : public BillRoad {
protected:
    void SetUp() override {
        BillRoad::SetUp();
        ExecSql(u"insert into SRZCLB(ID, BH, MC, SRL, BZ) values (4, 'S02', '利息收入', True, '')"_s);
    }

    static void press(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* target = w->focusWidget() && w->isAncestorOf(w->focusWidget()) ? w->focusWidget() : w;
        QTest::keyClick(target, Qt::Key(key), mods);
    }

    static void typeText(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    }

    // The picker, when it opens, lists the codes it offers and chooses `code`
    // (none: it is cancelled).
    void answerPicker(QStringList* offered, const QString& code) {
        hook->on(u"TfrmSrzclbHelp"_s, [offered, code](QWidget* window) {
            auto* picker = qobject_cast<TfrmSrzclbHelp*>(window);
            ASSERT_NE(picker, nullptr);
            ClientDataSet* list = picker->DBGrid1->dataSet();
            offered->clear();
            for (list->first(); !list->eof(); list->next()) *offered << list->value(u"BH"_s).toString();
            if (code.isEmpty()) {
                picker->btnCancel->click();
                return;
            }
            picker->Edit1->clear();
            picker->SetFilter();
            ASSERT_TRUE(list->locate(u"BH"_s, {code}));
            picker->btnOk->click();
        });
    }
};

// Both bills by keyboard: a quote in a typed code breaks no lookup, the
// handler's code becomes the name, the method brings its account, a code of
// the kind fills the line, an unknown one opens the kind's picker; saved,
// audited, listed, opened by type, and the account moved.
TEST_F(MoneyBills, ExpenseAndIncomeByKeyboardReachTheAccountAndOpenByType) {
    const struct {
        const char* name;
        bool income;
        const char* typedCode;
        const char* typedName;
        const char* pickedCode;
        QStringList offered;  // what the picker of the kind lists
        const char* typeName;
    } cases[] = {
        {"expense", false, "Z01", "房租水电", "Z02", {u"Z01"_s, u"Z02"_s}, "费用开支"},
        {"income", true, "S01", "其它收入", "S02", {u"S01"_s, u"S02"_s}, "其它收入"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double bankBefore = scalar(u"select QMJE from ZH where ID = 2"_s).toDouble();
        TfrmMoneyBill* w =
            c.income ? static_cast<TfrmMoneyBill*>(open<TfrmQtsr>(data->Qtsrzb, kQtsrHeaders, BillOpenMode::New))
                     : open<TfrmFykz>(data->Fykzzb, kFykzHeaders, BillOpenMode::New);
        ClientDataSet* h = w->FZbDataSet;
        ClientDataSet* d = w->FMxDataSet;

        typeText(w->cbJsr, u"0'1"_s);  // no employee has this code: kept as typed
        EXPECT_EQ(h->value(u"JSR"_s).toString(), u"0'1"_s);
        typeText(w->cbJsr, u"001"_s);
        EXPECT_EQ(h->value(u"JSR"_s).toString(), u"张伟"_s);
        w->lcSfkfs->setFocus();
        while (w->lcSfkfs->currentText() != u"银行转帐"_s && w->lcSfkfs->currentIndex() < w->lcSfkfs->count() - 1)
            QTest::keyClick(w->lcSfkfs, Qt::Key_Down);
        EXPECT_EQ(h->value(u"SFKFSID"_s).toInt(), 2);
        EXPECT_EQ(h->value(u"ZHID"_s).toInt(), 2);  // the method's default account

        QStringList offered;
        answerPicker(&offered, {});
        if (d->state() != platform::DataSetState::Insert) w->aInsert->trigger();  // a new bill starts on a line
        d->setValue(u"aBH"_s, u"Z'"_s);  // unknown: the kind's picker, no server error
        EXPECT_EQ(offered, c.offered);
        d->setValue(u"aBH"_s, QLatin1String(c.typedCode));
        EXPECT_EQ(d->value(u"aMC"_s).toString(), QString::fromUtf8(c.typedName));
        d->setValue(u"JE"_s, 100);
        if (c.income) {
            EXPECT_DOUBLE_EQ(h->value(u"JE"_s).toDouble(), 100);  // the income bill's total follows its lines
        }
        w->aInsert->trigger();
        answerPicker(&offered, QLatin1String(c.pickedCode));
        d->setValue(u"aBH"_s, u"X"_s);
        EXPECT_EQ(offered, c.offered);
        EXPECT_EQ(d->value(u"aBH"_s).toString(), QLatin1String(c.pickedCode));
        EXPECT_FALSE(d->value(u"aMC"_s).toString().isEmpty());
        d->setValue(u"ZY"_s, u"march"_s);
        d->setValue(u"JE"_s, 50.5);
        d->post();
        if (c.income) {
            EXPECT_DOUBLE_EQ(h->value(u"JE"_s).toDouble(), 150.5);
        }
        QApplication::setActiveWindow(w);
        w->edBz->setFocus();
        press(w, Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(u',').toStdString();
        auditFully(w);

        const QString table = c.income ? u"QTSRZB"_s : u"FYKZZB"_s;
        const QString no = h->value(u"DJBH"_s).toString();
        const qint64 id = h->value(u"ID"_s).toLongLong();
        EXPECT_TRUE(no.startsWith(c.income ? u"SR"_s : u"KZ"_s)) << no.toStdString();
        EXPECT_EQ(scalar(u"select JE & '|' & JSR & '|' & SFKFSID & '|' & ZHID & '|' & uFlag from %1 where ID = %2"_s
                             .arg(table)
                             .arg(id))
                      .toString(),
                  u"150.5|张伟|2|2|1"_s);
        EXPECT_EQ(scalar(u"select count(*) from %1 M, SRZCLB L where M.SRZCLBID = L.ID and M.ZBID = %2 and "
                         "(L.BH = '%3' or L.BH = '%4')"_s.arg(table.left(4))
                             .arg(id)
                             .arg(QLatin1String(c.typedCode), QLatin1String(c.pickedCode)))
                      .toInt(),
                  2);
        EXPECT_NEAR(scalar(u"select QMJE from ZH where ID = 2"_s).toDouble(), bankBefore + (c.income ? 150.5 : -150.5),
                    0.001);
        w->close();

        std::unique_ptr<TfrmComDczb> list;
        if (c.income)
            list = std::make_unique<TfrmArapQtsrWork>();
        else
            list = std::make_unique<TfrmArapFykzWork>();
        list->show();
        EXPECT_TRUE(list->FDataSet->locate(u"DJBH"_s, {no}));
        EXPECT_EQ(list->FDataSet->value(u"aZHMC"_s).toString(), u"工商银行"_s);
        list->close();

        QStringList shown;
        hook->on(c.income ? u"TfrmQtsr"_s : u"TfrmFykz"_s, [&shown](QWidget* window) {
            auto* bill = qobject_cast<TfrmMoneyBill*>(window);
            ASSERT_NE(bill, nullptr);
            shown << (bill->FOpenMode == BillOpenMode::View ? u"V"_s : u"other"_s)
                  << bill->FZbDataSet->value(u"DJBH"_s).toString();
            for (ClientDataSet* lines = bill->FMxDataSet; !lines->eof(); lines->next())
                shown << lines->value(u"aMC"_s).toString();
            QTest::keyClick(bill, Qt::Key_Escape);
        });
        EXPECT_TRUE(OpenBillByType(QString::fromUtf8(c.typeName), id));
        ASSERT_GE(shown.size(), 2);
        EXPECT_EQ(shown[0], u"V"_s);
        EXPECT_EQ(shown[1], no);
        EXPECT_EQ(shown.size(), 4);
        dialogs->clear();
    }
}

// The income bill's total follows each line's amount at once (an edit, an
// edit cancelled, a line deleted); a bill whose lines sum to 0 is stored
// with the total 0, not with the total it had before.
TEST_F(MoneyBills, TotalsFollowTheLinesAndALinesSumOfZeroIsStored) {
    auto* income = open<TfrmQtsr>(data->Qtsrzb, kQtsrHeaders, BillOpenMode::New);
    ClientDataSet* h = income->FZbDataSet;
    ClientDataSet* d = income->FMxDataSet;
    h->setValue(u"SFKFSID"_s, 1);
    if (d->state() != platform::DataSetState::Insert) income->aInsert->trigger();
    d->setValue(u"aBH"_s, u"S01"_s);
    d->setValue(u"JE"_s, 100);
    d->post();
    EXPECT_DOUBLE_EQ(h->value(u"JE"_s).toDouble(), 100);
    d->edit();
    d->setValue(u"JE"_s, 80);
    EXPECT_DOUBLE_EQ(h->value(u"JE"_s).toDouble(), 80);
    d->cancel();
    EXPECT_DOUBLE_EQ(h->value(u"JE"_s).toDouble(), 100);
    dialogs->queueAnswer(platform::Yes);
    income->aDelete->trigger();
    EXPECT_DOUBLE_EQ(h->value(u"JE"_s).toDouble(), 0);
    income->aCancelExecute();
    income->close();
    dialogs->clear();

    auto* expense = open<TfrmFykz>(data->Fykzzb, kFykzHeaders, BillOpenMode::New);
    h = expense->FZbDataSet;
    d = expense->FMxDataSet;
    h->setValue(u"SFKFSID"_s, 1);
    if (d->state() != platform::DataSetState::Insert) expense->aInsert->trigger();
    d->setValue(u"aBH"_s, u"Z01"_s);
    d->setValue(u"JE"_s, 50);
    d->post();
    EXPECT_DOUBLE_EQ(h->value(u"JE"_s).toDouble(), 0);  // the expense bill sums at save
    expense->aSave->trigger();
    const qint64 id = h->value(u"ID"_s).toLongLong();
    EXPECT_DOUBLE_EQ(scalar(u"select JE from FYKZZB where ID = %1"_s.arg(id)).toDouble(), 50);
    expense->aInsert->trigger();
    d->setValue(u"aBH"_s, u"Z02"_s);
    d->setValue(u"JE"_s, -50);
    d->post();
    expense->aSave->trigger();
    ASSERT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(u',').toStdString();
    EXPECT_DOUBLE_EQ(scalar(u"select JE from FYKZZB where ID = %1"_s.arg(id)).toDouble(), 0);
}

// A transfer row of a report opens the viewer of that movement, closed by
// Enter on its default button.
TEST_F(MoneyBills, ATransferOpensByTypeInItsViewer) {
    ExecSql(
        u"insert into YHCKQK(ID, RQ, JSR, ZCZHID, ZRZHID, PH, JE, BZ, CZY) values "
        "(7, #2026-03-11#, '张伟', 1, 2, 'P-9', 1234.5, '存入银行', '系统管理员')"_s);
    QStringList shown;
    hook->on(u"TfrmYhckqkCk"_s, [&shown](QWidget* window) {
        auto* viewer = qobject_cast<TfrmYhckqkCk*>(window);
        ASSERT_NE(viewer, nullptr);
        for (QLabel* l : {viewer->lblRQ, viewer->lblJSR, viewer->lblZCZH, viewer->lblZRZH, viewer->lblPH, viewer->lblJE,
                          viewer->lblBZ})
            shown << l->text();
        QTest::keyClick(viewer->btnClose, Qt::Key_Return);
    });
    EXPECT_TRUE(OpenBillByType(u"帐户转出"_s, 7));
    EXPECT_EQ(shown, (QStringList{u"2026-03-11"_s, u"张伟"_s, u"现金"_s, u"工商银行"_s, u"P-9"_s, u"1,234.50"_s,
                                  u"存入银行"_s}));
    EXPECT_FALSE(OpenBillByType(u"帐户转入"_s, 8));  // no such movement
}
