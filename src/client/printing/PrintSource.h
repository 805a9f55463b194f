#pragma once
// What the print designer prints: the calling window's name and caption and
// a data set with the grid columns that show it. The designer only reads it.

#include "widgets/GridColumn.h"

#include <QString>
#include <QVector>

class QWidget;

namespace platform {
class ClientDataSet;
class DataGrid;
}  // namespace platform

namespace printing {

struct PrintLayout;

struct PrintSource {
    QString callerName;  // the window's object name: prefix of its layout files
    QString callerCaption;
    QString gridName = QStringLiteral("DBGrid1");
    platform::ClientDataSet* dataSet = nullptr;
    QVector<platform::GridColumn> columns;  // the visible grid columns, in grid order

    // The window, its grid and the grid's data set.
    static PrintSource fromGrid(QWidget* caller, platform::DataGrid* grid);
    bool isNumeric(const QString& fieldName) const;
    const platform::GridColumn* column(const QString& fieldName) const;
    QString title(const platform::GridColumn& column) const;
};

// The settings of a new layout (and of "初始化").
PrintLayout defaultLayout(const PrintSource& source);

}  // namespace printing
