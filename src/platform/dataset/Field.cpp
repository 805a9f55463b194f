/*
 * Reads, writes, formats and converts the values of a data-set field. The field holds no value
 * itself: value(), setValue() and oldValue() go through the owning data set by the field's index,
 * so they act on whatever record that set treats as current. The as* getters read that value
 * leniently and give an empty or zero result for null. textFor() renders any value with the
 * display or edit format, or hands it to an onGetText hook. convert() coerces an incoming value to
 * the declared FieldType and throws DataSetError with a user-facing message when text does not
 * parse or is too long.
 */
#include "Field.h"
#include "ClientDataSet.h"
#include "DataSetErrors.h"
#include "NumberFormat.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

namespace platform {
namespace {

// Date patterns are written "yyyy-mm-dd hh:nn:ss" (m month, n minute).
QString qtDatePattern(const QString& pattern) {
    // For example, "yyyy-mm-dd hh:nn" becomes the Qt pattern "yyyy-MM-dd hh:mm"; every other
    // character is copied unchanged.
    QString out;
    for (QChar c : pattern) {
        if (c == QLatin1Char('m'))
            out += QLatin1Char('M');
        else if (c == QLatin1Char('n'))
            out += QLatin1Char('m');
        else
            out += c;
    }
    return out;
}

// Strips surrounding blanks and all commas, so grouped text such as " 1,234.5 " parses as 1234.5.
QString plainNumberText(const QString& text) {
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    return t;
}

}  // namespace

// Hooks are copied from the definition into public members, so a caller can replace them on this
// field alone afterwards.
Field::Field(ClientDataSet* dataSet, const FieldDef& def, int index)
    : onGetText(def.onGetText),
      onSetText(def.onSetText),
      onChange(def.onChange),
      onValidate(def.onValidate),
      m_dataSet(dataSet),
      m_def(def),
      m_index(index) {}

int Field::displayWidth() const {
    // An explicit width wins. Text fields fall back to their declared size, or 20 when the size is
    // 0.
    if (m_def.displayWidth > 0) return m_def.displayWidth;
    switch (m_def.type) {
    case FieldType::String:
    case FieldType::WideString: return m_def.size > 0 ? m_def.size : 20;
    case FieldType::Date: return 10;
    case FieldType::DateTime: return 18;
    case FieldType::Boolean: return 5;
    default: return 10;
    }
}

Qt::Alignment Field::alignment() const { return (isNumeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter; }

QVariant Field::value() const { return m_dataSet->currentValue(m_index); }

void Field::setValue(const QVariant& value) { m_dataSet->setCurrentValue(this, value); }

// Both an invalid QVariant and a valid but null one count as null.
bool Field::isNull() const {
    const QVariant v = value();
    return !v.isValid() || v.isNull();
}

QVariant Field::oldValue() const { return m_dataSet->currentOldValue(m_index); }

QString Field::asString() const {
    const QVariant v = value();
    if (!v.isValid() || v.isNull()) return {};
    switch (v.typeId()) {
    case QMetaType::Double: return floatText(v.toDouble());
    case QMetaType::QDate: return dateText(v.toDate());
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // A date-time at exactly 00:00 is shown as a date alone.
        return dt.time() == QTime(0, 0) ? dateText(dt.date()) : dateTimeText(dt);
    }
    // Fixed English words, which convert() reads back for Boolean fields.
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: return v.toString();
    }
}

// Goes through asLargeInt, so strings and doubles are rounded the same way.
int Field::asInteger() const { return int(asLargeInt()); }

qint64 Field::asLargeInt() const {
    const QVariant v = value();
    if (!v.isValid() || v.isNull()) return 0;
    // llround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    if (v.typeId() == QMetaType::Double) return std::llround(v.toDouble());
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        // Text is parsed as a double after commas are removed, so "1,234.6" gives 1235. Empty text
        // fails to parse and throws here, whereas asFloat returns 0 for it.
        const double d = plainNumberText(v.toString()).toDouble(&ok);
        if (!ok) throw DataSetError(QStringLiteral("'%1' 不是有效的整数").arg(v.toString()));
        return std::llround(d);
    }
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? 1 : 0;
    return v.toLongLong();
}

