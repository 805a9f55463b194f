/*
 * True only for a non-null data set in Edit or Insert state.
 */
#include "EditState.h"

#include "ClientDataSet.h"

namespace platform {

bool isEditing(const ClientDataSet* ds) {
    return ds && (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert);
}

}  // namespace platform
