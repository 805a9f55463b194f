#pragma once
// Comma-separated values (.csv) as spreadsheets save them: quoted fields with
// doubled quotes, line breaks inside quotes, CRLF or LF. The text is UTF-8
// (with or without a byte-order mark) when it is valid UTF-8, otherwise GBK
// (read as GB18030, its superset); ICU decides and converts.

#include "SheetTable.h"

#include <QByteArray>

namespace sheetimport {

class CsvReader {
public:
    // Throws SheetReadError.
    static SheetTable read(const QString& path);
    // The bytes as text (exposed for the charset rule).
    static QString decode(const QByteArray& bytes);
    static SheetTable parse(const QString& text);
};

}  // namespace sheetimport
