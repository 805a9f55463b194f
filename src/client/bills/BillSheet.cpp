/*
 * Fills a SheetWriter from a bill's grid and saves it: optional header rows from row 3, a caption
 * merged across row 1, column titles, one row per record and the footer, in the grid's visible
 * column order. Cells keep their field's kind, so numbers and dates stay typed while zeros show
 * blank.
 */
#include "BillSheet.h"

#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"
#include "dataset/RowWalk.h"
#include "widgets/DataGrid.h"
#include "widgets/SheetWriter.h"

namespace {

// A literal "0" becomes an empty cell, as zeros are blank on screen.
QString cellText(const QString& text) { return text == QLatin1String("0") ? QString() : text; }

// Numbers and dates as cells of their kind (a zero stays blank, as on screen).
void putField(platform::SheetWriter& sheet, int row, int column, const platform::Field& f) {
    const QVariant v = f.value();
    // A field with its own text handler, or a null value, is written as display text, not a typed
    // cell.
    if (f.onGetText || !v.isValid() || v.isNull()) {
        sheet.setText(row, column, cellText(f.asString()));
    } else if (f.isNumeric()) {
        // A zero writes nothing, leaving the cell blank.
        if (v.toDouble() != 0) sheet.setNumber(row, column, v.toDouble());
    } else if (platform::isDate(f.dataType())) {
        sheet.setDate(row, column,
                      f.dataType() == platform::FieldType::Date ? QVariant(v.toDate()) : QVariant(v.toDateTime()));
    } else {
        sheet.setText(row, column, cellText(f.asString()));
    }
}

}  // namespace

bool WriteBillSheet(const QString& caption, const QList<QStringList>& headerRows, bool headerShown,
                    platform::DataGrid& grid, const QString& path, QString* error) {
    platform::SheetWriter sheet;
    FillBillSheet(sheet, caption, headerRows, headerShown, grid);
    return sheet.save(path, error);
}

void FillBillSheet(platform::SheetWriter& sheet, const QString& caption, const QList<QStringList>& headerRows,
                   bool headerShown, platform::DataGrid& grid) {
    const QList<int> columns = grid.visibleColumns();
    // At least 1, so the caption merge and the borders still span column 1 when no column is
    // visible.
    const int n = std::max<int>(1, int(columns.size()));
    int row = 3;
    if (headerShown) {
        for (const QStringList& cells : headerRows) {
            for (int i = 0; i < cells.size(); ++i) sheet.setText(row, 2 + i, cells[i]);
            ++row;
        }
    }
    sheet.mergeCentred(1, 1, 2, n, caption, QStringLiteral("黑体"));

    // Titles come right after the header rows: two header rows put them on row 5, and none leaves
    // them on row 3.
    const int titleRow = row;
    platform::ClientDataSet* ds = grid.dataSet();
    for (int i = 0; i < columns.size(); ++i) {
        const platform::GridColumn& c = grid.column(columns[i]);
        QString title = c.title;
        if (title.isEmpty() && ds)
            if (platform::Field* f = ds->findField(c.fieldName)) title = f->displayLabel();
        sheet.setText(titleRow, 1 + i, title.isEmpty() ? c.fieldName : title);
    }
    row = titleRow + 1;
    if (ds && ds->isActive()) {
        platform::RowWalk walk(*ds);
        for (ds->first(); !ds->eof(); ds->next(), ++row) {
            for (int i = 0; i < columns.size(); ++i) {
                platform::Field* f = ds->findField(grid.column(columns[i]).fieldName);
                if (f) putField(sheet, row, 1 + i, *f);
            }
        }
    }
    if (grid.hasFooter()) {
        for (int i = 0; i < columns.size(); ++i) {
            // A Sum footer goes as a number unless it is 0; other footers and zero sums go as
            // text.
            if (grid.column(columns[i]).footer == platform::FooterKind::Sum && grid.footerSum(columns[i]) != 0)
                sheet.setNumber(row, 1 + i, grid.footerSum(columns[i]));
            else
                sheet.setText(row, 1 + i, cellText(grid.footerText(columns[i])));
        }
        ++row;
    }
    // Borders run from the titles to the last written row, footer included.
    sheet.setBorders(titleRow, 1, row - 1, n);
    sheet.autoFit(1, n);
    sheet.select(1, 1);
}
