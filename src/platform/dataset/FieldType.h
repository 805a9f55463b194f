#pragma once
// Field types of client data sets: the types the server sends (FieldTypes.h),
// with the client's field kinds; the predicates are those of FieldTypes.h.

#include "FieldTypes.h"

namespace platform {

using shopdesk::FieldType;
using shopdesk::fieldTypeFromName;  // "string", "integer" ... ; Unknown otherwise
using shopdesk::fieldTypeName;

enum class FieldKind { Data, Calculated };

using shopdesk::isDate;     // Date, DateTime
using shopdesk::isInteger;  // SmallInt, Integer, LargeInt
using shopdesk::isNumeric;  // the integers, Float, Bcd
using shopdesk::isText;     // String, WideString, Memo

}  // namespace platform
