#include "TFrmTills.h"

#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "services/ErrorBarrier.h"
#include "widgets/DataGrid.h"

#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QVBoxLayout>

#include <tuple>

TFrmTills::TFrmTills(QWidget* parent) : TFrmRoot(parent) {
    setObjectName(QStringLiteral("FrmTills"));
    setWindowTitle(QStringLiteral("收银机状态"));
    cdsTills = new platform::ClientDataSet(this);
    cdsTills->setObjectName(QStringLiteral("cdsTills"));
    cdsTills->setProviderName(QStringLiteral("pTmp"));
    cdsTills->setPacketRecords(-1);
    cdsTills->setCommandText(
        QStringLiteral("select SYJ, LastSeen, UserName, Pending, Refused, LastUpload from Pos_Till order by SYJ"));
    if (Data) cdsTills->setConnection(Data->cn.get());
    m_source = new platform::DataSource(cdsTills, this);

    DBGrid1 = new platform::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setRowSelect(true);
    QVector<platform::GridColumn> columns;
    for (const auto& [field, title, width] :
         {std::tuple{"SYJ", "收银机", 120}, std::tuple{"LastSeen", "最后联系", 150},
          std::tuple{"UserName", "收银员", 90}, std::tuple{"Pending", "待上传", 60}, std::tuple{"Refused", "被拒", 60},
          std::tuple{"LastUpload", "最后上传", 150}}) {
        platform::GridColumn c;
        c.fieldName = QLatin1String(field);
        c.title = QString::fromUtf8(title);
        c.width = width;
        columns.append(c);
    }
    DBGrid1->setColumns(columns);
    DBGrid1->setDataSource(m_source);
    // F5 wherever the focus is in the window
    auto* aRefresh = new QAction(QStringLiteral("刷新"), this);
    aRefresh->setObjectName(QStringLiteral("aRefresh"));
    aRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    aRefresh->setShortcutContext(Qt::WindowShortcut);
    addAction(aRefresh);
    connect(aRefresh, &QAction::triggered, this, [this] { platform::guardedCall([this] { Refresh(); }); });

    auto* hint = new QLabel(QStringLiteral("F5键刷新 Esc键关闭"), this);
    hint->setObjectName(QStringLiteral("LabelHint"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(hint);
    resize(680, 360);
}

void TFrmTills::Refresh() {
    const QVariant at =
        cdsTills->isActive() && !cdsTills->isEmpty() ? cdsTills->value(QStringLiteral("SYJ")) : QVariant();
    cdsTills->close();
    cdsTills->open();
    if (at.isValid()) cdsTills->locate(QStringLiteral("SYJ"), {at});
    DBGrid1->setFocus();
}
