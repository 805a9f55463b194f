#pragma once
// Helpers on client data sets shared by the frameworks.

#include "dataset/DataSetEvents.h"
#include "dataset/FieldType.h"

#include <QString>

namespace platform {
class ClientDataSet;
}

// Copy, put back or clear every event handler of a data set.
platform::DataSetEvents SaveDataSetEvents(const platform::ClientDataSet& dataSet);
void RestoreDataSetEvents(platform::ClientDataSet& dataSet, const platform::DataSetEvents& events);
void ClearDataSetEvents(platform::ClientDataSet& dataSet);

// The data-set side of a title-click sort: without an index field list sort
// ascending on the field; otherwise select the descending index "i" + field
// (created when missing). Returns true when the order is now ascending.
bool SortDataSetByField(platform::ClientDataSet& dataSet, const QString& fieldName);

// Adds a field (name, label and object name all `name`) unless the data set
// has one of that name already; closes the data set first.
void AddDataSetField(const QString& name, platform::ClientDataSet& dataSet, platform::FieldKind kind,
                     platform::FieldType type, int size = 0);

// Numbers as they are shown and stored: a number the user entered or
// changed keeps only the decimals its display format shows ("#,0.00" two,
// "#,0.###" at most three), and an empty one becomes 0 unless `blanks` keeps
// it empty (a register row: an empty limit is no limit). A number as it was
// loaded is never touched. Calculated and read-only fields are left alone.
enum class BlankNumbers { Zero, Keep };
void NormaliseNumberFields(platform::ClientDataSet& dataSet, BlankNumbers blanks = BlankNumbers::Zero);
