#pragma once
// Field types of client data sets, as named by the wire protocol.

#include <QString>

namespace platform {

enum class FieldType {
    Unknown,
    String,     // single-byte text of a declared size
    WideString, // Unicode text of a declared size
    Memo,
    Integer,
    SmallInt,
    LargeInt,
    Float,
    Bcd,
    Boolean,
    Date,
    DateTime,
    Blob,
};

enum class FieldKind { Data, Calculated };

FieldType fieldTypeFromName(const QString& name);  // "string", "integer" ... ; Unknown otherwise
QString fieldTypeName(FieldType type);

inline bool isTextType(FieldType t) { return t == FieldType::String || t == FieldType::WideString || t == FieldType::Memo; }
inline bool isIntegerType(FieldType t) { return t == FieldType::Integer || t == FieldType::SmallInt || t == FieldType::LargeInt; }
inline bool isNumericType(FieldType t) { return isIntegerType(t) || t == FieldType::Float || t == FieldType::Bcd; }
inline bool isDateType(FieldType t) { return t == FieldType::Date || t == FieldType::DateTime; }

}  // namespace platform
