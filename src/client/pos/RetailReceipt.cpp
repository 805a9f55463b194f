/*
 * Makes a RetailReceipt from the sale's datasets, or from the JSON copy kept with an offline sale,
 * and lays it out as a SimpleTable. GridPrinter then draws that table in a print preview or a PDF
 * file. FromSale fills the identity fields and the lines and sums their amounts into total. Table
 * puts the lines first, then the total, the payments, the amount received and the change, and
 * finally the rows that identify the bill.
 */
#include "RetailReceipt.h"

#include "TillLocalStore.h"

#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"
#include "dataset/NumberFormat.h"
#include "services/DialogService.h"
#include "widgets/GridPrinter.h"
#include "widgets/TableSource.h"

#include <QDateTime>
#include <QJsonArray>
#include <QPrinter>
#include <memory>

using platform::ClientDataSet;

namespace {

// Amounts are shown with two decimals; quantities and prices use up to three.
QString amount(double v) { return platform::formatNumber(QStringLiteral("#,0.00"), v); }
QString quantity(double v) { return platform::formatNumber(QStringLiteral("#,0.###"), v); }
// a discount factor as a shopper reads it: 0.81225 is 0.81
QString discountText(double v) { return platform::formatNumber(QStringLiteral("0.##"), v); }

// A missing field gives 0 or empty text, so a dataset without a column still yields a receipt.
double num(const ClientDataSet& ds, const char* name) {
    platform::Field* f = ds.findField(QLatin1String(name));
    return f ? f->asFloat() : 0;
}

QString text(const ClientDataSet& ds, const char* name) {
    platform::Field* f = ds.findField(QLatin1String(name));
    return f ? f->asString() : QString();
}

}  // namespace

QString RetailReceipt::Caption() { return QStringLiteral("销售小票"); }

// A non-empty returnOf is what makes the receipt a return.
QString RetailReceipt::Kind() const { return returnOf.isEmpty() ? Caption() : QStringLiteral("退货单"); }

QString RetailReceipt::Title() const {
    QString title = shop.isEmpty() ? Kind() : shop + QLatin1Char(' ') + Kind();
    if (reprint) title += QStringLiteral("（重印）");
    return title;
}

RetailReceipt RetailReceipt::FromSale(const ClientDataSet& header, ClientDataSet& lines) {
    RetailReceipt r;
    r.billNo = text(header, "DJBH");
    // a manual number typed on the retail list is not the till's: only a temporary one is shown
    const QString manual = text(header, "ManualBillNo").trimmed();
    // The manual number is kept only when it differs from the bill number and TillLocalStore takes
    // it as a temporary one.
    if (manual != r.billNo && TillLocalStore::isTemporary(manual)) r.offlineNo = manual;
    if (platform::Field* rq = header.findField(QStringLiteral("RQ")))
        r.dateTime = platform::dateTimeText(rq->value().toDateTime());
    r.cashier = text(header, "CZY");
    r.returnOf = text(header, "SrcBillNo").trimmed();
    // The current record is saved and restored, so walking the lines leaves the caller's position
    // as it was. A keep of 0, as an empty dataset gives, means nothing is restored.
    const int keep = lines.recNo();
    for (lines.first(); !lines.eof(); lines.next()) {
        Line l;
        l.code = text(lines, "aBH");
        l.name = text(lines, "aPM");
        l.quantity = num(lines, "SL");
        l.price = num(lines, "DJ");
        l.discount = num(lines, "NSL");
        l.amount = num(lines, "cJE");
        r.total += l.amount;
        r.lines.append(l);
    }
    if (keep > 0) lines.setRecNo(keep);
    return r;
}

QJsonObject RetailReceipt::ToJson() const {
    QJsonArray lineRows, paymentRows;
    for (const Line& l : lines)
        lineRows.append(QJsonObject{{QStringLiteral("code"), l.code},
                                    {QStringLiteral("name"), l.name},
                                    {QStringLiteral("quantity"), l.quantity},
                                    {QStringLiteral("price"), l.price},
                                    {QStringLiteral("discount"), l.discount},
                                    {QStringLiteral("amount"), l.amount}});
    for (const Payment& p : payments)
        paymentRows.append(QJsonObject{{QStringLiteral("method"), p.method}, {QStringLiteral("tendered"), p.tendered}});
    // offlineNo, reprint and returnOf are not written, so FromJson leaves them at their defaults.
    return QJsonObject{{QStringLiteral("shop"), shop},         {QStringLiteral("billNo"), billNo},
                       {QStringLiteral("dateTime"), dateTime}, {QStringLiteral("cashier"), cashier},
                       {QStringLiteral("lines"), lineRows},    {QStringLiteral("payments"), paymentRows},
                       {QStringLiteral("total"), total},       {QStringLiteral("received"), received},
                       {QStringLiteral("change"), change}};
}

