/*
 * Reads the four receipt-printer keys of SysConfig.ini into a ReceiptPrinterSettings, leaving the
 * struct's defaults wherever a value is not recognised.
 */
#include "ReceiptPrinterSettings.h"

#include "session/SysConfig.h"

ReceiptPrinterSettings ReceiptPrinterSettings::Read(const QString& path) {
    ReceiptPrinterSettings s;
    s.target = printing::PrinterTarget::parse(session::ReadSysConfigValue(path, QStringLiteral("ReceiptPrinter")));
    // Only "58" selects 32 columns; any other value, or none, gives 48.
    s.columns = session::ReadSysConfigValue(path, QStringLiteral("ReceiptWidth")) == QLatin1String("58") ? 32 : 48;
    const QString drawer = session::ReadSysConfigValue(path, QStringLiteral("CashDrawer"));
    // "1", or "true" in any case, opens the drawer; anything else leaves it off.
    s.drawer = drawer == QLatin1String("1") || drawer.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    const QString code = session::ReadSysConfigValue(path, QStringLiteral("ReceiptCode")).toLower();
    // Any other code value, a missing key included, keeps the Barcode default.
    if (code == QLatin1String("qr"))
        s.code = Code::Qr;
    else if (code == QLatin1String("none"))
        s.code = Code::None;
    return s;
}
