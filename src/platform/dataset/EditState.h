#pragma once
// Whether a data set holds a row being edited or inserted (not yet posted).
// Kept out of ClientDataSet.h so that its many includers need not rebuild.

namespace platform {
class ClientDataSet;

bool isEditing(const ClientDataSet* ds);  // false for none
inline bool isEditing(const ClientDataSet& ds) { return isEditing(&ds); }

}  // namespace platform
