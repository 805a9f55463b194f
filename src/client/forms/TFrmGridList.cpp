/*
 * Builds the keyboard list dialog. The constructor creates a client data set that reads through
 * the temporary provider, binds it through a data source to a read-only, row-select grid, and
 * stacks that grid above an optional hint label. A subclass then either calls execQuery to load
 * its SQL and run the dialog modally, or calls reopenKeeping to read the rows again while staying
 * on the same keyed row. refreshOnF5 adds a window-wide F5 action whose handler runs through
 * guardedCall.
 */
#include "TFrmGridList.h"

#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "services/ErrorBarrier.h"
#include "widgets/DataGrid.h"

#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QVBoxLayout>

TFrmGridList::TFrmGridList(QWidget* parent, const QString& dataSetName, const QVector<platform::GridColumn>& columns,
                           const QString& hint)
    : TFrmRoot(parent) {
    m_data = new platform::ClientDataSet(this);
    m_data->setObjectName(dataSetName);
    m_data->setProviderName(QStringLiteral("pTmp"));
    // A packet size of -1 makes the data set fetch all rows on open instead of paging them in.
    m_data->setPacketRecords(-1);
    // The data set is connected only when the global Data module exists.
    if (Data) m_data->setConnection(Data->cn.get());
    m_source = new platform::DataSource(m_data, this);

    DBGrid1 = new platform::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setRowSelect(true);
    DBGrid1->setColumns(columns);
    DBGrid1->setDataSource(m_source);

    m_layout = new QVBoxLayout(this);
    m_layout->addWidget(DBGrid1, 1);
    // An empty hint adds no label, so the window can put its own rows below the grid through
    // listLayout.
    if (hint.isEmpty()) return;
    auto* label = new QLabel(hint, this);
    label->setObjectName(QStringLiteral("LabelHint"));
    m_layout->addWidget(label);
}

void TFrmGridList::refreshOnF5(const std::function<void()>& refresh) {
    auto* aRefresh = new QAction(QStringLiteral("刷新"), this);
    aRefresh->setObjectName(QStringLiteral("aRefresh"));
    aRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    // WindowShortcut lets F5 fire wherever the focus sits in the window, including the grid.
    aRefresh->setShortcutContext(Qt::WindowShortcut);
    addAction(aRefresh);
    connect(aRefresh, &QAction::triggered, this, [refresh] { platform::guardedCall(refresh); });
}

void TFrmGridList::reopenKeeping(const QString& keyField) {
    // The key is captured only when there is a current row. On an inactive or empty set `at` stays
    // invalid, and no locate follows the reopen.
    const QVariant at = m_data->isActive() && !m_data->isEmpty() ? m_data->value(keyField) : QVariant();
    m_data->close();
    m_data->open();
    if (at.isValid()) m_data->locate(keyField, {at});
    DBGrid1->setFocus();
}

int TFrmGridList::execQuery(const QString& sql) {
    // The data set is closed before its command text changes, then reopened, so the grid shows the
    // rows of `sql` before exec blocks.
    m_data->close();
    m_data->setCommandText(sql);
    m_data->open();
    DBGrid1->setFocus();
    return exec();
}
