/*
 * Runs the client's SQL through client data sets: one-off statements, row tests, single values,
 * first rows copied into a target's fields and first columns read into lists, mostly on a set from
 * the data module's temporary pool held by TempDataSet. Bill numbers come from a per-key,
 * per-month counter asked of a server connection, and are read back into integers. Delete checks
 * count, in one union query, the rows of every column that refers to a kind of record.
 * GetTempDataSet and MakeBillNo throw DataSetError while the global Data is null, so the data
 * module must be built first.
 */
#include "SqlServices.h"
#include "TData.h"
#include "TempDataSet.h"

#include "References.h"

#include "dataset/ClientDataSet.h"
#include "dataset/DataSetErrors.h"
#include "net/ServerConnection.h"
#include "services/DialogService.h"

#include <QSysInfo>
#include <stdexcept>

using platform::ClientDataSet;
using platform::DataSetError;
using platform::DataSetState;
using platform::Field;

namespace {

// Closing first lets a set still open on an earlier statement be reused for this one.
void openSql(ClientDataSet& ds, const QString& sql) {
    ds.close();
    ds.setCommandText(sql);
    ds.open();
}

// Calls edit only when the target is neither being edited nor inserted, so a pending insert is
// kept as an insert.
void ensureEditing(ClientDataSet& ds) {
    if (ds.state() != DataSetState::Edit && ds.state() != DataSetState::Insert) ds.edit();
}

// A numeric id that arrives as a double is written without decimals, cut toward zero: 42.0 and
// 42.9 both give "42".
QString idText(const QVariant& id) {
    if (id.typeId() == QMetaType::Double) return QString::number(qint64(id.toDouble()));
    return id.toString();
}

}  // namespace

