#pragma once
// The data source and field name of any data-aware control (edits, memos,
// combo boxes, lookup combos, check boxes, date and spin edits).

#include <QString>

class QWidget;

namespace platform {

class DataSource;

// False when the widget is no data-aware control.
bool DataControlField(QWidget* widget, DataSource*& source, QString& fieldName);

}  // namespace platform
