/*
 * Converts between QString and GB18030 bytes with an ICU converter that is opened anew for each
 * call and closed by the unique_ptr; empty input gives empty output without opening one. When ICU
 * reports a failure, outgoing text falls back to UTF-8 and incoming bytes fall back to the local
 * 8-bit code page.
 */
#include "GbkText.h"

#include <unicode/ucnv.h>

#include <memory>
#include <stdexcept>

namespace printing {
namespace {

using Converter = std::unique_ptr<UConverter, decltype(&ucnv_close)>;

Converter open() {
    UErrorCode status = U_ZERO_ERROR;
    Converter c(ucnv_open("GB18030", &status), &ucnv_close);
    // A missing converter throws, unlike a failed conversion, which falls back.
    if (U_FAILURE(status) || !c) throw std::runtime_error("GB18030 converter missing");
    return c;
}

}  // namespace

QByteArray toGbk(const QString& text) {
    if (text.isEmpty()) return {};
    Converter c = open();
    // Four bytes per UTF-16 unit covers GB18030's longest sequence, with four more to spare.
    QByteArray out(int(text.size()) * 4 + 4, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = ucnv_fromUChars(c.get(), out.data(), int32_t(out.size()),
                                      reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()), &status);
    if (U_FAILURE(status)) return text.toUtf8();
    out.truncate(n);
    return out;
}

QString fromGbk(const QByteArray& bytes) {
    if (bytes.isEmpty()) return {};
    Converter c = open();
    // The buffer holds one UTF-16 unit per input byte plus one; the result is cut to the count ICU
    // reports.
    QString out(int(bytes.size()) + 1, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = ucnv_toUChars(c.get(), reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
                                    bytes.constData(), int32_t(bytes.size()), &status);
    if (U_FAILURE(status)) return QString::fromLocal8Bit(bytes);
    out.truncate(n);
    return out;
}

}  // namespace printing
