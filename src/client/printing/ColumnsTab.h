#pragma once
// The columns page of the designer: the columns that can print and those
// that do, in print order, moved by buttons, double-click, dragging or
// Ctrl+arrows; and the width panel that sets each printed column's width by
// dragging title borders over the data.

#include "PrintLayout.h"
#include "PrintSource.h"

#include <QWidget>

class QFrame;
class QListWidget;
class QTableWidget;

namespace printing {

class ColumnsTab : public QWidget {
    Q_OBJECT
public:
    ColumnsTab(const PrintSource& source, QWidget* parent = nullptr);

    void load(const PrintLayout& layout);
    // Writes the two lists and the widths into the layout.
    void store(PrintLayout& layout) const;

    // Moves the current entry; each beeps when there is nothing to move.
    void moveToPrinted();
    void moveToAvailable();
    void moveUp();
    void moveDown();

    void openWidthPanel();
    bool widthPanelOpen() const;
    // Takes the widths dragged in the panel and closes it.
    void confirmWidthPanel();

private:
    const PrintSource& m_source;
    QListWidget* m_available;
    QListWidget* m_printed;
    QFrame* m_panel;
    QTableWidget* m_widthGrid;
    QList<ColumnWidth> m_widths;
};

}  // namespace printing
