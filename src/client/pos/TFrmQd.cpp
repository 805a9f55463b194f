#include "TFrmQd.h"
#include "HeldSales.h"
#include "TillEntry.h"

#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "net/ServerConnection.h"
#include "widgets/DataGrid.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFrmQd::TFrmQd(QWidget* parent) : TFrmRoot(parent) {
    setObjectName(QStringLiteral("FrmQd"));
    setWindowTitle(QStringLiteral("取单"));
    cdsHeld = new platform::ClientDataSet(this);
    cdsHeld->setObjectName(QStringLiteral("cdsHeld"));
    cdsHeld->setProviderName(QStringLiteral("pTmp"));
    cdsHeld->setPacketRecords(-1);
    if (Data) cdsHeld->setConnection(Data->cn.get());
    m_source = new platform::DataSource(cdsHeld, this);

    DBGrid1 = new platform::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setRowSelect(true);
    QVector<platform::GridColumn> columns;
    for (const auto& [field, title] : {std::pair{"ID", "单号"}, std::pair{"RQ", "日期"}, std::pair{"YWY", "营业员"},
                                       std::pair{"JE", "金额"}, std::pair{"aZT", "状态"}}) {
        platform::GridColumn c;
        c.fieldName = QLatin1String(field);
        c.title = QString::fromUtf8(title);
        columns.append(c);
    }
    DBGrid1->setColumns(columns);
    DBGrid1->setDataSource(m_source);
    DBGrid1->installEventFilter(this);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { accept(); });

    auto* hint = new QLabel(QStringLiteral("Enter键选择要解挂的单 Esc键取消"), this);
    hint->setObjectName(QStringLiteral("LabelHint"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    const platform::DialogButtons buttons = till::AddButtons(this, layout);
    buttons.row->insertWidget(0, hint, 1);
    btnOk = buttons.ok;
    btnCancel = buttons.cancel;
    btnOk->setAutoDefault(false);  // Enter chooses the held sale in the grid
    resize(520, 360);
    connect(btnOk, &QPushButton::clicked, this, &TFrmQd::accept);
}

int TFrmQd::exec() {
    cdsHeld->close();
    cdsHeld->setCommandText(HeldSalesSql());
    cdsHeld->open();
    if (cdsHeld->isEmpty()) return Rejected;
    DBGrid1->setFocus();
    return TFrmRoot::exec();
}

void TFrmQd::accept() {
    if (!cdsHeld->isActive() || cdsHeld->isEmpty()) {
        reject();
        return;
    }
    FChosenID = cdsHeld->value(QStringLiteral("ID")).toLongLong();
    FChosenMark = cdsHeld->value(QStringLiteral("BillType")).toString();
    TFrmRoot::accept();
}

bool TFrmQd::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            accept();
            return true;
        }
    }
    return TFrmRoot::eventFilter(watched, event);
}
