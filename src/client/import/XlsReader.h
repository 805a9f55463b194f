#pragma once
// Excel 97-2003 workbooks (.xls, the binary format) through FreeXL.

#include "SheetTable.h"

namespace sheetimport {

class XlsReader {
public:
    // The first worksheet; throws SheetReadError.
    static SheetTable read(const QString& path);
};

}  // namespace sheetimport