double Field::asFloat() const {
    const QVariant v = value();
    if (!v.isValid() || v.isNull()) return 0;
    if (v.typeId() == QMetaType::QString) {
        const QString t = plainNumberText(v.toString());
        if (t.isEmpty()) return 0;
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (!ok) throw DataSetError(QStringLiteral("'%1' 不是有效的数值").arg(v.toString()));
        return d;
    }
    // True reads as -1 here, matching what convert() stores for a Boolean written to a Float
    // field.
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? -1 : 0;
    return v.toDouble();
}

bool Field::asBoolean() const {
    const QVariant v = value();
    if (!v.isValid() || v.isNull()) return false;
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || (t.toDouble() != 0);
    }
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
        return v.toDouble() != 0;
    return v.toBool();
}

QDate Field::asDate() const {
    const QVariant v = value();
    // Only the first ten characters of text are read as yyyy-MM-dd. A null value gives an invalid
    // QDate.
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    if (v.typeId() == QMetaType::QString) return QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
    return v.toDate();
}

QDateTime Field::asDateTime() const {
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    // Text is parsed by convert() according to this field's declared type, not by a fixed pattern.
    if (v.typeId() == QMetaType::QString) return convert(v).toDateTime();
    return v.toDateTime();
}

QString Field::textFor(const QVariant& v, bool display) const {
    // A get-text hook takes over entirely, including for null values.
    if (onGetText) return onGetText(*this, v, display);
    if (!v.isValid() || v.isNull()) return {};
    const QString pattern = display ? m_def.displayFormat : m_def.editFormat;
    switch (m_def.type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::LargeInt:
        // With a format, integers are formatted as doubles through formatNumber; without one, they
        // are shown as plain digits.
        if (!pattern.isEmpty()) return formatNumber(pattern, v.toDouble());
        return QString::number(v.toLongLong());
    case FieldType::Float:
    case FieldType::Bcd:
        if (!pattern.isEmpty()) return formatNumber(pattern, v.toDouble());
        return floatText(v.toDouble());
    case FieldType::Boolean:
        // what a person reads; the text to edit stays the one the field reads back
        if (display) return v.toBool() ? QStringLiteral("是") : QStringLiteral("否");
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Date:
        // Formats use the m-for-month, n-for-minute convention and are translated by
        // qtDatePattern.
        if (!pattern.isEmpty()) return v.toDate().toString(qtDatePattern(pattern));
        return dateText(v.toDate());
    case FieldType::DateTime: {
        const QDateTime dt = v.toDateTime();
        if (!pattern.isEmpty()) return dt.toString(qtDatePattern(pattern));
        return dt.time() == QTime(0, 0) ? dateText(dt.date()) : dateTimeText(dt);
    }
    case FieldType::Blob: return QStringLiteral("(BLOB)");
    default: break;
    }
    // Fields of other types fall back on the runtime type of the value.
    if (v.typeId() == QMetaType::Double) {
        if (!pattern.isEmpty()) return formatNumber(pattern, v.toDouble());
        return floatText(v.toDouble());
    }
    if (v.typeId() == QMetaType::QDate) return dateText(v.toDate());
    if (v.typeId() == QMetaType::QDateTime) return dateTimeText(v.toDateTime());
    return v.toString();
}

void Field::setText(const QString& text) {
    if (onSetText) {
        onSetText(*this, text);
        return;
    }
    // On a non-text field, blank input stores null instead of failing to parse. Text fields keep
    // blank text as it is.
    if (!isText() && text.trimmed().isEmpty()) {
        setValue(QVariant());
        return;
    }
    // The raw text is handed to setValue unchanged.
    setValue(text);
}

