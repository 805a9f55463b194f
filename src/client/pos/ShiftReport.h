#pragma once
// The paper of a till's shift: the X report (read at any time, the shift
// goes on) and the Z report (the shift closed). Till, cashier, opened and
// closed, the float, per payment method what was expected, counted and the
// difference, and the difference in all.

#include <QByteArray>
#include <QString>

class TillShift;
struct ReceiptPrinterSettings;

namespace platform {
class SimpleTable;
}

class ShiftReport {
public:
    ShiftReport(const TillShift& shift, bool closing, QString shop, QString printed);

    // "X报表" / "Z报表（交班）", after the shop's name.
    QString Title() const;
    double TotalDifference() const;
    // For the receipt printer.
    QByteArray EscPos(const ReceiptPrinterSettings& settings) const;
    // For the preview where the till has no receipt printer.
    platform::SimpleTable Table() const;
    bool Preview() const;

private:
    const TillShift& m_shift;
    bool m_closing;
    QString m_shop, m_printed;
};
