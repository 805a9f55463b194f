#pragma once
// The keyboard list dialog: one read-only grid over the rows of one query,
// a line of key hints under it (none when the hint is empty: the window
// places its own); Esc closes. A window of this shape only names its data
// set, columns and hints, and what its keys do.

#include "widgets/FrmRoot.h"
#include "widgets/GridColumn.h"

#include <QVector>

#include <functional>

namespace platform {
class ClientDataSet;
class DataGrid;
class DataSource;
}  // namespace platform

class QVBoxLayout;

class TFrmGridList : public platform::TFrmRoot {
    Q_OBJECT
public:
    platform::DataGrid* DBGrid1;

protected:
    // `dataSetName` is the list's data set's component name; it reads through
    // the temporary provider, all rows at once.
    TFrmGridList(QWidget* parent, const QString& dataSetName, const QVector<platform::GridColumn>& columns,
                 const QString& hint);

    platform::ClientDataSet* listData() const { return m_data; }
    // The window's column: the grid, then the hint; rows added go below.
    QVBoxLayout* listLayout() const { return m_layout; }
    // F5 wherever the focus is in the window runs `refresh` as one guarded step.
    void refreshOnF5(const std::function<void()>& refresh);
    // Reads the rows again; the row the cursor was on (by `keyField`) stays
    // the current one.
    void reopenKeeping(const QString& keyField);
    // Reads the rows of `sql`, then runs the dialog with the grid focused.
    int execQuery(const QString& sql);

private:
    platform::ClientDataSet* m_data;
    platform::DataSource* m_source;
    QVBoxLayout* m_layout;
};
