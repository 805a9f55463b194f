/*
 * Turns a RetailReceipt into the ESC/POS bytes for the configured printer. The output runs in this
 * order: the drawer pulse right after init, then the shop and kind centred, the bill's identity, a
 * name line and an amount pair per item, the discount, total, payments and change, the sale number
 * as a code, and a cut. The column count from the settings sets the width for fitting and for
 * pairs.
 */
#include "RetailReceiptEscPos.h"

#include "ReceiptPrinterSettings.h"
#include "RetailReceipt.h"

#include "dataset/NumberFormat.h"
#include "printing/EscPos.h"

#include <cmath>

using printing::EscPos;

namespace {

QString amount(double v) { return platform::formatNumber(QStringLiteral("#,0.00"), v); }
QString number(double v) { return platform::formatNumber(QStringLiteral("0.###"), v); }

}  // namespace

QByteArray RetailReceiptEscPos(const RetailReceipt& r, const ReceiptPrinterSettings& settings, bool openDrawer) {
    EscPos p(settings.columns);
    p.init();
    if (openDrawer) p.openDrawer();
    p.align(EscPos::Align::Center);
    if (!r.shop.isEmpty()) {
        p.large(true).bold(true);
        // Large text is double width, so the shop name is fitted to half the columns: 48 gives 24.
        p.line(EscPos::fit(r.shop, settings.columns / 2));  // twice as wide
        p.large(false).bold(false);
    }
    p.line(r.Kind());
    if (r.reprint) p.bold(true).line(QStringLiteral("** 重印 **")).bold(false);
    p.align(EscPos::Align::Left);
    p.line(QStringLiteral("单号：") + r.billNo);
    if (!r.offlineNo.isEmpty()) p.line(QStringLiteral("离线单号：") + r.offlineNo);
    if (!r.returnOf.isEmpty()) p.line(QStringLiteral("原单号：") + r.returnOf);
    p.line(QStringLiteral("时间：") + r.dateTime);
    p.line(QStringLiteral("收银员：") + r.cashier);
    p.rule();
    double gross = 0;
    for (const RetailReceipt::Line& l : r.lines) {
        p.line(l.name.isEmpty() ? l.code : l.name);
        QString left = QStringLiteral("  ") + number(l.quantity) + QStringLiteral(" x ") + number(l.price);
        // The discount is shown only for a factor strictly between 0 and 1, so 1 (no discount) and
        // 0 (missing) print nothing.
        if (l.discount > 0 && l.discount < 1)
            left += QStringLiteral(" 折扣") + platform::formatNumber(QStringLiteral("0.##"), l.discount);
        p.pair(left, amount(l.amount));
        gross += l.quantity * l.price;
    }
    p.rule();
    // Example: two at 10.00 with a 0.9 factor gives gross 20.00, total 18.00 and a printed
    // "-2.00". Rounding to cents keeps floating-point noise from printing a tiny discount.
    const double discount = std::round((gross - r.total) * 100) / 100;
    if (discount > 0) p.pair(QStringLiteral("折扣："), QStringLiteral("-") + amount(discount));
    p.bold(true).pair(QStringLiteral("合计："), amount(r.total)).bold(false);
    for (const RetailReceipt::Payment& paid : r.payments)
        p.pair(paid.method + QStringLiteral("："), amount(paid.tendered));
    // Without payments, a non-zero amount received is printed as cash.
    if (r.payments.isEmpty() && r.received != 0) p.pair(QStringLiteral("现金："), amount(r.received));
    // what the shopper handed over, when change was given back
    if (!r.payments.isEmpty() && std::fabs(r.change) >= 0.005) p.pair(QStringLiteral("实收："), amount(r.received));
    // Change is printed, even as 0.00, whenever any payment, amount received or change is present.
    if (!r.payments.isEmpty() || r.received != 0 || r.change != 0) p.pair(QStringLiteral("找零："), amount(r.change));
    p.align(EscPos::Align::Center);
    if (settings.code == ReceiptPrinterSettings::Code::Barcode)
        p.barcode(r.billNo);
    else if (settings.code == ReceiptPrinterSettings::Code::Qr)
        p.qrCode(r.billNo);
    p.line(QStringLiteral("谢谢惠顾，欢迎再次光临"));
    p.align(EscPos::Align::Left);
    p.cut();
    return p.bytes();
}
