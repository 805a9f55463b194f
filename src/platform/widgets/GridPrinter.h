#pragma once
// Prints a table: columns scaled to the page width, rows stretched to their
// wrapped text, the column titles on every page, a page header (the window
// caption, centred, bold) with the lines that say what is printed under it
// (a bill's number, date and partner; a report's period and filters) and a
// page footer ("第&[Page]页，共&[Pages]页").

#include <QFont>
#include <QString>
#include <QStringList>

class QPrinter;
class QPainter;
class QPagedPaintDevice;

namespace platform {

class TableSource;

class GridPrinter {
public:
    explicit GridPrinter(const TableSource& table) : m_table(table) {}

    QString pageHeader;  // the window caption
    // Lines under the caption on every page, each laid out left to right and
    // wrapped at the page's width.
    QStringList heading;
    QString pageFooter = QStringLiteral("第&[Page]页，共&[Pages]页");
    // "宋体" where installed, else a Simplified Chinese face of the system.
    QFont headerFont = printFont(12, true);
    QFont footerFont = printFont(10);
    QFont bodyFont = printFont(9);
    static QFont printFont(int points, bool bold = false);
    double marginMm = 10.0;

    // Renders every page onto the device; returns the number of pages.
    int print(QPagedPaintDevice& device) const;
    // The footer text of one page: "第1页，共3页".
    static QString footerText(const QString& pattern, int page, int pages);
    // Print preview through the dialog service (the printer the user chooses there).
    bool preview() const;
    // Writes a PDF file without a printer; returns the number of pages (0 on failure).
    int printToPdf(const QString& path) const;

private:
    const TableSource& m_table;
};

}  // namespace platform
