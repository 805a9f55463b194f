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

// Numbers as they are shown and stored: an empty number becomes 0, and a
// number with a display format keeps only the decimals the format shows
// ("#,0.00" two, "#,0.###" at most three). Calculated and read-only fields
// are left alone.
void NormaliseNumberFields(platform::ClientDataSet& dataSet);
