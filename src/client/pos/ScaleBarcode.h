#pragma once
// Bar codes printed by the shop's scales for weighed goods (EAN-13 of the
// in-store prefixes 20-29): the goods' code and the price or the weight in
// the digits, as this workstation's SysConfig.ini lays them out:
//   ScaleLayout=2FCCCCCVVVVVX   a digit stands for itself, F for any flag
//                               digit, C the goods' code, V the value, X the
//                               check digit ("none": no scale codes)
//   ScaleValue=price | weight   what the V digits hold
//   ScaleDecimals=2             decimals of the value (cents: 2, grams as kg: 3)

#include <QString>

struct ScaleBarcodeLayout {
    enum class Value { Price, Weight };

    QString pattern = QStringLiteral("2FCCCCCVVVVVX");
    Value value = Value::Price;
    int decimals = 2;

    // A pattern of digits and F, C, V, X with one or more C and V and one X
    // at the end; an empty pattern turns scale codes off.
    bool IsValid() const;
    static ScaleBarcodeLayout Read(const QString& sysConfigPath);
};

struct ScaleBarcode {
    QString goodsCode;  // the C digits as printed
    double value = 0;   // the price (amount of the piece) or the weight
};

enum class ScaleCodeKind { NotScale, BadCheckDigit, Scale };

// Whether `code` is laid out as `layout` says (digits, length, the fixed
// digits); if so, whether its check digit holds, and what it carries.
ScaleCodeKind ReadScaleBarcode(const QString& code, const ScaleBarcodeLayout& layout, ScaleBarcode& read);

// The EAN / GTIN check: the last digit makes the weighted sum (3, 1, 3, ...
// from the right, the check digit left out) a multiple of ten.
bool CheckDigitHolds(const QString& digits);
