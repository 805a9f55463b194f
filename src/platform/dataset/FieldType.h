#pragma once
// Field types of client data sets: the types the server sends (FieldTypes.h),
// with the client's field kinds and a few predicates.

#include "FieldTypes.h"

namespace platform {

using shopdesk::FieldType;
using shopdesk::fieldTypeFromName;  // "string", "integer" ... ; Unknown otherwise
using shopdesk::fieldTypeName;

enum class FieldKind { Data, Calculated };

inline bool isTextType(FieldType t) { return t == FieldType::String || t == FieldType::WideString || t == FieldType::Memo; }
inline bool isIntegerType(FieldType t) { return t == FieldType::Integer || t == FieldType::SmallInt || t == FieldType::LargeInt; }
inline bool isNumericType(FieldType t) { return isIntegerType(t) || t == FieldType::Float || t == FieldType::Bcd; }
inline bool isDateType(FieldType t) { return t == FieldType::Date || t == FieldType::DateTime; }

}  // namespace platform
