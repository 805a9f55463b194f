// The keyboard around modal dialogs on a screen without a window manager:
// every dialog gets the keys when it opens, and when it closes they go back
// to the window and the control that had them. Keys are typed through the
// display, so they reach only what really holds its focus. Skipped where
// there is no Xvfb or xdotool.

#include "KioskDisplay.h"
#include "TestBill.h"
#include "WindowFixture.h"
#include "printing/TfrmSetPrint.h"
#include "widgets/GuardedApplication.h"
#include "widgets/WidgetDialogService.h"

#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QStackedWidget>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using kiosk::hasKeyboard;
using kiosk::KioskDisplay;
using kiosk::typeKeys;

namespace {

// A dialog the typed keys should have closed is closed by the test, which
// then fails, instead of waiting for a person.
void expectClosed(const QPointer<QWidget>& dialog, const char* what) {
    if (!dialog || !dialog->isVisible()) return;
    ADD_FAILURE() << what << ": the keys did not reach it";
    dialog->close();
}

}  // namespace

class ModalFocus : public WindowFixture {
protected:
    ModalFocus() : WindowFixture("kiosk_tests") {}

    void SetUp() override {
        if (!KioskDisplay::instance().up()) GTEST_SKIP() << "no Xvfb or xdotool: the kiosk screen cannot be made";
        application();
        WindowFixture::SetUp();
        // message boxes as the program shows them, not answered by a script
        scripted = platform::DialogService::install(&shown);
    }
    void TearDown() override {
        if (!KioskDisplay::instance().up()) return;
        platform::DialogService::install(scripted);
        delete bill.data();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WindowFixture::TearDown();
    }

    // The program's own application object, on the kiosk display.
    static void application() {
        static int argc = 1;
        static char name[] = "kiosk_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new platform::GuardedApplication(argc, argv);
        ASSERT_EQ(QGuiApplication::platformName(), u"xcb"_s);
    }

    platform::WidgetDialogService shown;
    platform::DialogService* scripted = nullptr;
    QPointer<TestBill> bill;
};

TEST_F(ModalFocus, AfterTheNameDialogTheNextKeyReachesThePrintDesigner) {
    QTemporaryDir dir;
    QWidget ledger;
    ledger.setObjectName(u"frmBbXjyhMx"_s);
    ledger.setWindowTitle(u"现金银行明细帐"_s);
    ledger.show();

    QString titleAfterKey;
    bool nameTyped = false;
    hook->on(u"frmInputString"_s, [&nameTyped](QWidget* w) {
        if (!hasKeyboard(w)) return;
        typeKeys({u"ctrl+a"_s, u"y"_s, u"b"_s, u"1"_s, u"Return"_s, u"Return"_s});  // Enter to 确认, Enter
        nameTyped = true;
        expectClosed(w, "the name dialog");
    });
    hook->on(u"frmSetPrint"_s, [&titleAfterKey](QWidget* w) {
        const QPointer<QWidget> designer = w;
        const auto close = qScopeGuard([designer] {
            if (designer) designer->close();
        });
        if (!hasKeyboard(w)) return;
        typeKeys({u"alt+a"_s});  // 新增(&A): the name dialog
        if (!hasKeyboard(w)) return;
        EXPECT_TRUE(w->focusWidget() && w->focusWidget()->objectName() == u"btnAdd"_s)
            << "the focus is back on the button that opened the dialog";
        typeKeys({u"alt+s"_s});  // 设置(&S): the new layout's editor page
        titleAfterKey = w->windowTitle();
    });
    printing::TfrmSetPrint designer(printing::PrintSource::fromGrid(&ledger, nullptr), &ledger, dir.path());
    designer.exec();

    EXPECT_TRUE(nameTyped);
    EXPECT_TRUE(QFile::exists(dir.filePath(u"Report/frmBbXjyhMx_yb1.ini"_s))) << "the typed name is stored";
    EXPECT_EQ(titleAfterKey, u"打印设置 - [yb1]"_s) << "the key after the dialog reached the designer";
}

TEST_F(ModalFocus, AfterABillsMessageBoxKeysReachTheBillAndTheBillIsStored) {
    data->Cgshzb->close();
    data->Cgshzb->setCommandText(u"select * from CGSHZB order by ID"_s);
    data->Cgshzb->open();
    bill = new TestBill;
    bill->BillDateText = u"2008-05-03"_s;
    bill->FOpenMode = BillOpenMode::New;
    bill->show();
    bill->activateWindow();  // as a list opening it does
    ASSERT_TRUE(hasKeyboard(bill));
    data->Cgshzb->setValue(u"YWY"_s, u"张伟"_s);  // the header as filled in before
    platform::DataGrid* grid = bill->DBGrid1;
    grid->setFocus();
    grid->setCurrentColumn(grid->findColumn(u"aBH"_s));

    // a goods code typed into the lines
    typeKeys({u"1"_s, u"0"_s, u"1"_s, u"0"_s, u"0"_s, u"1"_s, u"Return"_s});
    ASSERT_EQ(data->Cgsh->value(u"HPID"_s).toInt(), 1);

    // Ctrl+Del asks before the line goes; Esc keeps it
    QString said;
    hook->on(
        u"QMessageBox"_s,
        [&said](QWidget* w) {
            said = static_cast<QMessageBox*>(w)->text();
            if (!hasKeyboard(w)) return;
            typeKeys({u"Escape"_s});
            expectClosed(w, "the message box");
        },
        false);
    typeKeys({u"ctrl+Delete"_s});
    EXPECT_EQ(said.toStdString(), "确定要删除此项资料吗?");
    ASSERT_TRUE(hasKeyboard(bill));
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && (focus == grid || grid->isAncestorOf(focus))) << "the focus is back in the lines";

    // the next key reaches the bill: saved as it stands
    said.clear();
    typeKeys({u"ctrl+s"_s});
    EXPECT_EQ(said.toStdString(), "") << "saved without a word";
    EXPECT_EQ(count(u"select count(*) from CGSHZB where DJBH = 'CS2008050001'"_s), 1);
    EXPECT_EQ(count(u"select count(*) from CGSH D join CGSHZB H on D.ZBID = H.ID "
                    "where H.DJBH = 'CS2008050001' and D.HPID = 1"_s),
              1);
}
