#pragma once
// The till's receipts: printed after each payment on this workstation's
// receipt printer (the cash drawer opened with it) or shown as a print
// preview where there is none; printed again ("重打小票") by number, and
// listed for the day ("当日销售"); offline both from the sales this till made
// offline (its outbox, where each keeps its receipt). A printer that fails never touches the
// sale, which is stored before: the status line tells the cashier, and the
// receipt can be printed again.

#include "ReceiptPrinterSettings.h"
#include "RetailReceipt.h"

#include <QHash>
#include <QObject>

class QLabel;
class QWidget;
class TillOffline;
class TillShift;
struct OfflineSale;

class TillReceipts : public QObject {
    Q_OBJECT
public:
    // `till` is the dialogs' parent; the status line is made for it to place.
    explicit TillReceipts(QWidget* till);

    // The till's offline side: while it is offline, reprints and the day's
    // list come from its outbox.
    void SetOffline(TillOffline* offline) { m_offline = offline; }

    QLabel* StatusLabel() const { return m_status; }
    const ReceiptPrinterSettings& Settings() const { return m_settings; }
    const RetailReceipt& LastReceipt() const { return m_last; }

    // The sale was stored: the receipt is kept for reprints, then printed
    // when `print` (a cash payment opens the drawer in any case).
    void Paid(const RetailReceipt& receipt, bool print, bool cash);
    // F10: asks for the number (the last sale's to begin with) and prints
    // that receipt of the day again.
    void Reprint(int warehouseId);
    // F11: this till's sales of the day (its warehouse, its cashier); Enter
    // on one prints it again.
    void DaySales(int warehouseId, const QString& cashier);

    // The receipt of the stored sale `id`, as printed when it was paid
    // where this till still knows it, else read back from the server.
    RetailReceipt StoredReceipt(qint64 id);
    // Sends `receipt` to the printer (or the preview); false when the
    // printer did not take it (told in the status line).
    bool Print(const RetailReceipt& receipt, bool openDrawer);
    // The X report of a shift (or, `closing`, its Z report) on the printer,
    // or the preview; false when the printer did not take it.
    bool PrintShift(const TillShift& shift, bool closing);

    // A word for the cashier in the status line (the member's discount given).
    void Note(const QString& text) { tell(text, false); }

private:
    QString PulseDrawer();
    void tell(const QString& text, bool failure);
    bool isOffline() const;
    // The receipt of a sale of the outbox as printed when it was paid, under
    // the number it has now and the temporary one it replaced.
    static RetailReceipt OfflineReceipt(const OfflineSale& sale);
    void reprintLocal(const QString& billNo);
    void daySalesLocal(const QString& cashier);

    QWidget* m_till;
    TillOffline* m_offline = nullptr;
    QLabel* m_status;
    ReceiptPrinterSettings m_settings;
    RetailReceipt m_last;
    QHash<QString, RetailReceipt> m_paid;  // this run's receipts by number, with cash and change
};
