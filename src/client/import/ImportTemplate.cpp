/*
 * Writes the import template: row 1 gets each goods import column's name in order, with borders
 * and fitted widths, and the selection is left at row 2, column 1.
 */
#include "ImportTemplate.h"

#include "ImportColumns.h"
#include "widgets/SheetWriter.h"

namespace sheetimport {

bool writeImportTemplate(const QString& path, QString* error) {
    platform::SheetWriter sheet;
    int column = 1;
    for (const shopdesk::ImportColumn& c : shopdesk::goodsImportColumns())
        sheet.setText(1, column++, QString::fromUtf8(c.name));
    // column has passed the last caption, so column - 1 is the last filled column.
    sheet.setBorders(1, 1, 1, column - 1);
    sheet.autoFit(1, column - 1);
    sheet.select(2, 1);
    return sheet.save(path, error);
}

}  // namespace sheetimport
