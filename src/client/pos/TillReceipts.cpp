/*
 * Prints receipts and shift reports on the workstation's receipt printer, or shows them as a
 * preview when there is none, and reports each outcome in the status label. It also prints a sale
 * again by number or from the day's list. Paid keeps each receipt in m_last and m_paid, so a
 * reprint in the same run shows the cash and change as paid. Any other receipt is rebuilt from the
 * server's header, lines and payments. While the offline side is offline, reprints and the day's
 * list come from the local store's outbox, and a number the server lacks is also looked for there.
 */
#include "TillReceipts.h"

#include "RetailReceiptEscPos.h"
#include "ShiftReport.h"
#include "TFrmDaySales.h"
#include "TFrmReprint.h"
#include "TillLocalStore.h"
#include "TillOffline.h"
#include "TillPayments.h"
#include "TillStatements.h"

#include "data/SqlServices.h"
#include "data/TData.h"
#include "data/ValueHelpers.h"
#include "dataset/ClientDataSet.h"
#include "net/ServerConnection.h"
#include "printing/EscPos.h"
#include "rights/TGlobal.h"
#include "rights/TSystemFunctionRight.h"
#include "services/DialogService.h"
#include "session/SysConfig.h"

#include <QDate>
#include <QDateTime>
#include <QLabel>

using platform::ClientDataSet;
using platform::DialogService;

namespace {

// The day's paid sales of a warehouse: held ones ("1", "2") are not sales yet.
QString dayWhere(int warehouseId) {
    // The day is the server's date, not the workstation's, and the range runs from today inclusive
    // to the next day exclusive, so any time of day on RQ falls inside it.
    const QDate today = QDate::fromString(Data->cn->getServerDate(), QStringLiteral("yyyy-MM-dd"));
    return QStringLiteral(
               " where Z.RQ >= #%1# and Z.RQ < #%2# and Z.CKID = %3 and (Z.BillType is null or Z.BillType not in "
               "('1','2')) ")
        .arg(today.toString(QStringLiteral("yyyy-MM-dd")), today.addDays(1).toString(QStringLiteral("yyyy-MM-dd")))
        .arg(warehouseId);
}

void openOn(ClientDataSet& ds, const QString& sql) {
    ds.setProviderName(QStringLiteral("pTmp"));
    ds.setPacketRecords(-1);
    ds.setConnection(Data->cn.get());
    ds.setCommandText(sql);
    ds.open();
}

}  // namespace

// The status label is a child of the till widget, which places it. Printer settings are read once,
// here.
TillReceipts::TillReceipts(QWidget* till) : QObject(till), m_till(till) {
    setObjectName(QStringLiteral("TillReceipts"));
    m_status = new QLabel(till);
    m_status->setObjectName(QStringLiteral("LabelReceipt"));
    m_status->setContentsMargins(8, 2, 8, 2);
    m_settings = ReceiptPrinterSettings::Read(session::SysConfigPath());
}

void TillReceipts::tell(const QString& text, bool failure) {
    m_status->setStyleSheet(failure ? QStringLiteral("color: red; font-weight: bold;") : QString());
    m_status->setText(text);
}

bool TillReceipts::Print(const RetailReceipt& receipt, bool openDrawer) {
    // Without a printer, the preview counts as printed and no drawer pulse is sent.
    if (!m_settings.HasPrinter()) {
        receipt.Preview();
        return true;
    }
    // A non-empty string from sendRaw is the printer's failure; the status line then names it, the
    // printer and the F10 reprint.
    const QString failure = printing::sendRaw(m_settings.target, RetailReceiptEscPos(receipt, m_settings, openDrawer));
    if (!failure.isEmpty()) {
        // the money goes into the drawer whatever the paper: the pulse alone
        const bool opened = openDrawer && failure == printing::paperOutMessage() && PulseDrawer().isEmpty();
        tell(QStringLiteral("小票%1未打印：%2（%3）。销售已保存，可按F10重打小票。%4")
                 .arg(receipt.billNo, failure, m_settings.target.describe(),
                      opened ? QStringLiteral("钱箱已打开。") : QString()),
             true);
        return false;
    }
    // The message differs for a first print and a reprint, going by the receipt's reprint flag.
    tell(receipt.reprint ? QStringLiteral("已重打小票%1").arg(receipt.billNo)
                         : QStringLiteral("小票%1已打印").arg(receipt.billNo),
         false);
    return true;
}

