/*
 * Tries each data-aware control type in turn and, on the first match, copies out its data source
 * and field name.
 */
#include "DataControlField.h"

#include "DataControls.h"

namespace platform {

bool DataControlField(QWidget* w, DataSource*& source, QString& field) {
// One cast-and-copy test per control type.
#define SHOPDESK_TRY(T)                  \
    if (auto* c = qobject_cast<T*>(w)) { \
        source = c->dataSource();        \
        field = c->dataField();          \
        return true;                     \
    }
    SHOPDESK_TRY(DBEdit)
    SHOPDESK_TRY(DBComboBox)
    SHOPDESK_TRY(DBCheckBox)
    SHOPDESK_TRY(DBLookupComboBox)
    SHOPDESK_TRY(DBDateEdit)
    SHOPDESK_TRY(DBSpinEdit)
    SHOPDESK_TRY(DBMemo)
#undef SHOPDESK_TRY
    return false;
}

}  // namespace platform
