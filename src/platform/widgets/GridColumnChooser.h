#pragma once
// The grid's column chooser: which columns show and in which order, as a
// list of the column titles with a check box each and buttons to move the
// chosen one up or down. OK applies the choice to the grid.
//
// A layout is kept as text ("FIELD:1,FIELD:0,..." in display order, 1 shown)
// so that a window can store it per user and lay its grid out again.

#include <QDialog>

class QListWidget;
class QPushButton;

namespace platform {

class DataGrid;

class GridColumnChooser : public QDialog {
    Q_OBJECT
public:
    explicit GridColumnChooser(DataGrid* grid, QWidget* parent = nullptr);

    QListWidget* list() const { return m_list; }
    QPushButton* upButton() const { return m_up; }
    QPushButton* downButton() const { return m_down; }

    // The grid's layout as text, and applying one: columns the text does not
    // name keep their place after those it names; names the grid lacks are
    // passed over.
    static QString layoutText(const DataGrid* grid);
    static void applyLayout(DataGrid* grid, const QString& text);

    void accept() override;

private:
    void move(int by);
    DataGrid* m_grid;
    QListWidget* m_list;
    QPushButton* m_up;
    QPushButton* m_down;
};

}  // namespace platform
