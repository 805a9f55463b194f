/*
 * Maps field types to and from their lowercase names through one table. A name lookup ignores case
 * and gives Unknown when nothing matches. A type lookup gives "unknown" for any type the table
 * lacks, Unknown itself included.
 */
#include "FieldType.h"

#include <array>
#include <utility>

namespace platform {
namespace {
constexpr std::array<std::pair<FieldType, const char*>, 12> kNames{{
    {FieldType::String, "string"},
    {FieldType::WideString, "wstring"},
    {FieldType::Memo, "memo"},
    {FieldType::Integer, "integer"},
    {FieldType::SmallInt, "smallint"},
    {FieldType::LargeInt, "largeint"},
    {FieldType::Float, "float"},
    {FieldType::Bcd, "bcd"},
    {FieldType::Boolean, "boolean"},
    {FieldType::Date, "date"},
    {FieldType::DateTime, "datetime"},
    {FieldType::Blob, "blob"},
}};
}  // namespace

FieldType fieldTypeFromName(const QString& name) {
    for (const auto& [type, text] : kNames)
        if (name.compare(QLatin1String(text), Qt::CaseInsensitive) == 0) return type;
    return FieldType::Unknown;
}

QString fieldTypeName(FieldType type) {
    for (const auto& [t, text] : kNames)
        if (t == type) return QString::fromLatin1(text);
    return QStringLiteral("unknown");
}

}  // namespace platform
