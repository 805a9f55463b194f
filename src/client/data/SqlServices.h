#pragma once
// SQL services of the client: every statement goes to the application server
// through a provider of the shared module's connection (Jet SQL text).

#include <QString>
#include <QStringList>
#include <QVariant>

namespace platform {
class ClientDataSet;
class ServerConnection;
}  // namespace platform

// The text between single quotes, quotes inside doubled.
QString QuotedStr(const QString& text);

// The first closed data set of the pool, or a new one (TMP0, TMP1 ...) on pTmp.
// Closing it makes it free again.
platform::ClientDataSet* GetTempDataSet();

// Runs a statement without rows; errors are swallowed.
void ExecSql(const QString& sql);
void ExecSqlOn(const QString& sql, platform::ClientDataSet& dataSet);

bool SqlHasRecord(const QString& sql);
// First column of the first row; without a row: "" for a text column, 0 for a
// numeric or boolean one, null otherwise.
void GetSqlValue(const QString& sql, QVariant& value);
QVariant GetSqlValue(const QString& sql);
// Copies the first row's columns into the ";"-separated fields of target
// (putting it into edit state); false when there is no row.
bool SqlToFields(const QString& sql, platform::ClientDataSet& target, const QString& fieldNames,
                 bool clearWhenEmpty = false);
void SqlToStrings(QStringList& list, const QString& sql, platform::ClientDataSet& dataSet);
QString GetItemTypeCode(const QString& typeName);

// Bill numbers: prefix + yyyyMM + a four-digit sequence per counter key and
// month (five digits from 10000 on), the sequence drawn atomically on the
// server. Throws platform::DataSetError when the month's numbers are used up.
inline constexpr int kMaxBillSeq = 99999;
QString MakeBillNo(const QString& prefix, const QString& dateText, const QString& counterKey);
void MakeBillNo(const QString& prefix, const QString& dateText, const QString& counterKey, QString& billNo,
                platform::ClientDataSet& dataSet);
QString MakeBillNoOn(platform::ServerConnection& connection, const QString& prefix, const QString& dateText,
                     const QString& counterKey);
// Every run of digits replaced by its last `width` digits, zero-padded.
QString PadDigits(const QString& text, int width);
// The number after the prefix of a bill number; an empty text shows
// "单号格式错误！" and gives 0; text that is no number throws platform::DataSetError.
qint64 BillNoToNumber(const QString& billNo);

// Stock of a goods item in a warehouse up to a date ("yyyy-mm-dd").
double GetStockQty(qint64 goodsId, const QString& dateText, qint64 warehouseId, platform::ClientDataSet& dataSet);
// The statement GetStockQty runs.
QString StockQtySql(qint64 goodsId, const QString& dateText, qint64 warehouseId);

// Reference check before a delete: shows the kind's message and returns true
// when the record is in use, reading every column that refers to the kind
// (common/References.h). Kinds: HP HPLB ITEMTYPE CUST CK PUR DEPT ZH SFKFS
// SRZCLB YHZ (any letter case); for YHZ the id is the group name. Other kinds
// answer false.
bool CheckDataReferenced(const QString& kind, const QVariant& id);
// The generic deletability hook: nothing is ever in use.
bool RecordInUse(platform::ClientDataSet* dataSet, const QString& a, const QString& b);

// Option values of a group of Pub_Project ("计量单位" ...), appended to list.
void FillProjectItems(QStringList& list, const QString& groupCaption, platform::ClientDataSet& dataSet);
// The option group of a combo box by its object name (DW, MZ, XL ...); "" for others.
QString ProjectGroupOfCombo(const QString& comboName);

// The computer's name; throws std::runtime_error when the system gives none.
QString GetLocalComputerName();
