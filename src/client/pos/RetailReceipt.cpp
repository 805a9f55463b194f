#include "RetailReceipt.h"

#include "TillLocalStore.h"

#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"
#include "dataset/NumberFormat.h"
#include "services/DialogService.h"
#include "widgets/GridPrinter.h"
#include "widgets/TableSource.h"

#include <QDateTime>
#include <QPrinter>
#include <memory>

using platform::ClientDataSet;

namespace {

QString amount(double v) { return platform::formatNumber(QStringLiteral("#,0.00"), v); }
QString quantity(double v) { return platform::formatNumber(QStringLiteral("#,0.###"), v); }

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
    if (manual != r.billNo && TillLocalStore::isTemporary(manual)) r.offlineNo = manual;
    if (platform::Field* rq = header.findField(QStringLiteral("RQ")))
        r.dateTime = platform::dateTimeText(rq->value().toDateTime());
    r.cashier = text(header, "CZY");
    r.returnOf = text(header, "SrcBillNo").trimmed();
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

platform::SimpleTable RetailReceipt::Table() const {
    platform::SimpleTable t;
    const Qt::Alignment right = Qt::AlignRight;
    t.columns = {{QStringLiteral("品名"), 160, Qt::AlignLeft, {}},
                 {QStringLiteral("数量"), 50, right, {}},
                 {QStringLiteral("单价"), 60, right, {}},
                 {QStringLiteral("折扣"), 40, right, {}},
                 {QStringLiteral("金额"), 70, right, {}}};
    for (const Line& l : lines)
        t.rows.append(
            {l.name, quantity(l.quantity), quantity(l.price), platform::floatText(l.discount), amount(l.amount)});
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
