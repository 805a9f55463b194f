/*
 * Lists the day's sales in a grid. Show fills the list by running a query; ShowRows builds a local
 * dataset from rows the caller supplies. Both end by running the modal dialog. An event filter on
 * the grid turns Enter into a call of FOnReprint with the current row's ID, and the dialog stays
 * open for further reprints.
 */
#include "TFrmDaySales.h"
#include "TillEntry.h"

#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"
#include "forms/GridColumns.h"
#include "services/ErrorBarrier.h"
#include "widgets/DataGrid.h"

#include <QKeyEvent>

TFrmDaySales::TFrmDaySales(QWidget* parent)
    : TFrmGridList(parent, QStringLiteral("cdsSales"),
                   gridColumns({{"DJBH", "单号"}, {"ManualBillNo", "离线单号"}, {"RQ", "时间"}, {"JE", "金额"}}),
                   QStringLiteral("Enter键重打所选小票 Esc键关闭")) {
    setObjectName(QStringLiteral("FrmDaySales"));
    setWindowTitle(QStringLiteral("当日销售"));
    // The grid list's own dataset, which both Show and ShowRows fill.
    cdsSales = listData();
    DBGrid1->installEventFilter(this);
    till::TakeKeyboardWhenShown(this);
    resize(480, 400);
}

int TFrmDaySales::Show(const QString& sql) { return execQuery(sql); }

int TFrmDaySales::ShowRows(const QVector<Row>& rows) {
    cdsSales->close();
    // With the provider cleared, createDataSet builds an in-memory set from the field definitions
    // below.
    cdsSales->setProviderName(QString());  // rows of its own, no provider
    cdsSales->clearFieldDefs();
    const struct {
        const char* name;
        platform::FieldType type;
        int size;
    } fields[] = {{"ID", platform::FieldType::LargeInt, 0},
                  {"DJBH", platform::FieldType::WideString, 20},
                  {"ManualBillNo", platform::FieldType::WideString, 20},
                  {"RQ", platform::FieldType::DateTime, 0},
                  {"JE", platform::FieldType::Float, 0}};
    // ID is not one of the grid's columns; it is kept only so it can be passed to FOnReprint.
    for (const auto& f : fields) cdsSales->addFieldDef(platform::FieldDef(QLatin1String(f.name), f.type, f.size));
    cdsSales->createDataSet();
    for (const Row& r : rows) {
        cdsSales->append();
        cdsSales->setValue(QStringLiteral("ID"), r.id);
        cdsSales->setValue(QStringLiteral("DJBH"), r.billNo);
        // An empty offline number leaves the field unset rather than an empty string.
        if (!r.offlineNo.isEmpty()) cdsSales->setValue(QStringLiteral("ManualBillNo"), r.offlineNo);
        cdsSales->setValue(QStringLiteral("RQ"), r.time);
        cdsSales->setValue(QStringLiteral("JE"), r.total);
        cdsSales->post();
    }
    // The rows stay in the order given. The first row becomes current, so Enter at once reprints
    // it.
    cdsSales->first();
    DBGrid1->setFocus();
    return exec();
}

bool TFrmDaySales::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter is consumed even when the list is empty or no handler is set, so it never
            // closes the dialog.
            if (cdsSales->isActive() && !cdsSales->isEmpty() && FOnReprint) {
                const qint64 id = cdsSales->value(QStringLiteral("ID")).toLongLong();
                // The ID is read before the call, so the handler receives the row that was current
                // when Enter was pressed.
                platform::guardedCall([this, id] { FOnReprint(id); });
            }
            return true;
        }
    }
    return TFrmGridList::eventFilter(watched, event);
}
