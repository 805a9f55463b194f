/*
 * Helpers around ClientDataSet: saving, restoring and clearing its event handlers, toggling a
 * sort, adding a field definition, and rounding edited numeric fields to their display format.
 */
#include "DataSetHelpers.h"

#include "dataset/ClientDataSet.h"
#include "dataset/DataSetErrors.h"
#include "dataset/Field.h"
#include "dataset/NumberFormat.h"

using platform::ClientDataSet;

namespace {

// The field holds the value it was loaded with.
bool untouched(const platform::Field& f) {
    // A null or invalid old value counts as touched, so newly entered values are always rounded.
    const QVariant old = f.oldValue();
    return !old.isNull() && old.isValid() && old.toDouble() == f.asFloat();
}

}  // namespace

platform::DataSetEvents SaveDataSetEvents(const ClientDataSet& dataSet) { return dataSet.events(); }

void RestoreDataSetEvents(ClientDataSet& dataSet, const platform::DataSetEvents& events) { dataSet.events() = events; }

void ClearDataSetEvents(ClientDataSet& dataSet) { dataSet.events() = platform::DataSetEvents(); }

bool SortDataSetByField(ClientDataSet& dataSet, const QString& fieldName) { return dataSet.toggleSortOn(fieldName); }

void AddDataSetField(const QString& name, ClientDataSet& dataSet, platform::FieldKind kind, platform::FieldType type,
                     int size) {
    // A name that already exists as a field or a definition leaves the set untouched and open;
    // otherwise the set is closed to take the definition, and the caller has to reopen it.
    if (dataSet.findField(name) || dataSet.findFieldDef(name)) return;
    dataSet.close();
    platform::FieldDef def;
    def.name = name;
    def.displayLabel = name;
    def.kind = kind;
    def.type = type;
    def.size = size;
    dataSet.addFieldDef(def);
}

void NormaliseNumberFields(ClientDataSet& dataSet, BlankNumbers blanks) {
    for (int i = 0; i < dataSet.fieldCount(); ++i) {
        platform::Field* f = dataSet.field(i);
        // Calculated and read-only fields are skipped, because they cannot be assigned.
        if (!f->isNumeric() || f->isCalculated() || f->isReadOnly()) continue;
        if (f->isNull()) {
            // With any other BlankNumbers value, nulls are left as they are.
            if (blanks == BlankNumbers::Zero) f->setValue(0);
        } else if (!f->displayFormat().isEmpty() && !untouched(*f)) {
            // The value is rounded through its display text: with "#,0.00", 1234.567 becomes
            // "1,234.57", then 1234.57 once the separators are removed.
            QString text = platform::formatNumber(f->displayFormat(), f->asFloat());
            text.remove(QLatin1Char(','));
            bool ok = false;
            const double v = text.toDouble(&ok);
            // Written back only when the rounding changed it, so a value already at display
            // precision does not modify the record.
            if (ok && v != f->asFloat()) f->setValue(v);
        }
    }
}
