#pragma once
// A retail receipt as the thermal printer prints it.

#include <QByteArray>

class RetailReceipt;
struct ReceiptPrinterSettings;

// The whole print job: shop, the mark "重印" on a reprint, number, time,
// cashier, the lines, discount, total, payment and change, the number as a
// bar code or QR code, the cut; the drawer's pulse first when `openDrawer`.
QByteArray RetailReceiptEscPos(const RetailReceipt& receipt, const ReceiptPrinterSettings& settings, bool openDrawer);
