/*
 * Holds the logic of the condition filter, apart from its form. Condition lines live in a
 * process-wide table keyed by the data set's parent name and object name. recordFilter, installed
 * by setDataSet as the data set's onFilterRecord handler, evaluates those lines for each record.
 * The form takes its operator lists and value checks from here and hands its lines back through
 * setLines, which stores them and switches filtering off and on so the data set applies them
 * again. A conversion error met while filtering is shown once per data set and line, until lines
 * are stored again.
 */
#include "TKingFilterDialog.h"

#include "TKingFilter.h"

#include "dataset/ClientDataSet.h"
#include "dataset/DataSetErrors.h"
#include "dataset/Field.h"
#include "services/DialogService.h"
#include "widgets/DataGrid.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>

using platform::ClientDataSet;
using platform::DataSetError;
using platform::Field;
using platform::FieldType;

namespace {

QHash<QString, QStringList>& remembered() {
    // The table is shared by every dialog instance, so lines last across Execute calls and across
    // windows with the same key until forgetAll.
    static QHash<QString, QStringList> lines;
    return lines;
}

// Conversion errors already reported, so a bad condition is reported once.
QSet<QString>& reported() {
    static QSet<QString> keys;
    return keys;
}

// A number as the user types it or as a grid shows it ("1,234.50").
double toNumber(const QString& v) {
    QString t = v.trimmed();
    t.remove(QLatin1Char(','));
    bool ok = false;
    const double n = t.toDouble(&ok);
    if (!ok) throw DataSetError(QStringLiteral("'%1' 不是有效的数字").arg(v));
    return n;
}

QDate toDate(const QString& v) {
    const QString t = v.trimmed();
    // Tries a zero-padded date, then an unpadded one, then the ISO date in the first ten
    // characters, so a date-time text still yields its date.
    QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) d = QDate::fromString(t, QStringLiteral("yyyy-M-d"));
    if (!d.isValid()) d = QDate::fromString(t.left(10), Qt::ISODate);
    if (!d.isValid()) throw DataSetError(QStringLiteral("'%1' 不是有效的日期").arg(v));
    return d;
}

QDateTime toDateTime(const QString& v) {
    const QString t = v.trimmed();
    QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!dt.isValid()) dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd hh:mm"));
    if (!dt.isValid()) dt = QDateTime::fromString(t, Qt::ISODate);
    // As a last resort the text is read as a plain date at midnight; toDate throws when that fails
    // too.
    if (!dt.isValid()) dt = QDateTime(toDate(t), QTime(0, 0));
    return dt;
}

template <class T>
int sign(T v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// Equal when they differ by less than the last places a stored amount keeps.
int compareNumbers(double a, double b) {
    // The tolerance grows with the magnitude. Comparing 1000000 with 1000000.0005 uses a tolerance
    // of 1e-3, so the two are equal. For values below 1 it stays at 1e-9.
    const double tolerance = 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
    return std::fabs(a - b) < tolerance ? 0 : sign(a - b);
}

bool comparesByValue(FieldType t) { return platform::isNumeric(t) || platform::isDate(t); }

// Reads the value text for the field's type; throws DataSetError when it is
// no number or date (an empty text included).
void checkValue(const Field& f, const QString& v) {
    switch (f.dataType()) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::LargeInt:
    case FieldType::Float:
    case FieldType::Bcd: toNumber(v); break;
    case FieldType::Date: toDate(v); break;
    case FieldType::DateTime: toDateTime(v); break;
    default: break;
    }
}

// Numbers compare by value, dates by date; an empty number or date field has
// no value to compare (nullopt). Other types compare their display text.
std::optional<int> compareValue(const Field& f, const QString& v) {
    const FieldType type = f.dataType();
    if (comparesByValue(type)) {
        // The value is checked before the null test, so a bad value throws even on an empty field.
        checkValue(f, v);
        if (f.isNull()) return std::nullopt;
    }
    switch (type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::LargeInt:
    case FieldType::Float:
    case FieldType::Bcd: return compareNumbers(f.asFloat(), toNumber(v));
    case FieldType::Boolean: {
        const QString t = v.trimmed();
        // Only "false" (in any case) or "0" mean false; any other text, including empty text,
        // means true. A null field never matches, so "equal" fails and "not equal" passes.
        const bool b = !(t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0"));
        return (!f.isNull() && f.asBoolean() == b) ? 0 : 1;
    }
    // The sign is positive when the field's date is later than the typed one, so "greater" means
    // after the typed date.
    case FieldType::Date: return sign(toDate(v).daysTo(f.asDate()));
    case FieldType::DateTime: return sign(toDateTime(v).msecsTo(f.asDateTime()));
    // Other types compare trimmed display text in a locale-aware way; an empty field still takes
    // part in the comparison.
    default: return sign(QString::localeAwareCompare(f.displayText().trimmed(), v));
    }
}

}  // namespace

TKingFilterDialog::TKingFilterDialog(QObject* parent) : QObject(parent) {}

// The record filter stays installed on the data set after the component goes.
TKingFilterDialog::~TKingFilterDialog() = default;

void TKingFilterDialog::setDataSet(ClientDataSet* dataSet) {
    // Switching data sets gives the previous one back its own handler and filtered state before
    // the new one is hooked.
    if (dataSet == m_dataSet) return;
    if (m_dataSet) {
        m_dataSet->events().onFilterRecord = m_savedFilter;
        m_dataSet->setFiltered(m_savedFiltered);
    }
    m_dataSet = dataSet;
    if (dataSet) {
        m_savedFilter = dataSet->events().onFilterRecord;
        m_savedFiltered = dataSet->isFiltered();
        dataSet->events().onFilterRecord = &TKingFilterDialog::recordFilter;
    }
}

