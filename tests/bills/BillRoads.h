#pragma once
// The concrete bill windows driven as a user drives them: a real server, the
// shared data module, the scripted dialog service, pickers answered through
// the modal-window hook; and what the ledger then says.

#include "WindowFixture.h"
#include "bills/BillPickers.h"
#include "bills/TfrmComDj.h"
#include "forms/TfrmComJbzl.h"
#include "rights/TGlobal.h"
#include "rights/TSystemFunctionRight.h"
#include "services/ScriptedDialogService.h"
#include "session/SessionState.h"
#include "widgets/DataGrid.h"
#include "widgets/LookupEdit.h"
#include "widgets/ModalWindowHook.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QTest>

class BillRoad : public WindowFixture {
protected:
    BillRoad() : WindowFixture("bills_tests") {}

    void SetUp() override {
        WindowFixture::SetUp();
        DefaultCkID = 1;
        setAuditLevels(1);
    }
    void TearDown() override {
        for (const QPointer<TfrmComDj>& w : windows) delete w.data();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BillGoodsPicker() = realPicker;
        WindowFixture::TearDown();
    }

    // The account set's number of audit levels, as the rights object reads it.
    void setAuditLevels(int levels) {
        server->runAsServer("001", "update CompanyInfo set fAuditNum = " + std::to_string(levels));
        FunctionRight()->AuditNum = levels;
    }

    // A bill window on its header data set (opened with `headerSql`), shown
    // in `mode` as a bill list shows it.
    template <class Window>
    Window* open(platform::ClientDataSet* header, const QString& headerSql, BillOpenMode mode,
                 const std::function<void(Window*)>& beforeShow = {}) {
        header->close();
        header->setCommandText(headerSql);
        header->open();
        auto* w = new Window;
        w->FOpenMode = mode;
        if (beforeShow) beforeShow(w);
        w->show();
        QApplication::setActiveWindow(w);
        windows.append(w);
        return w;
    }

    // Types a goods code into the code cell of the current line and presses Enter.
    static void typeCode(TfrmComDj* w, const QString& code) {
        platform::DataGrid* grid = w->DBGrid1;
        grid->setFocus();
        grid->setCurrentColumn(grid->findColumn(QStringLiteral("aBH")));
        QTest::keyClick(grid, code.at(0).toLatin1());
        platform::LookupEdit* lookup = grid->activeLookup();
        ASSERT_NE(lookup, nullptr);
        QTest::keyClicks(lookup, code.mid(1));
        QTest::keyClick(lookup, Qt::Key_Return);
    }

    // A line entered through its code, with a quantity.
    static void enterLine(TfrmComDj* w, const QString& code, double quantity) {
        platform::ClientDataSet* d = w->FMxDataSet;
        if (d->state() != platform::DataSetState::Insert) d->append();
        d->setValue(QStringLiteral("aBH"), code);
        d->setValue(QStringLiteral("SL"), quantity);
        d->post();
    }

    // A register window in select mode picks the row whose `field` is `value`.
    void pickFrom(const QString& window, const QString& field, const QString& value) {
        hook->on(window, [field, value](QWidget* w) {
            auto* reg = qobject_cast<TfrmComJbzl*>(w);
            ASSERT_NE(reg, nullptr);
            ASSERT_TRUE(reg->FDataSet->locate(field, {value})) << value.toStdString();
            reg->btnSelectExitClick();
        });
    }

    // Audits to the last level, answering every question with Yes.
    void auditFully(TfrmComDj* w) {
        for (int level = 0; level < FunctionRight()->AuditNum; ++level) {
            dialogs->queueAnswer(platform::Yes);
            w->aAudit->trigger();
        }
    }
    void unAudit(TfrmComDj* w) {
        dialogs->queueAnswer(platform::Yes);
        w->aUnAudit->trigger();
    }

    double stock(int goods, int warehouse) {
        return GetStockQty(goods, QStringLiteral("2099-12-31"), warehouse, *GetTempDataSet());
    }
    int goodsId(const QString& code) { return count(QStringLiteral("select ID from HP where BH = '%1'").arg(code)); }

    // The bill's ledger rows: "BillType Flag goods warehouse quantity", by line.
    QStringList ledger(const QString& billNo) {
        platform::ClientDataSet* s = GetTempDataSet();
        s->setCommandText(QStringLiteral("select BillType, Flag, HPID, CKID, SL from Inv_ItemList where DJBH = '%1' "
                                         "order by HH, Flag")
                              .arg(billNo));
        s->open();
        QStringList rows;
        for (; !s->eof(); s->next())
            rows << QStringLiteral("%1 %2 %3 %4 %5")
                        .arg(s->value(QStringLiteral("BillType")).toString())
                        .arg(s->value(QStringLiteral("Flag")).toInt())
                        .arg(s->value(QStringLiteral("HPID")).toInt())
                        .arg(s->value(QStringLiteral("CKID")).toInt())
                        .arg(s->value(QStringLiteral("SL")).toDouble());
        s->close();
        return rows;
    }

    QList<QPointer<TfrmComDj>> windows;
    GoodsPicker realPicker = BillGoodsPicker();
};
