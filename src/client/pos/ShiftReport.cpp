/*
 * Produces a till shift's X or Z report in two forms from the same TillShift. One form is ESC/POS
 * bytes for the receipt printer; the other is a SimpleTable printed through a print preview. Both
 * forms list each payment method's expected, counted and difference amounts, plus a rounded total
 * of the differences. The report keeps only a reference to the shift, so the shift must outlive
 * the report's calls.
 */
#include "ShiftReport.h"

#include "ReceiptPrinterSettings.h"
#include "TillShift.h"

#include "dataset/NumberFormat.h"
#include "printing/EscPos.h"
#include "services/DialogService.h"
#include "widgets/GridPrinter.h"
#include "widgets/TableSource.h"

#include <QPrinter>

#include <cmath>
#include <memory>

namespace {

// Two decimals with thousands groups, as the "#,0.00" pattern gives.
QString amount(double v) { return platform::formatNumber(QStringLiteral("#,0.00"), v); }

// The 0.004 threshold gives no plus sign to a difference too small to show above 0.00. Example:
// 12.5 gives "+" followed by the amount; zero and negative values get no plus.
QString signedAmount(double v) { return v > 0.004 ? QStringLiteral("+") + amount(v) : amount(v); }

}  // namespace

ShiftReport::ShiftReport(const TillShift& shift, bool closing, QString shop, QString printed)
    : m_shift(shift), m_closing(closing), m_shop(std::move(shop)), m_printed(std::move(printed)) {}

QString ShiftReport::Title() const {
    const QString caption = m_closing ? QStringLiteral("Z报表（交班）") : QStringLiteral("X报表");
    return m_shop.isEmpty() ? caption : m_shop + QLatin1Char(' ') + caption;
}

double ShiftReport::TotalDifference() const {
    double sum = 0;
    for (const TillShift::Method& m : m_shift.methods) sum += m.difference;
    // The total is rounded to cents after summing, so the float error of adding many amounts does
    // not show. Example: 0.1 + 0.2 sums to 0.30000000000000004 and rounds to 0.3.
    return std::round(sum * 100) / 100;
}

QByteArray ShiftReport::EscPos(const ReceiptPrinterSettings& settings) const {
    printing::EscPos p(settings.columns);
    p.init();
    p.align(printing::EscPos::Align::Center);
    if (!m_shop.isEmpty()) {
        p.large(true).bold(true);
        // The name is fitted to half the columns because it is printed large.
        p.line(printing::EscPos::fit(m_shop, settings.columns / 2));
        p.large(false).bold(false);
    }
    // The printed heading for X says the shift is not closed; Title uses the shorter caption.
    p.bold(true).line(m_closing ? QStringLiteral("Z报表（交班）") : QStringLiteral("X报表（不交班）")).bold(false);
    p.align(printing::EscPos::Align::Left);
    p.line(QStringLiteral("收银机：") + m_shift.till);
    p.line(QStringLiteral("收银员：") + m_shift.cashier);
    p.line(QStringLiteral("班次：") + QString::number(m_shift.shift));
    p.line(QStringLiteral("开班：") + m_shift.opened);
    // The closing time exists only on a Z report.
    if (m_closing) p.line(QStringLiteral("交班：") + m_shift.closed);
    p.line(QStringLiteral("打印：") + m_printed);
    p.pair(QStringLiteral("备用金："), amount(m_shift.cashFloat));
    p.rule();
    for (const TillShift::Method& m : m_shift.methods) {
        p.bold(true).line(m.name).bold(false);
        p.pair(QStringLiteral("  应收"), amount(m.expected));
        p.pair(QStringLiteral("  实点"), amount(m.counted));
        p.pair(QStringLiteral("  差额"), signedAmount(m.difference));
    }
    p.rule();
    p.bold(true).pair(QStringLiteral("差额合计："), signedAmount(TotalDifference())).bold(false);
    p.cut();
    return p.bytes();
}

platform::SimpleTable ShiftReport::Table() const {
    platform::SimpleTable t;
    const Qt::Alignment right = Qt::AlignRight;
    t.columns = {{QStringLiteral("付款方式"), 120, Qt::AlignLeft, {}},
                 {QStringLiteral("应收"), 80, right, {}},
                 {QStringLiteral("实点"), 80, right, {}},
                 {QStringLiteral("差额"), 80, right, {}}};
    for (const TillShift::Method& m : m_shift.methods)
        t.rows.append({m.name, amount(m.expected), amount(m.counted), signedAmount(m.difference)});
    // The total row comes first, then the header facts as single-cell notes in the first column,
    // because the table has only the four method columns.
    t.rows.append({QStringLiteral("差额合计"), QString(), QString(), signedAmount(TotalDifference())});
    auto note = [&t](const QString& text) { t.rows.append({text, QString(), QString(), QString()}); };
    note(QStringLiteral("备用金：") + amount(m_shift.cashFloat));
    note(QStringLiteral("收银机：") + m_shift.till);
    note(QStringLiteral("收银员：") + m_shift.cashier);
    note(QStringLiteral("开班：") + m_shift.opened);
    if (m_closing) note(QStringLiteral("交班：") + m_shift.closed);
    note(QStringLiteral("打印：") + m_printed);
    return t;
}

bool ShiftReport::Preview() const {
    // The table is built now and shared into the print callback, so printing uses this copy and
    // does not read the report or the shift again.
    auto table = std::make_shared<platform::SimpleTable>(Table());
    const QString header = Title();
    return platform::DialogService::instance().printPreview(header, [table, header](QPrinter& printer) {
        platform::GridPrinter p(*table);
        p.pageHeader = header;
        p.print(printer);
    });
}
