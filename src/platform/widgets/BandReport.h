#pragma once
// A band report: the layout of a BandReportDesign over the rows of a table,
// printed on any paged device (printer, preview, PDF). Pages are cut from
// the measured heights of the bands, so no band is ever split across pages:
// page header on the first page, title, table header, column titles, body
// rows (in one or several tables side by side), page subtotal, total, page
// footer on the last page, table footer and page number at the foot.

#include "BandReportDesign.h"

#include <QMarginsF>
#include <QString>
#include <QVector>

class QPagedPaintDevice;

namespace platform {

class TableSource;

class BandReport {
public:
    // The design is copied; the table must outlive the report.
    BandReport(BandReportDesign design, const TableSource& table) : m_design(std::move(design)), m_table(table) {}

    // Sets the paper and margins on the device and prints every page; returns
    // the number of pages (0 when the device could not be painted on).
    int print(QPagedPaintDevice& device);
    // Sets the paper and margins on the device without printing; returns
    // the margins that printing uses, in millimetres.
    QMarginsF planPage(QPagedPaintDevice& device);
    // Writes a PDF file; returns the number of pages.
    int printToPdf(const QString& path);

    // After print(): the margins used, in millimetres (left, top, right, bottom;
    // the centred ones when automatic margins applied) and the rows on each page.
    QMarginsF marginsMm() const { return m_margins; }
    const QVector<int>& rowsPerPage() const { return m_rowsPerPage; }

private:
    BandReportDesign m_design;
    const TableSource& m_table;
    QMarginsF m_margins;
    QVector<int> m_rowsPerPage;
    bool m_planOnly = false;
};

}  // namespace platform
