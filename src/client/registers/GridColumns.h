/*
 * Helpers that build grid column definitions from a field name and a title.
 */
#pragma once
// Short grid column definitions for the register windows.

#include "widgets/GridColumn.h"

#include <QVector>
#include <utility>

inline platform::GridColumn gridColumn(const QString& field, const QString& title, int width = 0) {
    platform::GridColumn c;
    c.fieldName = field;
    c.title = title;
    c.width = width;
    return c;
}

inline QVector<platform::GridColumn> gridColumns(std::initializer_list<std::pair<const char*, const char*>> list) {
    QVector<platform::GridColumn> cols;
    // Field names are read as Latin-1 and titles as UTF-8; every column built here has width 0.
    for (const auto& p : list) cols << gridColumn(QLatin1String(p.first), QString::fromUtf8(p.second));
    return cols;
}
