/*
 * Turns JSON values, and constants written in statements, into what a column of a given type may
 * store, and refuses anything else with the column's name. bindColumnValue dispatches on the
 * column's FieldType and binds the converted value to a statement parameter. It uses wholeNumber
 * for integer columns and dateText for dates. checkStoredLiterals takes each constant a translated
 * statement stores and turns it into the JSON value apply would have received (jsonOf). It then
 * runs the same checks through checkLiteral without binding anything. Every type refusal is built
 * by wrongType.
 */
#include "ColumnValues.h"

#include <QByteArray>
#include <QDate>
#include <QTime>
#include <stdexcept>
#include <string>

#include "ApiError.h"
#include "db/DbStatement.h"
#include "jetsql/Translator.h"
#include "schema/SchemaCache.h"

namespace server {

using shopdesk::FieldType;

[[noreturn]] void wrongType(const ColumnInfo& col, const char* takes, const QJsonValue& v) {
    // The message shows at most 40 characters of text, or 17 significant digits of a number, so a
    // long value does not fill it.
    QString shown = v.isString()   ? QLatin1Char('"') + v.toString().left(40) + QLatin1Char('"')
                    : v.isDouble() ? QString::number(v.toDouble(), 'g', 17)
                    : v.isBool()   ? QString::fromLatin1(v.toBool() ? "true" : "false")
                                   : QStringLiteral("an object or list");
    throw std::invalid_argument("column " + col.name + " takes " + takes + ", not " + shown.toStdString());
}

qint64 wholeNumber(const ColumnInfo& col, const QJsonValue& v) {
    qint64 n = 0;
    if (v.isDouble()) {
        const double d = v.toDouble();
        // The negated range test also catches NaN, for which every comparison is false, and keeps
        // the cast defined. A fraction fails the round trip: 2.5 casts to 2, and 2.0 != 2.5.
        if (!(d >= -9.2e18 && d <= 9.2e18) || d != double(qint64(d))) wrongType(col, "a whole number", v);
        n = qint64(d);
    } else if (v.isBool()) {
        n = v.toBool() ? -1 : 0;
    } else if (v.isString()) {
        bool ok = false;
        n = v.toString().trimmed().toLongLong(&ok);
        if (!ok) wrongType(col, "a whole number", v);
    } else {
        wrongType(col, "a whole number", v);
    }
    // SmallInt and Integer are held to 16 and 32 bits, e.g. 40000 fails in a SmallInt column as
    // 40000 > 32767; any other type gets limit 0, which skips the check.
    const qint64 limit = col.type == FieldType::SmallInt ? 32767 : col.type == FieldType::Integer ? 2147483647 : 0;
    if (limit && (n > limit || n < -limit - 1))
        throw std::invalid_argument("the value " + std::to_string(n) + " is out of the range of column " + col.name);
    return n;
}

namespace {

// The number `count` digits of `text` from `from` make; -1 where one is no digit.
int digitsAt(const QString& text, qsizetype from, qsizetype count) {
    int n = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text.at(i).unicode();
        // Callers check the text's length first, so every position read here exists.
        if (c < u'0' || c > u'9') return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}

// yyyy-MM-dd at the start of `text` (read by hand: a format string is
// parsed again on every call, and a change log brings a date on every row).
QDate isoDay(const QString& text) {
    // Only the first ten characters are read; what follows is dateText's to check. A month 13
    // passes this shape test and then gives an invalid QDate.
    if (text.size() < 10 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-')) return {};
    const int y = digitsAt(text, 0, 4), m = digitsAt(text, 5, 2), d = digitsAt(text, 8, 2);
    if (y < 0 || m < 0 || d < 0) return {};
    return QDate(y, m, d);  // invalid out of range
}

// HH:mm or HH:mm:ss, the whole of `text`.
QTime clockTime(const QString& text) {
    // Length 5 is HH:mm and 8 is HH:mm:ss; "25:00" has the right shape, but QTime(25, 0, 0) is
    // invalid.
    if (text.size() != 5 && text.size() != 8) return {};
    if (text.at(2) != QLatin1Char(':') || (text.size() == 8 && text.at(5) != QLatin1Char(':'))) return {};
    const int h = digitsAt(text, 0, 2), m = digitsAt(text, 3, 2), s = text.size() == 8 ? digitsAt(text, 6, 2) : 0;
    if (h < 0 || m < 0 || s < 0) return {};
    return QTime(h, m, s);  // invalid out of range
}

}  // namespace

QString dateText(const ColumnInfo& col, const QJsonValue& v) {
    if (!v.isString()) wrongType(col, "a date", v);
    const QString text = v.toString().trimmed();
    const QDate day = isoDay(text);
    if (!day.isValid()) wrongType(col, "a date (yyyy-mm-dd)", v);
    // After the day must come a space or 'T' and then a clock time. Fractional seconds are cut at
    // '.' before the check, so "10:15:30.250" is checked as "10:15:30".
    if (text.size() > 10) {
        const QChar sep = text.at(10);
        QString rest = text.mid(11);
        const qsizetype fraction = rest.indexOf(QLatin1Char('.'));
        if (fraction >= 0) rest.truncate(fraction);
        if ((sep != QLatin1Char(' ') && sep != QLatin1Char('T')) || !clockTime(rest).isValid())
            wrongType(col, "a date and time (yyyy-mm-dd hh:mm:ss)", v);
    }
    // A date column keeps only the day even when a time was sent. A date-time column keeps the
    // trimmed text, fraction included.
    return col.type == FieldType::Date ? text.left(10) : text;
}

// Binds a JSON value to a parameter as the column's type stores it; a value
// the column cannot hold is refused with the column's name.
void bindColumnValue(DbStatement& st, int index, const ColumnInfo& col, const QJsonValue& v) {
    if (v.isNull() || v.isUndefined()) {
        if (col.type == FieldType::Boolean)
            st.bind(index, 0LL);  // a yes/no column holds no null
        else
            st.bindNull(index);
        return;
    }
    switch (col.type) {
    case FieldType::Boolean:
        // True is stored as -1 and false as 0; any nonzero number counts as true, e.g. 2 binds -1.
        if (v.isBool())
            st.bind(index, v.toBool() ? -1LL : 0LL);
        else if (v.isDouble())
            st.bind(index, v.toDouble() != 0.0 ? -1LL : 0LL);
        else
            wrongType(col, "a yes/no value", v);
        return;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt: st.bind(index, wholeNumber(col, v)); return;
    case FieldType::Float:
    case FieldType::Bcd:
        if (v.isDouble())
            st.bindDouble(index, v.toDouble());
        else if (v.isBool())
            st.bind(index, v.toBool() ? -1LL : 0LL);
        else if (v.isString()) {
            bool ok = false;
            // After trimming, the whole text must read as a number: " 12.5 " binds 12.5, and
            // "12,5" is refused.
            const double d = v.toString().trimmed().toDouble(&ok);
            if (!ok) wrongType(col, "a number", v);
            st.bindDouble(index, d);
        } else {
            wrongType(col, "a number", v);
        }
        return;
    case FieldType::Blob: {
        if (!v.isString()) wrongType(col, "base64 data", v);
        const auto decoded =
            QByteArray::fromBase64Encoding(v.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) wrongType(col, "base64 data", v);
        st.bindBlob(index, decoded.decoded.constData(), std::size_t(decoded.decoded.size()));
        return;
    }
    case FieldType::Date:
    case FieldType::DateTime: {
        // This is tested before dateText, which would refuse empty text as not a date.
        if (v.isString() && v.toString().trimmed().isEmpty()) {
            st.bindNull(index);  // a cleared date
            return;
        }
        const QByteArray utf8 = dateText(col, v).toUtf8();
        st.bind(index, std::string_view(utf8.constData(), size_t(utf8.size())));
        return;
    }
    default: {
        // A text column takes any scalar: a number is written with 15 significant digits, and a
        // yes/no value as "True" or "False".
        QString text;
        if (v.isString())
            text = v.toString();
        else if (v.isDouble())
            text = QString::number(v.toDouble(), 'g', 15);
        else if (v.isBool())
            text = v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        else
            wrongType(col, "a text", v);
        // The length counts the QString's UTF-16 units, before the UTF-8 conversion. A size of 0
        // or less sets no limit, and the refusal carries ValueTooLong.
        if (col.size > 0 && text.size() > col.size)
            throw ApiError(
                shopdesk::protocol::ErrorCode::ValueTooLong, 400,
                "the value of column " + col.name + " is longer than " + std::to_string(col.size) + " characters");
        const QByteArray utf8 = text.toUtf8();
        st.bind(index, std::string_view(utf8.constData(), size_t(utf8.size())));
        return;
    }
    }
}

namespace {

using Kind = jetsql::ColumnLiteral::Kind;

// A constant as apply would have received it in JSON.
QJsonValue jsonOf(const jetsql::ColumnLiteral& literal) {
    switch (literal.kind) {
    case Kind::Null: return QJsonValue::Null;
    // A boolean constant is true only when its text is exactly "true".
    case Kind::Bool: return literal.text == "true";
    case Kind::Number: {
        bool whole = false;
        const qlonglong n = QString::fromStdString(literal.text).toLongLong(&whole);
        // A whole number goes on as text so that wholeNumber parses it exactly as a qint64. As a
        // double, 9007199254740993 would lose its last digit.
        if (whole) return QString::number(n);  // exactly, also beyond a double's whole numbers
        return QString::fromStdString(literal.text).toDouble();
    }
    case Kind::Text:
    case Kind::Date: return QString::fromStdString(literal.text);
    }
    return QJsonValue::Null;
}

void checkLiteral(const ColumnInfo& col, const jetsql::ColumnLiteral& literal) {
    if (literal.kind == Kind::Null) return;  // whether a column may be empty is the engine's to say
    const QJsonValue v = jsonOf(literal);
    switch (col.type) {
    case FieldType::Boolean:
        // As in bindColumnValue, a yes/no column takes a boolean or any number.
        if (literal.kind != Kind::Bool && literal.kind != Kind::Number) wrongType(col, "a yes/no value", v);
        return;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
        if (literal.kind == Kind::Date) wrongType(col, "a whole number", v);
        // wholeNumber is called only for its shape and range checks; its result is dropped.
        wholeNumber(col, v);
        return;
    case FieldType::Float:
    case FieldType::Bcd:
        if (literal.kind == Kind::Date) wrongType(col, "a number", v);
        // Number constants already read as numbers, and booleans pass as bindColumnValue binds
        // them; only text needs the trial conversion.
        if (literal.kind == Kind::Text) {
            bool ok = false;
            v.toString().trimmed().toDouble(&ok);
            if (!ok) wrongType(col, "a number", v);
        }
        return;
    case FieldType::Date:
    case FieldType::DateTime:
        if (literal.kind != Kind::Text && literal.kind != Kind::Date) wrongType(col, "a date", v);
        // This call is made only for its refusals. A date constant with a time still passes in a
        // date column, as dateText drops the time.
        dateText(col, v);
        return;
    // Every constant is refused, as binary data can arrive only as a bound value.
    case FieldType::Blob: wrongType(col, "binary data (sent as a value, never written in a statement)", v);
    default: return;  // text columns take any constant; their size is the engine's to check
    }
}

}  // namespace

// Constants whose column the table does not have are passed over.
void checkStoredLiterals(const TableInfo& table, const jetsql::Translation& t) {
    for (const auto& literal : t.literals)
        if (const ColumnInfo* col = table.column(literal.column)) checkLiteral(*col, literal);
}

}  // namespace server
