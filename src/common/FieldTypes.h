#pragma once
// Field types as they travel between server and client.

#include <QString>

namespace shopdesk {

enum class FieldType {
    Unknown,     // a name the other side does not know
    String,      // single-byte text of a declared size
    WideString,  // Unicode text of a declared size
    Memo,        // text without a size
    SmallInt,
    Integer,
    LargeInt,
    Float,
    Bcd,
    Boolean,
    Date,
    DateTime,
    Blob,
};

QString fieldTypeName(FieldType type);
// Unknown names give FieldType::Unknown.
FieldType fieldTypeFromName(const QString& name);

// Maps a column's declared SQL type ("VARCHAR(20) COLLATE NOCASE",
// "NVARCHAR(50)", "DOUBLE", "BOOLEAN" ...) to a field type and its size.
// Returns false when the declaration is empty.
bool fieldTypeFromDeclared(const QString& declared, FieldType& type, int& size);

bool isText(FieldType type);     // String, WideString, Memo
bool isInteger(FieldType type);  // SmallInt, Integer, LargeInt
bool isNumeric(FieldType type);  // the integers, Float, Bcd
bool isDate(FieldType type);     // Date, DateTime

}  // namespace shopdesk
