/*
 * Reads a CSV file into a SheetTable in three steps: read checks that the file opens and stays
 * under a size limit, decode turns the bytes into text, and parse splits that text into cells from
 * row 1, column 1. decode tries strict UTF-8 first and falls back to GB18030 only when the bytes
 * are not valid UTF-8. Conversion failures and file problems surface as SheetReadError.
 */
#include "CsvReader.h"

#include "SheetReader.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>
#include <QDir>
#include <QFile>
#include <memory>

namespace sheetimport {

namespace {

// 256 shifted left by 20 is 268,435,456 bytes (256 MiB).
constexpr qint64 kMaxCsvBytes = 256ll << 20;

// Strict UTF-8 to UTF-16; false on any malformed sequence.
bool fromUtf8(const QByteArray& bytes, QString& text) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    // With no buffer, ICU only measures: valid input reports the UTF-16 length with
    // U_BUFFER_OVERFLOW_ERROR, which is expected here, so only another failure means malformed
    // bytes.
    u_strFromUTF8(nullptr, 0, &length, bytes.constData(), int32_t(bytes.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return false;
    status = U_ZERO_ERROR;
    // The buffer holds exactly length units with no room for a terminator; ICU then signals a
    // not-terminated warning, which still passes U_SUCCESS.
    text.resize(length);
    u_strFromUTF8(reinterpret_cast<UChar*>(text.data()), length, nullptr, bytes.constData(), int32_t(bytes.size()),
                  &status);
    return U_SUCCESS(status);
}

QString fromGbk(const QByteArray& bytes) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open("GB18030", &status), &ucnv_close);
    if (U_FAILURE(status)) throw SheetReadError(QStringLiteral("不能转换GBK编码的文件。"));
    QString text(bytes.size(), Qt::Uninitialized);  // never more UTF-16 units than bytes
    const int32_t length = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(text.data()), int32_t(text.size()),
                                         bytes.constData(), int32_t(bytes.size()), &status);
    // A result that exactly fills the buffer leaves no terminator, which ICU reports as a warning
    // rather than an error, so it is accepted.
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
        throw SheetReadError(QStringLiteral("不能转换GBK编码的文件。"));
    text.resize(length);
    return text;
}

}  // namespace

QString CsvReader::decode(const QByteArray& bytes) {
    // The three mark bytes are dropped before decoding, so the mark never reaches the first cell.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        QString text;
        if (fromUtf8(bytes.mid(3), text)) return text;
    }
    QString text;
    if (fromUtf8(bytes, text)) return text;
    return fromGbk(bytes);
}

// Example: a,"b""c" followed by CRLF and d gives row 1 cells a and b"c, and row 2 cell d.
SheetTable CsvReader::parse(const QString& text) {
    SheetTable table;
    int row = 1, column = 1;
    QString field;
    bool quoted = false, anyInRow = false;
    const auto endField = [&] {
        table.setCell(row, column, field);
        field.clear();
        ++column;
    };
    const auto endRow = [&] {
        endField();
        ++row;
        column = 1;
        anyInRow = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Inside quotes, commas and line breaks are kept as text. A doubled quote adds one quote;
        // a single quote ends quoting but not the field, so a"b",c yields ab and c.
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        anyInRow = true;
        if (c == u'"')
            quoted = true;
        else if (c == u',')
            endField();
        else if (c == u'\n')
            endRow();
        else if (c == u'\r') {
            if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            endRow();
        } else
            field += c;
    }
    // A trailing line break has already closed its row and reset anyInRow, so no empty extra row
    // appears; a last line without a break, or a lone "" cell, is closed here.
    if (anyInRow || !field.isEmpty()) endField();
    return table;
}

SheetTable CsvReader::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SheetReadError(QStringLiteral("文件不能打开：%1").arg(QDir::toNativeSeparators(path)));
    // The size is checked before readAll, so an oversized file is never loaded into memory.
    if (file.size() > kMaxCsvBytes)
        throw SheetReadError(QStringLiteral("文件 %1 太大。").arg(QDir::toNativeSeparators(path)));
    SheetTable table = parse(decode(file.readAll()));
    return table;
}

}  // namespace sheetimport