// Doubles each single quote and wraps the result, so it's becomes 'it''s' and an empty text
// becomes ''.
QString QuotedStr(const QString& text) {
    QString t = text;
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

ClientDataSet* GetTempDataSet() {
    if (!Data) throw DataSetError(QStringLiteral("数据模块没有建立"));
    return Data->tempDataSet();
}

void ExecSql(const QString& sql) {
    TempDataSet ds;
    ExecSqlOn(sql, *ds);
}

// Only std::exception errors are swallowed, so a failed statement goes unreported while other
// exception types still pass through. The set is closed again in its own try, so it ends closed
// even when execute threw.
void ExecSqlOn(const QString& sql, ClientDataSet& dataSet) {
    try {
        dataSet.close();
        dataSet.setCommandText(sql);
        dataSet.execute();
    } catch (const std::exception&) {
        // statements run this way report nothing
    }
    try {
        dataSet.close();
    } catch (const std::exception&) {}
}

bool SqlHasRecord(const QString& sql) {
    TempDataSet ds;
    openSql(*ds, sql);
    return !ds->isEmpty();
}

// field(0) is null when the result has no columns. With a row the first value is taken as is, null
// included. A row without any column gives an invalid QVariant, and a numeric default is the
// integer 0.
void GetSqlValue(const QString& sql, QVariant& value) {
    TempDataSet ds;
    openSql(*ds, sql);
    Field* first = ds->field(0);
    if (!ds->isEmpty() && first) {
        value = first->value();
    } else if (first && first->isText()) {
        value = QString();
    } else if (first && (first->isNumeric() || first->dataType() == platform::FieldType::Boolean)) {
        value = 0;
    } else {
        value = QVariant();
    }
}

QVariant GetSqlValue(const QString& sql) {
    QVariant v;
    GetSqlValue(sql, v);
    return v;
}

// Columns are matched by position, and a name beyond the last column receives null. Names are
// trimmed and empty parts are skipped, so "A; B;;C" fills A, B and C from columns 0, 1 and 2.
bool SqlToFields(const QString& sql, ClientDataSet& target, const QString& fieldNames, bool clearWhenEmpty) {
    TempDataSet ds;
    openSql(*ds, sql);
    const QStringList names = fieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (!ds->isEmpty()) {
        for (int i = 0; i < names.size(); ++i) {
            ensureEditing(target);
            Field* source = ds->field(i);
            target.fieldByName(names[i].trimmed())->setValue(source ? source->value() : QVariant());
        }
        return true;
    }
    // Numeric fields become 0 and text fields empty, while other fields keep their values. The
    // target is still put into edit state for each name.
    if (clearWhenEmpty) {
        for (const QString& n : names) {
            Field* f = target.fieldByName(n.trimmed());
            ensureEditing(target);
            if (f->isNumeric())
                f->setValue(0);
            else if (f->isText())
                f->setValue(QString());
        }
    }
    return false;
}

// Works on the caller's set, which is left open at its end; the list is cleared first.
void SqlToStrings(QStringList& list, const QString& sql, ClientDataSet& dataSet) {
    list.clear();
    openSql(dataSet, sql);
    dataSet.first();
    while (!dataSet.eof()) {
        list << (dataSet.field(0) ? dataSet.field(0)->asString() : QString());
        dataSet.next();
    }
}

QString GetItemTypeCode(const QString& typeName) {
    TempDataSet ds;
    openSql(*ds, QStringLiteral(" select  ItemType from Pub_ItemType where TypeName = ") + QuotedStr(typeName));
    if (ds->isEmpty() || !ds->field(0)) return {};
    return ds->field(0)->asString();
}

// ---------------------------------------------------------------- bill numbers

QString PadDigits(const QString& text, int width) {
    // Each maximal run of ASCII digits is zero-padded and cut to its last width characters, and
    // other characters are copied: "AB12C345678" with width 4 gives "AB0012C5678".
    QString out;
    const QString zeros(width, QLatin1Char('0'));
    int i = 0;
    while (i < text.size()) {
        if (text[i].isDigit() && text[i].unicode() < 128) {
            int j = i;
            while (j < text.size() && text[j].isDigit() && text[j].unicode() < 128) ++j;
            out += (zeros + text.mid(i, j - i)).right(width);
            i = j;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// The period is characters 0 to 3 and 5 to 6, so yyyy-mm-dd gives yyyymm. A shorter text or a
// non-digit throws before the server is asked, and a non-positive answer counts as 1.
QString MakeBillNoOn(platform::ServerConnection& connection, const QString& prefix, const QString& dateText,
                     const QString& counterKey) {
    const QString period = dateText.mid(0, 4) + dateText.mid(5, 2);
    bool ok = period.size() == 6;
    for (QChar c : period) ok = ok && c.isDigit();
    if (!ok) throw DataSetError(QStringLiteral("单据日期 '%1' 不是 yyyy-mm-dd 格式, 不能生成单号").arg(dateText));
    const QString head = prefix + period;
    const QString key = counterKey + period;
    int seq = connection.billNo(key);
    if (seq <= 0) seq = 1;
    // Four digits; a busy month goes on with five (the bill's ID, the number
    // after the prefix, then stays above every earlier one of the month).
    if (seq > kMaxBillSeq)
        throw DataSetError(QStringLiteral("%1年%2月的单号已用完(每月最多%3张), 不能再生成新单号!")
                               .arg(period.left(4), period.mid(4, 2), QString::number(kMaxBillSeq)));
    // Four digits up to 9999, five above, which kMaxBillSeq bounds: sequence 37 ends "0037" and
    // 12345 ends "12345".
    return head + PadDigits(QString::number(seq), seq > 9999 ? 5 : 4);
}

QString MakeBillNo(const QString& prefix, const QString& dateText, const QString& counterKey) {
    if (!Data) throw DataSetError(QStringLiteral("数据模块没有建立"));
    return MakeBillNoOn(*Data->cn, prefix, dateText, counterKey);
}

void MakeBillNo(const QString& prefix, const QString& dateText, const QString& counterKey, QString& billNo,
                ClientDataSet& dataSet) {
    // The set's own connection wins, and Data's cn is used only when the set has none.
    platform::ServerConnection* connection = dataSet.connection();
    if (!connection && Data) connection = Data->cn.get();
    if (!connection) throw DataSetError(QStringLiteral("没有连接服务器"));
    billNo = MakeBillNoOn(*connection, prefix, dateText, counterKey);
}

// Parses from the first ASCII digit or comma to the end, so "XS0037" gives 37. A text with no
// digit, or with a non-digit after its first digit such as "XS12A", throws; only an empty text
// gets the message and 0.
qint64 BillNoToNumber(const QString& billNo) {
    if (billNo.isEmpty()) {
        platform::DialogService::inform(QStringLiteral("单号格式错误！"), QString(), platform::MsgIcon::None);
        return 0;
    }
    int start = -1;
    for (int i = 0; i < billNo.size() && start < 0; ++i)
        if ((billNo[i].isDigit() && billNo[i].unicode() < 128) || billNo[i] == QLatin1Char(',')) start = i;
    const QString rest = start < 0 ? QString() : billNo.mid(start);
    bool ok = false;
    const qint64 n = rest.toLongLong(&ok);
    if (!ok) throw DataSetError(QStringLiteral("'%1' 不是有效的整数").arg(rest));
    return n;
}

// ---------------------------------------------------------------- stock and references

QString StockQtySql(qint64 goodsId, const QString& dateText, qint64 warehouseId) {
    // The date text goes unchanged between # signs, as a Jet date literal, and rows on that date
    // count.
    return QStringLiteral(" select sum(flag*sl) as qty From Inv_ItemList  where 1=1  and hpid =") +
           QString::number(goodsId) + QStringLiteral(" and RQ <= #") + dateText + QStringLiteral("# ") +
           QStringLiteral(" and CKID = ") + QString::number(warehouseId) + QStringLiteral("  ");
}

double GetStockQty(qint64 goodsId, const QString& dateText, qint64 warehouseId, ClientDataSet& dataSet) {
    dataSet.close();
    dataSet.setCommandText(StockQtySql(goodsId, dateText, warehouseId));
    dataSet.open();
    double qty = 0;
    if (!dataSet.isEmpty() && dataSet.field(0)) qty = dataSet.field(0)->asFloat();
    dataSet.close();
    return qty;
}

// An unknown kind, a null or blank id, or a non-numeric id such as "12a" for a numeric-key kind
// answers false before any statement runs. Otherwise one count(*) per referring column is joined
// with union. Union drops repeated counts, which cannot hide a positive one.
bool CheckDataReferenced(const QString& kind, const QVariant& id) {
    const shopdesk::ReferenceKind* k = shopdesk::referenceKind(kind.toUtf8().constData());
    if (!k) return false;
    // A row without a key is referred to by nothing; its key must not be
    // written into a statement as an empty text either.
    if (!id.isValid() || id.isNull() || id.toString().trimmed().isEmpty()) return false;
    bool number = true;
    if (!k->textKey) id.toString().trimmed().toDouble(&number);
    if (!number) return false;
    const QString key = k->textKey ? QuotedStr(id.toString()) : idText(id);
    QStringList queries;
    for (const shopdesk::ReferenceColumn& c : k->columns)
        queries << QStringLiteral(" select count(*) from %1 where %2 = %3")
                       .arg(QLatin1String(c.table), QLatin1String(c.column), key);
    TempDataSet ds;
    openSql(*ds, queries.join(QStringLiteral(" union ")));
    ds->first();
    while (!ds->eof()) {
        if (ds->field(0) && ds->field(0)->asFloat() > 0) {
            platform::DialogService::ask(QString::fromUtf8(k->message), QStringLiteral("资料删除失败"),
                                         platform::MsgIcon::Warning, platform::Ok);
            return true;
        }
        ds->next();
    }
    return false;
}

bool RecordInUse(ClientDataSet*, const QString&, const QString&) { return false; }

// ---------------------------------------------------------------- option groups

void FillProjectItems(QStringList& list, const QString& groupCaption, ClientDataSet& dataSet) {
    // The inner select finds the group row's ItemType and the outer one its children's titles. The
    // list is not cleared, unlike in SqlToStrings, and the set stays open.
    openSql(dataSet, QStringLiteral(" select TypeName from Pub_Project  where ParentCode = (select ItemType from "
                                    "Pub_Project where TypeName=") +
                         QuotedStr(groupCaption) + QStringLiteral(")"));
    Field* name = dataSet.findField(QStringLiteral("TypeName"));
    dataSet.first();
    while (!dataSet.eof()) {
        list << (name ? name->asString() : QString());
        dataSet.next();
    }
}

QString ProjectGroupOfCombo(const QString& comboName) {
    static const QList<QPair<QString, QString>> groups{
        {QStringLiteral("DW"), QStringLiteral("计量单位")},   {QStringLiteral("MZ"), QStringLiteral("民族")},
        {QStringLiteral("XL"), QStringLiteral("学历")},       {QStringLiteral("ZW"), QStringLiteral("职务")},
        {QStringLiteral("JSZC"), QStringLiteral("技术职称")}, {QStringLiteral("PYXS"), QStringLiteral("聘用形式")},
        {QStringLiteral("LYLY"), QStringLiteral("录用来源")}, {QStringLiteral("ZY"), QStringLiteral("专业")},
        {QStringLiteral("XLLB"), QStringLiteral("学历类别")}, {QStringLiteral("ZZMM"), QStringLiteral("政治面貌")},
    };
    for (const auto& [name, caption] : groups)
        if (name == comboName) return caption;
    return {};
}

QString GetLocalComputerName() {
    const QString name = QSysInfo::machineHostName();
    if (name.isEmpty()) throw std::runtime_error("the system gives no computer name");
    return name;
}
