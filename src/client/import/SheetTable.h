#pragma once
// The cells of one worksheet as text, read whole from a spreadsheet file.
// Rows and columns count from 1, as the worksheet shows them; a cell outside
// what the file holds reads as empty.

#include <QList>
#include <QString>
#include <QStringList>

namespace sheetimport {

struct SheetTable {
    QString sheetName;
    QList<QStringList> rows;  // rows[0] is worksheet row 1

    // The last row that holds anything (the used range's row count).
    int rowCount() const { return int(rows.size()); }
    QString cell(int row, int column) const {
        if (row < 1 || row > rows.size()) return {};
        const QStringList& r = rows[row - 1];
        return column >= 1 && column <= r.size() ? r[column - 1] : QString();
    }
    void setCell(int row, int column, const QString& text) {
        if (text.isEmpty() || row < 1 || column < 1) return;
        while (rows.size() < row) rows.append(QStringList());
        QStringList& r = rows[row - 1];
        while (r.size() < column) r.append(QString());
        r[column - 1] = text;
    }
};

// The worksheet column's letters: 1 -> "A", 27 -> "AA".
QString columnLetters(int column);
// A number cell as the worksheet shows it in a general format: whole numbers
// without a fraction or exponent (codes and bar codes stay as typed), others
// with up to 15 significant digits.
QString numberText(double value);

}  // namespace sheetimport
