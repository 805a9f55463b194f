#pragma once
// First layer of the bill lists over the register window: the active grid
// (the grid that last had the focus; the buttons follow its data set), the
// detail toggle and the delete of the active grid's row.

#include "forms/TfrmComJbzl.h"

#include <QPointer>

class TfrmComDczl : public TfrmComJbzl {
    Q_OBJECT
public:
    explicit TfrmComDczl(QWidget* parent = nullptr);

    QAction* aDetail;  // "明细资料(&I)", Ctrl+I; its button and menu item hidden

    // The grid of this window that last had the focus (DBGrid1 at the start);
    // null after it lost the focus to something else. Only the window's own
    // grids: a bill window it opens has grids of its own, gone when it closes.
    QPointer<platform::DataGrid> FActiveGrid;

    void FormShow() override;
    void SetButton() override;
    void aDelExecute() override;
    bool FormKeyDown(QKeyEvent* event) override;
    virtual void aDetailExecute();
    // Deletes the bill of the active grid's row, after the question; a list
    // with bill tables deletes the whole bill.
    virtual void DeleteCurrentRow();

    platform::ClientDataSet* activeDataSet() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void setActiveGrid(platform::DataGrid* grid);

private:
    void paintActiveRows();
};
