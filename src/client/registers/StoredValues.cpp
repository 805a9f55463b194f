/*
 * Overwrites the current row with values read from the server, then folds the edit into the change
 * log, so the window shows the stored values without them counting as changes.
 */
#include "StoredValues.h"

#include "data/SqlServices.h"
#include "data/TempDataSet.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"

#include <QString>

using platform::ClientDataSet;

bool ShowStoredValues(ClientDataSet& dataSet, const QString& sql, const QStringList& fields) {
    // A pending change would be merged into the loaded state too, so with one present the function
    // returns false and touches nothing.
    if (!dataSet.isActive() || dataSet.isEmpty() || dataSet.changeCount() > 0) return false;
    QVariantList stored;
    {
        TempDataSet tmp;
        tmp->setCommandText(sql);
        tmp->open();
        if (tmp->isEmpty()) return false;
        for (const QString& f : fields) stored << tmp->value(f);
    }
    bool differs = false;
    for (int i = 0; i < fields.size(); ++i) {
        platform::Field* f = dataSet.findField(fields[i]);
        // Fields missing from the set are skipped, both here and when writing.
        if (f && f->value() != stored[i]) differs = true;
    }
    if (!differs) return true;
    dataSet.edit();
    for (int i = 0; i < fields.size(); ++i)
        if (platform::Field* f = dataSet.findField(fields[i])) f->setValue(stored[i]);
    dataSet.post();
    // The change log held nothing else (checked above): taking the values
    // as loaded sends nothing.
    dataSet.mergeChangeLog();
    return true;
}
