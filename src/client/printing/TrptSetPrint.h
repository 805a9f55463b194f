#pragma once
// The band report of a print layout over the caller's data set: previewed,
// printed on a chosen printer or written as PDF.

#include "PrintLayout.h"
#include "PrintSource.h"
#include "widgets/BandReportDesign.h"

#include <QMarginsF>
#include <QString>

namespace printing {

class TrptSetPrint {
public:
    TrptSetPrint(const PrintLayout& layout, const PrintSource& source);

    // The report as the engine prints it (placeholders filled for now and
    // for the user signed in).
    const platform::BandReportDesign& design() const { return m_design; }

    bool preview(const QString& caption) const;
    // Prints `copies` copies on the named printer; false when it cannot.
    bool print(const QString& printerName, int copies) const;
    // The margins the report prints with (millimetres; centred ones when
    // automatic margins apply).
    QMarginsF plannedMarginsMm() const;
    // Returns the number of pages written.
    int printToPdf(const QString& path) const;

    // The insertable items of the rich-text parts, with their print widths.
    static QList<platform::Placeholder> placeholders();

private:
    PrintSource m_source;
    platform::BandReportDesign m_design;
};

}  // namespace printing