QVariant Field::convert(const QVariant& v) const {
    if (!v.isValid() || v.isNull()) return {};
    const int t = v.typeId();
    switch (m_def.type) {
    case FieldType::String:
    case FieldType::WideString:
    case FieldType::Memo: {
        QString s;
        if (t == QMetaType::Double)
            s = floatText(v.toDouble());
        else if (t == QMetaType::QDate)
            s = dateText(v.toDate());
        else if (t == QMetaType::QDateTime)
            s = dateTimeText(v.toDateTime());
        else if (t == QMetaType::Bool)
            s = v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        else
            s = v.toString();
        // Memo fields have no limit. With size 10, an 11-character text throws, and the check also
        // applies to text produced from numbers and dates.
        if (m_def.size > 0 && m_def.type != FieldType::Memo && s.size() > m_def.size)
            throw DataSetError(QStringLiteral("'%1'的内容超过了%2个字符").arg(displayLabel()).arg(m_def.size));
        return s;
    }
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::LargeInt: {
        if (t == QMetaType::Bool) return v.toBool() ? 1 : 0;
        if (t == QMetaType::QString) {
            const QString s = plainNumberText(v.toString());
            if (s.isEmpty()) return {};
            bool ok = false;
            const qint64 n = s.toLongLong(&ok);
            // Types other than LargeInt are narrowed to int.
            if (ok) return m_def.type == FieldType::LargeInt ? QVariant(n) : QVariant(int(n));
            // The double fallback accepts whole values written as "12.0" or "1e3". "12.5" throws
            // because it is not whole.
            const double d = s.toDouble(&ok);
            if (!ok || d != std::floor(d)) throw DataSetError(QStringLiteral("'%1' 不是有效的整数").arg(v.toString()));
            return m_def.type == FieldType::LargeInt ? QVariant(qint64(d)) : QVariant(int(d));
        }
        // Doubles are rounded half away from zero; other types go through toLongLong.
        const qint64 n = t == QMetaType::Double ? std::llround(v.toDouble()) : v.toLongLong();
        return m_def.type == FieldType::LargeInt ? QVariant(n) : QVariant(int(n));
    }
    case FieldType::Float:
    case FieldType::Bcd: {
        // True becomes -1.0, matching asFloat.
        if (t == QMetaType::Bool) return v.toBool() ? -1.0 : 0.0;
        if (t == QMetaType::QString) {
            const QString s = plainNumberText(v.toString());
            if (s.isEmpty()) return {};
            bool ok = false;
            const double d = s.toDouble(&ok);
            if (!ok) throw DataSetError(QStringLiteral("'%1' 不是有效的数值").arg(v.toString()));
            return d;
        }
        // Types that do not convert to a number, such as a QDate, throw here.
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok) throw DataSetError(QStringLiteral("'%1' 不是有效的数值").arg(v.toString()));
        return d;
    }
    case FieldType::Boolean: {
        if (t == QMetaType::QString) {
            const QString s = v.toString().trimmed();
            if (s.isEmpty()) return {};
            // Accepts the English words and the 是/否 display texts. Other text must parse as a
            // number, and any non-zero number means true.
            if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QStringLiteral("是")) return true;
            if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || s == QStringLiteral("否")) return false;
            bool ok = false;
            const double d = s.toDouble(&ok);
            if (!ok) throw DataSetError(QStringLiteral("'%1' 不是有效的逻辑值").arg(s));
            return d != 0;
        }
        if (t == QMetaType::Double || t == QMetaType::Int || t == QMetaType::LongLong) return v.toDouble() != 0;
        return v.toBool();
    }
    case FieldType::Date: {
        if (t == QMetaType::QDate) return v;
        if (t == QMetaType::QDateTime) return v.toDateTime().date();
        const QString s = v.toString().trimmed();
        if (s.isEmpty()) return {};
        // The formats are tried in order. The first ten characters as yyyy-MM-dd come first, so a
        // trailing time is ignored, then the unpadded dash form, then the slash form.
        QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid()) d = QDate::fromString(s, QStringLiteral("yyyy-M-d"));
        if (!d.isValid()) d = QDate::fromString(s, QStringLiteral("yyyy/M/d"));
        if (!d.isValid()) throw DataSetError(QStringLiteral("'%1' 不是有效的日期").arg(s));
        return d;
    }
    case FieldType::DateTime: {
        if (t == QMetaType::QDateTime) return v;
        if (t == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
        const QString s = v.toString().trimmed();
        if (s.isEmpty()) return {};
        // The formats are tried with seconds, then with minutes only, then as a date alone at
        // midnight.
        QDateTime dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        if (!dt.isValid()) dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd hh:mm"));
        if (!dt.isValid()) {
            const QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
            if (d.isValid()) dt = QDateTime(d, QTime(0, 0));
        }
        if (!dt.isValid()) throw DataSetError(QStringLiteral("'%1' 不是有效的日期时间").arg(s));
        return dt;
    }
    case FieldType::Blob: return v.toByteArray();
    // Unknown fields, and any type not listed in the switch, keep the value as given.
    case FieldType::Unknown: break;
    }
    return v;
}

}  // namespace platform
