#pragma once
// Reads the first (active) worksheet of a spreadsheet file: an Excel 97-2003
// workbook (.xls), an Excel workbook (.xlsx) or comma-separated values
// (.csv, UTF-8 or GBK). The kind is taken from the file's first bytes, so a
// workbook saved under the other extension still reads.

#include "SheetTable.h"

#include <QString>
#include <stdexcept>

namespace sheetimport {

// The file could not be read; message() says why, in the user's words.
class SheetReadError : public std::runtime_error {
public:
    explicit SheetReadError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

class SheetReader {
public:
    // Throws SheetReadError.
    static SheetTable read(const QString& path);
};

}  // namespace sheetimport