bool TillReceipts::PrintShift(const TillShift& shift, bool closing) {
    const TSystemFunctionRight* f = FunctionRight();
    // Without a function right, the report's company name is empty. The printed time comes from
    // the workstation's clock.
    const ShiftReport report(shift, closing, f ? f->CompanyName : QString(),
                             QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    const QString name = closing ? QStringLiteral("Z报表") : QStringLiteral("X报表");
    if (!m_settings.HasPrinter()) {
        report.Preview();
        return true;
    }
    const QString failure = printing::sendRaw(m_settings.target, report.EscPos(m_settings));
    if (!failure.isEmpty()) {
        tell(QStringLiteral("%1未打印：%2（%3）。").arg(name, failure, m_settings.target.describe()), true);
        return false;
    }
    tell(QStringLiteral("%1已打印").arg(name), false);
    return true;
}

void TillReceipts::Paid(const RetailReceipt& receipt, bool print, bool cash) {
    m_last = receipt;
    m_paid.insert(receipt.billNo, receipt);
    // The drawer opens only for a cash payment, with the drawer setting on and a printer
    // configured.
    const bool drawer = cash && m_settings.drawer && m_settings.HasPrinter();
    // When printing, the drawer pulse goes out with the receipt, so no separate pulse is sent.
    if (print) {
        Print(receipt, drawer);
        return;
    }
    tell(QString(), false);
    // Without printing, the status line is cleared and the drawer alone is pulsed.
    if (!drawer) return;
    const QString failure = PulseDrawer();
    if (!failure.isEmpty())
        tell(QStringLiteral("钱箱未打开：%1（%2）").arg(failure, m_settings.target.describe()), true);
}

// The drawer's pulse alone, paper or not; "" when the printer took it.
QString TillReceipts::PulseDrawer() {
    printing::EscPos pulse(m_settings.columns);
    pulse.init().openDrawer();
    // Paper::NotNeeded lets the pulse through a printer out of paper, which Print relies on after
    // a paper-out failure.
    return printing::sendRaw(m_settings.target, pulse.bytes(), 2000, printing::Paper::NotNeeded);
}

RetailReceipt TillReceipts::StoredReceipt(qint64 id) {
    ClientDataSet header;
    openOn(header, TillHeaderSql(id));
    // An id with no header gives an empty receipt.
    if (header.isEmpty()) return {};
    const QString billNo = header.value(QStringLiteral("DJBH")).toString();
    // A receipt paid in this run is returned as printed, with its cash and change, before any
    // lines are read.
    if (m_paid.contains(billNo)) return m_paid.value(billNo);
    ClientDataSet lines;
    openOn(lines, TillLinesSql(id));
    RetailReceipt r = RetailReceipt::FromSale(header, lines);
    // The total is rebuilt from the lines: 3 at 1.99 with discount 0.9 is 5.373, which rounds to
    // 5.37.
    r.total = 0;
    for (RetailReceipt::Line& l : r.lines) {
        // stored lines carry no amount: as the till works it out, in cents
        l.amount = RoundCents(l.quantity * l.price * l.discount);
        r.total += l.amount;
    }
    if (const TSystemFunctionRight* f = FunctionRight()) r.shop = f->CompanyName;
    r.received = 0;
    r.change = 0;
    // Each payment adds its method name with the kept amount; received and change are summed over
    // all payment rows.
    for (const TillPayment& p : StoredTillPayments(id)) {
        r.payments.append({p.method.name, p.kept});
        r.received += p.tendered;
        r.change += p.change;
    }
    return r;
}

// False when no offline side was set.
bool TillReceipts::isOffline() const { return m_offline && m_offline->IsOffline(); }

RetailReceipt TillReceipts::OfflineReceipt(const OfflineSale& sale) {
    // Starts from the receipt kept with the outbox sale, then sets the sale's current number and
    // keeps the temporary number it replaced as offlineNo.
    RetailReceipt r = RetailReceipt::FromJson(sale.receipt);
    if (sale.receipt.isEmpty()) {  // kept without its receipt: what the outbox knows
        r.total = sale.total;
        r.dateTime = sale.soldAt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    r.billNo = sale.saleNo;
    r.offlineNo = sale.replacedNo;
    r.reprint = true;
    return r;
}

// Offline: a sale this till made offline today, by either of its numbers, or
// one paid on it in this run.
void TillReceipts::reprintLocal(const QString& billNo) {
    OfflineSale sale;
    // The outbox sale must be dated today on the workstation's clock; failing that, the receipts
    // paid in this run are tried.
    if (m_offline->Store().SaleByNumber(billNo, sale) && sale.soldAt.date() == QDate::currentDate()) {
        Print(OfflineReceipt(sale), false);
        return;
    }
    // The copy is flagged as a reprint, while the kept receipt stays as it was paid.
    if (m_paid.contains(billNo)) {
        RetailReceipt r = m_paid.value(billNo);
        r.reprint = true;
        Print(r, false);
        return;
    }
    DialogService::inform(QStringLiteral("离线时只能重打本机今天的销售：没有单号为%1的销售！").arg(billNo),
                          QStringLiteral("重打小票"), platform::MsgIcon::Warning);
}

void TillReceipts::daySalesLocal(const QString& cashier) {
    const QVector<OfflineSale> sales = m_offline->Store().SalesOn(QDate::currentDate());
    QVector<TFrmDaySales::Row> rows;
    for (const OfflineSale& s : sales) {
        const QString soldBy = s.receipt.value(QStringLiteral("cashier")).toString();
        // A sale whose receipt names no cashier is listed for every cashier.
        if (!soldBy.isEmpty() && soldBy != cashier) continue;
        rows.append({s.seq, s.saleNo, s.replacedNo, s.soldAt, s.total});
    }
    TFrmDaySales list(m_till);
    list.setWindowTitle(QStringLiteral("当日销售（离线：本机离线销售）"));
    // Rows carry the outbox's sequence number rather than a server id, so a reprint looks the sale
    // up by it.
    list.FOnReprint = [this](qint64 seq) {
        OfflineSale sale;
        if (m_offline->Store().Sale(seq, sale)) Print(OfflineReceipt(sale), false);
    };
    list.ShowRows(rows);
}

void TillReceipts::Reprint(int warehouseId) {
    TFrmReprint dialog(m_till);
    dialog.SetBillNo(m_last.billNo);
    // Cancelling, or giving an empty number, prints nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.BillNo().isEmpty()) return;
    if (isOffline()) return reprintLocal(dialog.BillNo());
    // a sale sold offline under a temporary number is found by it too (the
    // customer's receipt shows it); such a number is never a real one
    const QString column =
        TillLocalStore::isTemporary(dialog.BillNo()) ? QStringLiteral("Z.ManualBillNo") : QStringLiteral("Z.DJBH");
    // Searches only today's paid sales of this warehouse, matching the number on the chosen
    // column.
    const QVariant id =
        GetSqlValue(QStringLiteral("select Z.ID from LSKDZB Z") + dayWhere(warehouseId) + QStringLiteral(" and ") +
                    column + QStringLiteral(" = ") + QuotedStr(dialog.BillNo()));
    // A null or zero id means the server has no such sale today.
    if (id.isNull() || id.toLongLong() == 0) {
        // not on the server (yet): a sale of this till's outbox, refused or still waiting
        OfflineSale sale;
        // Only a sale from today's outbox that the server has not stored is printed from the
        // store.
        if (m_offline && m_offline->Store().SaleByNumber(dialog.BillNo(), sale) &&
            sale.state != OfflineSale::State::Stored && sale.soldAt.date() == QDate::currentDate()) {
            Print(OfflineReceipt(sale), false);
            return;
        }
        DialogService::inform(QStringLiteral("今天没有单号为%1的销售！").arg(dialog.BillNo()),
                              QStringLiteral("重打小票"), platform::MsgIcon::Warning);
        return;
    }
    RetailReceipt r = StoredReceipt(id.toLongLong());
    r.reprint = true;
    Print(r, false);
}

void TillReceipts::DaySales(int warehouseId, const QString& cashier) {
    // Offline, the list is this till's outbox for today.
    if (isOffline()) return daySalesLocal(cashier);
    TFrmDaySales list(m_till);
    list.FOnReprint = [this](qint64 id) {
        RetailReceipt r = StoredReceipt(id);
        r.reprint = true;
        Print(r, false);
    };
    // Online, the list is the server's sales of the day for this warehouse and cashier, highest
    // number first. Its rows carry LSKDZB IDs for StoredReceipt.
    list.Show(QStringLiteral("select Z.ID, Z.DJBH, Z.ManualBillNo, Z.RQ, Z.JE from LSKDZB Z") + dayWhere(warehouseId) +
              QStringLiteral(" and Z.CZY = ") + QuotedStr(cashier) + QStringLiteral(" order by Z.DJBH desc"));
}
