#pragma once
// This workstation's receipt printer as SysConfig.ini names it:
//   ReceiptPrinter=192.168.1.50:9100 | /dev/usb/lp0 | cups:QUEUE   (none: print preview)
//   ReceiptWidth=58 | 80          paper width in mm (32 or 48 columns)
//   CashDrawer=1                  a cash payment opens the drawer through the printer
//   ReceiptCode=barcode | qr | none   the sale number printed as a code

#include "printing/RawPrinter.h"

struct ReceiptPrinterSettings {
    enum class Code { Barcode, Qr, None };

    printing::PrinterTarget target;
    int columns = 48;
    bool drawer = false;
    Code code = Code::Barcode;

    bool HasPrinter() const { return target.kind != printing::PrinterTarget::Kind::None; }
    static ReceiptPrinterSettings Read(const QString& sysConfigPath);
};
