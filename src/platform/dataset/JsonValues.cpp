/*
 * Converts field values between the server's JSON and the QVariants that data sets hold, choosing
 * the conversion by field type. valueFromJson turns JSON null into an invalid QVariant and coerces
 * mismatched JSON kinds, such as a number in a text field or a bool in an integer field.
 * valueToJson goes the other way; for text and unknown fields it falls back on the variant's own
 * type. sameValue compares two held values so that numbers of different C++ types, and date-times,
 * compare by value. Float and date texts come from the NumberFormat helpers.
 */
#include "JsonValues.h"
#include "NumberFormat.h"

#include <QDate>
#include <QDateTime>
#include <cmath>
#include <limits>

namespace platform {
namespace {

// The formats are tried in turn. When the time part fits none of them, the first ten characters
// are still read as a date at midnight.
QDateTime parseDateTime(const QString& text) {
    QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!dt.isValid()) dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    if (!dt.isValid()) dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm"));
    if (!dt.isValid()) dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
        if (d.isValid()) dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

}  // namespace

QVariant valueFromJson(const QJsonValue& json, FieldType type) {
    if (json.isNull() || json.isUndefined()) return {};
    switch (type) {
    case FieldType::Integer:
    case FieldType::SmallInt: {
        // A JSON bool in an integer field becomes -1 for true and 0 for false.
        if (json.isBool()) return json.toBool() ? -1 : 0;
        // A whole number beyond 32 bits (a computed column over bill IDs)
        // stays whole instead of wrapping.
        const qint64 n = json.isString() ? json.toString().toLongLong() : qint64(std::llround(json.toDouble()));
        // A value that fits in int comes back as int, a larger one as qint64: 3000000000 stays
        // qint64. A string goes through toLongLong, so non-numeric text gives 0.
        if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()) return int(n);
        return n;
    }
    case FieldType::LargeInt:
        if (json.isString()) return json.toString().toLongLong();
        // llround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
        return qint64(std::llround(json.toDouble()));
    case FieldType::Float:
    case FieldType::Bcd:
        if (json.isString()) return json.toString().toDouble();
        if (json.isBool()) return json.toBool() ? -1.0 : 0.0;
        return json.toDouble();
    case FieldType::Boolean:
        if (json.isBool()) return json.toBool();
        // Any nonzero number is true. Text is true only when it equals "true" ignoring case; any
        // other text is false.
        if (json.isDouble()) return json.toDouble() != 0;
        return json.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    case FieldType::Date: {
        const QString text = json.toString();
        // Only the first ten characters are read, so a date-time text gives its date. Text that
        // does not parse gives a null value.
        QDate d = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldType::DateTime: {
        const QDateTime dt = parseDateTime(json.toString());
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case FieldType::Blob: return QByteArray::fromBase64(json.toString().toLatin1());
    case FieldType::String:
    case FieldType::WideString:
    case FieldType::Memo:
        // A number in a text field takes the floatText form: 12.50 arrives as "12.5".
        if (json.isDouble()) return floatText(json.toDouble());
        if (json.isBool()) return json.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        return json.toString();
    // Unknown fields, and any type not handled above, keep Qt's generic JSON-to-variant
    // conversion.
    case FieldType::Unknown: return json.toVariant();
    }
    return json.toVariant();
}

QJsonValue valueToJson(const QVariant& value, FieldType type) {
    if (!value.isValid() || value.isNull()) return QJsonValue::Null;
    switch (type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    // Every integer type goes out as a JSON number taken from toLongLong, so a variant holding the
    // text "42" in an integer field is sent as 42.
    case FieldType::LargeInt: return double(value.toLongLong());
    case FieldType::Float:
    case FieldType::Bcd: return value.toDouble();
    case FieldType::Boolean: return value.toBool();
    // An invalid date is sent as an empty string, not null, because dateText returns an empty
    // QString for it.
    case FieldType::Date: return dateText(value.toDate());
    case FieldType::DateTime: return dateTimeText(value.toDateTime());
    case FieldType::Blob: return QString::fromLatin1(value.toByteArray().toBase64());
    default: break;
    }
    // Text and unknown fields are sent according to the variant's own type. Ints and doubles
    // become numbers, dates use the program's text forms, and everything else is sent as its
    // toString text.
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double: return value.toDouble();
    case QMetaType::QDate: return dateText(value.toDate());
    case QMetaType::QDateTime: return dateTimeText(value.toDateTime());
    default: return value.toString();
    }
}

bool sameValue(const QVariant& a, const QVariant& b) {
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    // If either side is empty, the two match only when both are empty.
    if (an || bn) return an == bn;
    const auto numeric = [](const QVariant& v) {
        const int t = v.typeId();
        return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double || t == QMetaType::UInt ||
               t == QMetaType::ULongLong || t == QMetaType::Short;
    };
    // Numbers of different C++ types compare as doubles: int 3 equals double 3.0.
    if (numeric(a) && numeric(b)) return a.toDouble() == b.toDouble();
    if (a.typeId() == QMetaType::QDateTime || b.typeId() == QMetaType::QDateTime)
        return a.toDateTime() == b.toDateTime();
    // Everything else uses QVariant's own equality.
    return a == b;
}

}  // namespace platform
