#pragma once
// Excel workbooks (.xlsx): the zip package opened with minizip, the workbook,
// its shared strings and the active worksheet read with Qt's XML stream reader.

#include "SheetTable.h"

namespace sheetimport {

class XlsxReader {
public:
    // The active worksheet (the first when the workbook names none); throws SheetReadError.
    static SheetTable read(const QString& path);
};

}  // namespace sheetimport
