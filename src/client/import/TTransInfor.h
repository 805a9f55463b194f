#pragma once
// One importable column of the column map (ExportCompTable) and how it is
// paired with the worksheet.

#include <QList>
#include <QString>

namespace sheetimport {

struct TTransInfor {
    QString Code;      // the target table's column
    QString DataType;  // "S" text, "F" number
    QString Name;      // the caption shown to the user
    QString Title;     // the worksheet title paired with it ("" = not imported)
    int Column = 0;    // the worksheet column of that title, from 1
    QString Value;     // the cell of the row being imported
    bool Mapped = false;
};

// In map order; the first is the key field of the import.
using TAryTransInfo = QList<TTransInfor>;

}  // namespace sheetimport
