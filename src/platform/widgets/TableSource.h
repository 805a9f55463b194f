#pragma once
// What the printers and exporters read: a table of rows and titled columns.
// The data grid offers its visible columns over all rows of its data set
// through this interface; tests use SimpleTable.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace platform {

class TableSource {
public:
    virtual ~TableSource() = default;
    virtual int columnCount() const = 0;
    // Every row, not only the fetched ones (implementations fetch what is missing).
    virtual int rowCount() const = 0;
    // Column title; lines separated by '\n' (or '|' in multi-line titles).
    virtual QString title(int column) const = 0;
    // Text as shown on screen.
    virtual QString text(int row, int column) const = 0;
    // Raw value (numbers stay numbers, dates dates); defaults to the text.
    virtual QVariant value(int row, int column) const { return text(row, column); }
    // Qt::AlignLeft / AlignRight / AlignHCenter.
    virtual Qt::Alignment alignment(int column) const { return Qt::AlignLeft; }
    // Width on screen in pixels; printers scale it to the page.
    virtual int width(int column) const { return 80; }
    // Footer text of a column; empty when the grid has no footer there.
    virtual QString footer(int column) const { return {}; }
    // The footer's value: a sum stays a number; defaults to the text.
    virtual QVariant footerValue(int column) const { return footer(column); }
    virtual bool hasFooter() const { return false; }
};

// A table held in memory.
class SimpleTable : public TableSource {
public:
    struct Column {
        QString title;
        int width = 80;
        Qt::Alignment alignment = Qt::AlignLeft;
        QString footer;
    };
    QList<Column> columns;
    QList<QList<QVariant>> rows;
    bool footerRow = false;

    int columnCount() const override { return int(columns.size()); }
    int rowCount() const override { return int(rows.size()); }
    QString title(int c) const override { return columns[c].title; }
    QString text(int r, int c) const override { return value(r, c).toString(); }
    QVariant value(int r, int c) const override { return c < rows[r].size() ? rows[r][c] : QVariant(); }
    Qt::Alignment alignment(int c) const override { return columns[c].alignment; }
    int width(int c) const override { return columns[c].width; }
    QString footer(int c) const override { return columns[c].footer; }
    bool hasFooter() const override { return footerRow; }
};

}  // namespace platform
