#include "TFrmDaySales.h"
#include "TillEntry.h"

#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "dataset/Field.h"
#include "net/ServerConnection.h"
#include "services/ErrorBarrier.h"
#include "widgets/DataGrid.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

TFrmDaySales::TFrmDaySales(QWidget* parent) : TFrmRoot(parent) {
    setObjectName(QStringLiteral("FrmDaySales"));
    setWindowTitle(QStringLiteral("当日销售"));
    cdsSales = new platform::ClientDataSet(this);
    cdsSales->setObjectName(QStringLiteral("cdsSales"));
    cdsSales->setProviderName(QStringLiteral("pTmp"));
    cdsSales->setPacketRecords(-1);
    if (Data) cdsSales->setConnection(Data->cn.get());
    m_source = new platform::DataSource(cdsSales, this);

    DBGrid1 = new platform::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setRowSelect(true);
    QVector<platform::GridColumn> columns;
    for (const auto& [field, title] : {std::pair{"DJBH", "单号"}, std::pair{"ManualBillNo", "离线单号"},
                                       std::pair{"RQ", "时间"}, std::pair{"JE", "金额"}}) {
        platform::GridColumn c;
        c.fieldName = QLatin1String(field);
        c.title = QString::fromUtf8(title);
        columns.append(c);
    }
    DBGrid1->setColumns(columns);
    DBGrid1->setDataSource(m_source);
    DBGrid1->installEventFilter(this);

    auto* hint = new QLabel(QStringLiteral("Enter键重打所选小票 Esc键关闭"), this);
    hint->setObjectName(QStringLiteral("LabelHint"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(hint);
    till::TakeKeyboardWhenShown(this);
    resize(480, 400);
}

int TFrmDaySales::Show(const QString& sql) {
    cdsSales->close();
    cdsSales->setCommandText(sql);
    cdsSales->open();
    DBGrid1->setFocus();
    return exec();
}

int TFrmDaySales::ShowRows(const QVector<Row>& rows) {
    cdsSales->close();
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
    for (const auto& f : fields) cdsSales->addFieldDef(platform::FieldDef(QLatin1String(f.name), f.type, f.size));
    cdsSales->createDataSet();
    for (const Row& r : rows) {
        cdsSales->append();
        cdsSales->setValue(QStringLiteral("ID"), r.id);
        cdsSales->setValue(QStringLiteral("DJBH"), r.billNo);
        if (!r.offlineNo.isEmpty()) cdsSales->setValue(QStringLiteral("ManualBillNo"), r.offlineNo);
        cdsSales->setValue(QStringLiteral("RQ"), r.time);
        cdsSales->setValue(QStringLiteral("JE"), r.total);
        cdsSales->post();
    }
    cdsSales->first();
    DBGrid1->setFocus();
    return exec();
}

bool TFrmDaySales::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (cdsSales->isActive() && !cdsSales->isEmpty() && FOnReprint) {
                const qint64 id = cdsSales->value(QStringLiteral("ID")).toLongLong();
                platform::guardedCall([this, id] { FOnReprint(id); });
            }
            return true;
        }
    }
    return TFrmRoot::eventFilter(watched, event);
}