QStringList TKingFilterDialog::operatorNames() {
    return {QStringLiteral("等于"), QStringLiteral("不等于"),     QStringLiteral("大于"), QStringLiteral("大于或等于"),
            QStringLiteral("小于"), QStringLiteral("小于或等于"), QStringLiteral("始于"), QStringLiteral("并非起始于"),
            QStringLiteral("止于"), QStringLiteral("并非结束于"), QStringLiteral("包含"), QStringLiteral("不包含")};
}

QList<int> TKingFilterDialog::operatorsFor(const Field& field) {
    switch (field.dataType()) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::LargeInt:
    case FieldType::Float:
    case FieldType::Bcd:
    case FieldType::Date:
    // The indexes point into operatorNames. 0 to 5 are comparisons, and 6 to 11 are start, end and
    // contain tests offered only to text-like fields.
    case FieldType::DateTime: return {0, 1, 2, 3, 4, 5};
    case FieldType::Boolean: return {0, 1};
    case FieldType::Blob:  // pictures
        return {};
    default: return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    }
}

QString TKingFilterDialog::dataSetKey(const ClientDataSet& dataSet) {
    // For example, a set named cdsMain owned by FrmBill gives "FrmBill.cdsMain"; without a parent
    // the key is ".cdsMain".
    const QString owner = dataSet.parent() ? dataSet.parent()->objectName() : QString();
    return owner + QLatin1Char('.') + dataSet.objectName();
}

QStringList TKingFilterDialog::rememberedLines(const QString& key) { return remembered().value(key); }

void TKingFilterDialog::rememberLines(const QString& key, const QStringList& lines) {
    if (lines.isEmpty())
        remembered().remove(key);
    else
        remembered().insert(key, lines);
    // Storing lines clears the reported errors, so a bad condition is shown again after a new
    // store.
    reported().clear();
}

QString TKingFilterDialog::valueError(const Field& field, int op, const QString& value) {
    // Only the comparison operators read the value as a number or date; the text operators accept
    // any value.
    if (op < 0 || op > 5) return {};
    try {
        checkValue(field, value);
    } catch (const DataSetError& e) {
        return e.message();
    }
    return {};
}

void TKingFilterDialog::forgetAll() {
    remembered().clear();
    reported().clear();
}

bool TKingFilterDialog::testCondition(const Field& f, int op, const QString& v) {
    const QString text = f.asString();
    if (op >= 0 && op <= 5) {
        const std::optional<int> c = compareValue(f, v);
        // A null number or date field passes only "not equal".
        if (!c) return op == 1;  // an empty field equals no value
        switch (op) {
        case 0: return *c == 0;
        case 1: return *c != 0;
        case 2: return *c > 0;
        case 3: return *c >= 0;
        case 4: return *c < 0;
        default: return *c <= 0;
        }
    }
    switch (op) {
    // Text tests are case-sensitive on asString. An empty v matches every start, end and
    // containment test.
    case 6: return text.left(v.size()) == v;
    case 7: return text.left(v.size()) != v;
    case 8: return text.right(v.size()) == v;
    case 9: return text.right(v.size()) != v;
    case 10: return text.contains(v);
    case 11: return !text.contains(v);
    default: return false;
    }
}

bool TKingFilterDialog::recordFilter(ClientDataSet& dataSet) {
    const QString key = dataSetKey(dataSet);
    const QStringList lines = rememberedLines(key);
    // With no lines for this data set, every record passes.
    if (lines.isEmpty()) return true;
    bool result = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList parts = lines[i].split(QLatin1Char(';'));
        if (parts.size() < 4) continue;
        // Lines are evaluated left to right with no precedence, and evaluation stops early. An
        // "and" line after a false result rejects the record, and an "or" line after a true result
        // accepts it. For example, "A or B and C" with A true accepts without testing B or C.
        if (i > 0) {
            if (parts[0].toInt() == 0) {
                if (!result) return false;
            } else if (result) {
                return true;
            }
        }
        Field* f = dataSet.findField(parts[1]);
        // A field missing from the data set counts as a failed condition.
        if (!f) {
            result = false;
            continue;
        }
        try {
            result = testCondition(*f, parts[2].toInt(), parts[3]);
        } catch (const DataSetError& e) {
            result = false;
            // The key plus the line text limits the message to once per data set and line, instead
            // of once per record.
            if (!reported().contains(key + lines[i])) {
                reported().insert(key + lines[i]);
                platform::DialogService::instance().error(e.message());
            }
        }
    }
    return result;
}

void TKingFilterDialog::setLines(const QStringList& lines) {
    if (!m_dataSet) return;
    rememberLines(dataSetKey(*m_dataSet), lines);
    // Filtering goes off and then on so the data set applies the filter again even if it was
    // already filtered.
    m_dataSet->setFiltered(false);
    m_dataSet->setFiltered(true);
}

bool TKingFilterDialog::Execute() {
    if (!m_dataSet) {
        platform::DialogService::instance().error(QStringLiteral("未设置数据集!"));
        return false;
    }
    // When there is a grid, the form's parent is the grid's window. Execute returns true only when
    // the form is closed with OK.
    TKingFilter form(this, DBGridEH ? DBGridEH->window() : nullptr);
    return form.exec() == QDialog::Accepted;
}

void UniversalFilter(platform::DataGrid* grid, ClientDataSet* dataSet) {
    // The component lives only for this call, but its filter handler stays on the data set and
    // keeps filtering with the remembered lines.
    TKingFilterDialog dialog;
    dialog.setDataSet(dataSet);
    dialog.DBGridEH = grid;
    dialog.Execute();
}
