/*
 * Translates field types to and from their wire names, and maps a column's declared SQL type to a
 * field type and size. The kNames table serves both name directions, so each listed type's name
 * reads back as that type. The is* predicates group types for callers that branch on text,
 * integer, numeric or date values.
 */
#include "FieldTypes.h"

#include <QRegularExpression>

namespace shopdesk {

namespace {
struct NameEntry {
    FieldType type;
    const char* name;
};
// There is one entry per type except Unknown, and both fieldTypeName and fieldTypeFromName read
// this table.
constexpr NameEntry kNames[] = {
    {FieldType::String, "string"},     {FieldType::WideString, "wstring"},
    {FieldType::Memo, "memo"},         {FieldType::SmallInt, "smallint"},
    {FieldType::Integer, "integer"},   {FieldType::LargeInt, "largeint"},
    {FieldType::Float, "float"},       {FieldType::Bcd, "bcd"},
    {FieldType::Boolean, "boolean"},   {FieldType::Date, "date"},
    {FieldType::DateTime, "datetime"}, {FieldType::Blob, "blob"},
};
}  // namespace

QString fieldTypeName(FieldType type) {
    for (const auto& e : kNames)
        if (e.type == type) return QString::fromLatin1(e.name);
    // Only Unknown, which has no entry, reaches here, and reading "unknown" back also gives
    // Unknown.
    return QStringLiteral("unknown");
}

FieldType fieldTypeFromName(const QString& name) {
    // Matching ignores case, so "WString" gives WideString.
    for (const auto& e : kNames)
        if (name.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0) return e.type;
    return FieldType::Unknown;
}

bool fieldTypeFromDeclared(const QString& declared, FieldType& type, int& size) {
    // The lazy base stops at the first whitespace, bracket or end, so "VARCHAR(20) COLLATE NOCASE"
    // captures "VARCHAR" and 20, and the rest is ignored. A second number, as in "DECIMAL(10,2)",
    // is matched but not kept.
    static const QRegularExpression re(
        QStringLiteral("^\\s*([A-Za-z ]+?)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*\\d+\\s*)?\\))?(?:\\s|$)"));
    // Every path leaves size at 0, including a false return, except the sized text types. On
    // false, type keeps the caller's value.
    size = 0;
    const auto m = re.match(declared);
    if (!m.hasMatch()) return false;
    const QString base = m.captured(1).trimmed().toUpper();
    const int n = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
    if (base == QLatin1String("VARCHAR") || base == QLatin1String("CHAR")) {
        type = FieldType::String;
        // A text type without a size, or with (0), gets 20: "CHAR" gives String of size 20, and
        // "NVARCHAR(50)" gives WideString of size 50.
        size = n > 0 ? n : 20;
    } else if (base == QLatin1String("NVARCHAR") || base == QLatin1String("NCHAR")) {
        type = FieldType::WideString;
        size = n > 0 ? n : 20;
    } else if (base == QLatin1String("TEXT") || base == QLatin1String("MEMO")) {
        type = FieldType::Memo;
    } else if (base == QLatin1String("SMALLINT")) {
        type = FieldType::SmallInt;
    } else if (base == QLatin1String("INTEGER") || base == QLatin1String("INT") || base == QLatin1String("LONG")) {
        type = FieldType::Integer;
    } else if (base == QLatin1String("BIGINT")) {
        type = FieldType::LargeInt;
    } else if (base == QLatin1String("DOUBLE") || base == QLatin1String("FLOAT") || base == QLatin1String("REAL") ||
               base == QLatin1String("CURRENCY")) {
        type = FieldType::Float;
    } else if (base == QLatin1String("DECIMAL") || base == QLatin1String("NUMERIC")) {
        type = FieldType::Bcd;
    } else if (base == QLatin1String("BOOLEAN") || base == QLatin1String("BIT") || base == QLatin1String("YESNO")) {
        type = FieldType::Boolean;
    } else if (base == QLatin1String("DATE")) {
        type = FieldType::Date;
    } else if (base == QLatin1String("DATETIME") || base == QLatin1String("TIMESTAMP")) {
        type = FieldType::DateTime;
    } else if (base == QLatin1String("BLOB") || base == QLatin1String("IMAGE")) {
        type = FieldType::Blob;
    } else {
        // An unlisted base such as "UNSIGNED" makes the whole declaration fail.
        return false;
    }
    return true;
}

bool isText(FieldType t) { return t == FieldType::String || t == FieldType::WideString || t == FieldType::Memo; }

bool isInteger(FieldType t) { return t == FieldType::SmallInt || t == FieldType::Integer || t == FieldType::LargeInt; }

bool isNumeric(FieldType t) { return isInteger(t) || t == FieldType::Float || t == FieldType::Bcd; }

bool isDate(FieldType t) { return t == FieldType::Date || t == FieldType::DateTime; }

}  // namespace shopdesk
