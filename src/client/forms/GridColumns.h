/*
 * Builds platform grid column descriptions from field names and UTF-8 titles; gridColumns turns a
 * list of (field, title) pairs into columns of width 0, in the order given.
 */
#pragma once
// Short grid column definitions for the register windows.

#include "widgets/GridColumn.h"

#include <QVector>
#include <utility>

inline platform::GridColumn gridColumn(const char* field, const char* title, int width = 0) {
    platform::GridColumn c;
    c.fieldName = QLatin1String(field);
    c.title = QString::fromUtf8(title);
    c.width = width;
    return c;
}

inline QVector<platform::GridColumn> gridColumns(std::initializer_list<std::pair<const char*, const char*>> list) {
    QVector<platform::GridColumn> cols;
    for (const auto& p : list) cols << gridColumn(p.first, p.second);
    return cols;
}
