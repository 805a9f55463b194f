#pragma once
// The workbook of one bill: caption as title over the columns, the header
// panel's rows, the column titles, one row per line with its plain values and
// the grid's footer, with borders round the table.

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {
class DataGrid;
}

// Header rows start on sheet row 3 (cells from column 2) when headerShown;
// false with a reason when the file could not be written.
bool WriteBillSheet(const QString& caption, const QList<QStringList>& headerRows, bool headerShown,
                    platform::DataGrid& grid, const QString& path, QString* error = nullptr);
