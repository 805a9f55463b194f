#pragma once
// A one-sheet workbook (.xlsx) built cell by cell: texts, numbers and dates, a merged
// and centred title, thin borders round a block of cells, columns fitted to
// their texts. Rows and columns count from 1. Saved whole or not at all.

#include <QMap>
#include <QPair>
#include <QString>
#include <QVariant>

namespace platform {

class SheetWriter {
public:
    void setText(int row, int column, const QString& text);
    void setNumber(int row, int column, double value);
    // A date cell (a QDate, or a QDateTime shown with its time when it has one).
    void setDate(int row, int column, const QVariant& date);
    // Merges the block, centres it and writes `text` in it (optionally in a font).
    void mergeCentred(int row1, int column1, int row2, int column2, const QString& text,
                      const QString& fontName = QString(), bool bold = false);
    // Thin borders round every cell of the block.
    void setBorders(int row1, int column1, int row2, int column2);
    // Widths of these columns follow their longest text.
    void autoFit(int column1, int column2);
    void select(int row, int column);

    QVariant cell(int row, int column) const { return m_cells.value({row, column}); }
    bool save(const QString& path, QString* error = nullptr) const;

private:
    struct Merge {
        int r1, c1, r2, c2;
        QString text, font;
        bool bold;
    };
    struct Block {
        int r1, c1, r2, c2;
    };
    bool bordered(int row, int column) const;

    QMap<QPair<int, int>, QVariant> m_cells;
    QList<Merge> m_merges;
    QList<Block> m_borders;
    QList<Block> m_fits;
    int m_selRow = 1, m_selColumn = 1;
};

}  // namespace platform