RetailReceipt RetailReceipt::FromJson(const QJsonObject& json) {
    RetailReceipt r;
    r.shop = json.value(QStringLiteral("shop")).toString();
    r.billNo = json.value(QStringLiteral("billNo")).toString();
    r.dateTime = json.value(QStringLiteral("dateTime")).toString();
    r.cashier = json.value(QStringLiteral("cashier")).toString();
    for (const QJsonValue& v : json.value(QStringLiteral("lines")).toArray()) {
        const QJsonObject o = v.toObject();
        r.lines.append({o.value(QStringLiteral("code")).toString(), o.value(QStringLiteral("name")).toString(),
                        o.value(QStringLiteral("quantity")).toDouble(), o.value(QStringLiteral("price")).toDouble(),
                        o.value(QStringLiteral("discount")).toDouble(1), o.value(QStringLiteral("amount")).toDouble()});
    }
    for (const QJsonValue& v : json.value(QStringLiteral("payments")).toArray()) {
        const QJsonObject o = v.toObject();
        r.payments.append(
            {o.value(QStringLiteral("method")).toString(), o.value(QStringLiteral("tendered")).toDouble()});
    }
    r.total = json.value(QStringLiteral("total")).toDouble();
    r.received = json.value(QStringLiteral("received")).toDouble();
    r.change = json.value(QStringLiteral("change")).toDouble();
    return r;
}

platform::SimpleTable RetailReceipt::Table() const {
    platform::SimpleTable t;
    const Qt::Alignment right = Qt::AlignRight;
    t.columns = {{QStringLiteral("品名"), 160, Qt::AlignLeft, {}},
                 {QStringLiteral("数量"), 50, right, {}},
                 {QStringLiteral("单价"), 60, right, {}},
                 {QStringLiteral("折扣"), 40, right, {}},
                 {QStringLiteral("金额"), 70, right, {}}};
    for (const Line& l : lines)
        t.rows.append({l.name, quantity(l.quantity), quantity(l.price), discountText(l.discount), amount(l.amount)});
    // A totals row puts its label in the name column and its value under 金额, leaving the middle
    // columns empty.
    auto totalRow = [&t](const QString& label, const QString& value) {
        t.rows.append({label, QString(), QString(), QString(), value});
    };
    totalRow(QStringLiteral("合计"), amount(total));
    for (const Payment& p : payments) totalRow(p.method, amount(p.tendered));
    totalRow(QStringLiteral("实收"), amount(received));
    totalRow(QStringLiteral("找零"), amount(change));
    t.rows.append({QStringLiteral("单号：") + billNo, QString(), QString(), QString(), QString()});
    if (!offlineNo.isEmpty())
        t.rows.append({QStringLiteral("离线单号：") + offlineNo, QString(), QString(), QString(), QString()});
    if (!returnOf.isEmpty())
        t.rows.append({QStringLiteral("原单号：") + returnOf, QString(), QString(), QString(), QString()});
    t.rows.append({QStringLiteral("时间：") + dateTime, QString(), QString(), QString(), QString()});
    t.rows.append({QStringLiteral("收银员：") + cashier, QString(), QString(), QString(), QString()});
    return t;
}

bool RetailReceipt::Preview() const {
    // the page is drawn whenever the preview asks: it keeps its own copy
    auto table = std::make_shared<platform::SimpleTable>(Table());
    const QString header = Title();
    return platform::DialogService::instance().printPreview(Kind(), [table, header](QPrinter& printer) {
        platform::GridPrinter p(*table);
        p.pageHeader = header;
        p.print(printer);
    });
}

int RetailReceipt::PrintToPdf(const QString& path) const {
    const platform::SimpleTable table = Table();
    platform::GridPrinter p(table);
    p.pageHeader = Title();
    return p.printToPdf(path);
}
