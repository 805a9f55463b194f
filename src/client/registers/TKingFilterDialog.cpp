/*
 * Keeps user-built filter conditions per data set and applies them through the set's record
 * filter. Conditions are stored as text lines 'join;field;operator;value' in a process-wide table
 * keyed by owner and set names, so they outlive the dialog and every set with the same key shares
 * them. setDataSet installs the static recordFilter on the set and restores the previous filter
 * when another set is chosen; setLines stores lines and refilters; Execute opens the TKingFilter
 * editor. Conversion errors while filtering are reported once per line until the lines change.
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

using platform::ClientDataSet;
using platform::DataSetError;
using platform::Field;
using platform::FieldType;

namespace {

// Lines per data set key; the table is process-wide, so it persists across dialogs.
QHash<QString, QStringList>& remembered() {
    static QHash<QString, QStringList> lines;
    return lines;
}

// Conversion errors already reported, so a bad condition is reported once.
QSet<QString>& reported() {
    static QSet<QString> keys;
    return keys;
}

qint64 toInteger(const QString& v) {
    bool ok = false;
    const qint64 n = v.trimmed().toLongLong(&ok);
    if (!ok) throw DataSetError(QStringLiteral("'%1' 不是有效的整数").arg(v));
    return n;
}

QDate toDate(const QString& v) {
    QDate d = QDate::fromString(v.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) d = QDate::fromString(v.trimmed(), Qt::ISODate);
    if (!d.isValid()) throw DataSetError(QStringLiteral("'%1' 不是有效的日期").arg(v));
    return d;
}

QDateTime toDateTime(const QString& v) {
    const QString t = v.trimmed();
    QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!dt.isValid()) dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd hh:mm"));
    if (!dt.isValid()) dt = QDateTime::fromString(t, Qt::ISODate);
    // A bare date falls back to midnight; anything else makes toDate throw.
    if (!dt.isValid()) dt = QDateTime(toDate(t), QTime(0, 0));
    return dt;
}

template <class T>
int sign(T v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

int compareValue(const Field& f, const QString& v) {
    switch (f.dataType()) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::LargeInt:
        return sign(f.asLargeInt() - toInteger(v));
    case FieldType::Boolean: {
        const QString t = v.trimmed();
        const bool b = !(t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0"));
        // Any text but 'false' or '0' means true. A null field never equals the value and reads as
        // greater, so operators 1, 2 and 3 pass and 0 fails.
        return (!f.isNull() && f.asBoolean() == b) ? 0 : 1;
    }
    case FieldType::Date:
        // daysTo runs from the value to the field, so the result is positive when the field is
        // later and '大于' means after the given date.
        return sign(toDate(v).daysTo(f.asDate()));
    case FieldType::DateTime:
        return sign(toDateTime(v).msecsTo(f.asDateTime()));
    default:
        // Other types, floats included, compare display text by locale as strings, so '10' sorts
        // before '9'.
        return sign(QString::localeAwareCompare(f.displayText().trimmed(), v));
    }
}

}  // namespace

TKingFilterDialog::TKingFilterDialog(QObject* parent) : QObject(parent) {}

// The record filter stays installed on the data set after the component goes.
TKingFilterDialog::~TKingFilterDialog() = default;

void TKingFilterDialog::setDataSet(ClientDataSet* dataSet) {
    if (dataSet == m_dataSet) return;
    if (m_dataSet) {
        m_dataSet->events().onFilterRecord = m_savedFilter;
        m_dataSet->setFiltered(m_savedFiltered);
    }
    m_dataSet = dataSet;
    if (dataSet) {
        m_savedFilter = dataSet->events().onFilterRecord;
        m_savedFiltered = dataSet->isFiltered();
        // The previous handler and filtered flag are kept only to be restored when another set, or
        // null, is chosen.
        dataSet->events().onFilterRecord = &TKingFilterDialog::recordFilter;
    }
}

QStringList TKingFilterDialog::operatorNames() {
    return {QStringLiteral("等于"),       QStringLiteral("不等于"), QStringLiteral("大于"),
            QStringLiteral("大于或等于"), QStringLiteral("小于"),   QStringLiteral("小于或等于"),
            QStringLiteral("始于"),       QStringLiteral("并非起始于"), QStringLiteral("止于"),
            QStringLiteral("并非结束于"), QStringLiteral("包含"),   QStringLiteral("不包含")};
}

QList<int> TKingFilterDialog::operatorsFor(const Field& field) {
    switch (field.dataType()) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::LargeInt:
    case FieldType::Float:
    case FieldType::Bcd:
    case FieldType::Date:
    case FieldType::DateTime:
        return {0, 1, 2, 3, 4, 5};
    case FieldType::Boolean:
        return {0, 1};
    case FieldType::Blob:  // pictures
        return {};
    default:
        return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    }
}

QString TKingFilterDialog::dataSetKey(const ClientDataSet& dataSet) {
    // For example, a set 'cdsA' owned by 'frmX' gives 'frmX.cdsA', and an ownerless set gives
    // '.cdsA'.
    const QString owner = dataSet.parent() ? dataSet.parent()->objectName() : QString();
    return owner + QLatin1Char('.') + dataSet.objectName();
}

QStringList TKingFilterDialog::rememberedLines(const QString& key) { return remembered().value(key); }

void TKingFilterDialog::rememberLines(const QString& key, const QStringList& lines) {
    if (lines.isEmpty()) remembered().remove(key);
    else remembered().insert(key, lines);
    // Clearing the reported keys lets errors from the new lines be shown again.
    reported().clear();
}

void TKingFilterDialog::forgetAll() {
    remembered().clear();
    reported().clear();
}

bool TKingFilterDialog::testCondition(const Field& f, int op, const QString& v) {
    // Operators 6 to 11 work on the raw text and are case-sensitive.
    const QString text = f.asString();
    switch (op) {
    case 0: return compareValue(f, v) == 0;
    case 1: return compareValue(f, v) != 0;
    case 2: return compareValue(f, v) > 0;
    case 3: return compareValue(f, v) >= 0;
    case 4: return compareValue(f, v) < 0;
    case 5: return compareValue(f, v) <= 0;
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
    // With no lines, the filter accepts every record.
    if (lines.isEmpty()) return true;
    bool result = false;
    for (int i = 0; i < lines.size(); ++i) {
        // Part 0 joins the line to the previous result: 0 is AND, anything else OR, and the first
        // line's join is ignored. Evaluation runs left to right and stops early; for example, with
        // A AND B OR C it returns false at B when A failed, without testing C.
        const QStringList parts = lines[i].split(QLatin1Char(';'));
        // A line with fewer than four parts is skipped and leaves the previous result unchanged.
        if (parts.size() < 4) continue;
        if (i > 0) {
            if (parts[0].toInt() == 0) {
                if (!result) return false;
            } else if (result) {
                return true;
            }
        }
        Field* f = dataSet.findField(parts[1]);
        // A field the set lacks counts as false.
        if (!f) {
            result = false;
            continue;
        }
        try {
            result = testCondition(*f, parts[2].toInt(), parts[3]);
        } catch (const DataSetError& e) {
            result = false;
            // The data set key plus the line text identify a failing condition, so a line that
            // fails on every record raises only one dialog.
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
    // Turning filtering off and on again forces the set to rerun the filter with the new lines.
    m_dataSet->setFiltered(false);
    m_dataSet->setFiltered(true);
}

bool TKingFilterDialog::Execute() {
    if (!m_dataSet) {
        platform::DialogService::instance().error(QStringLiteral("未设置数据集!"));
        return false;
    }
    // The editor's parent is the grid's window when a grid is set.
    TKingFilter form(this, DBGridEH ? DBGridEH->window() : nullptr);
    return form.exec() == QDialog::Accepted;
}

void UniversalFilter(platform::DataGrid* grid, ClientDataSet* dataSet) {
    TKingFilterDialog dialog;
    dialog.setDataSet(dataSet);
    dialog.DBGridEH = grid;
    dialog.Execute();
}
