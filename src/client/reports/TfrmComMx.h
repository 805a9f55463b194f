#pragma once
// The ledger window: one fixed query over a data set of the report data
// module, shown in a read-only grid with footer sums, under a centred title
// and a strip of header labels. A ledger has no filter controls of its own:
// its opener sets the key and the dates, shows it modally and frees it.
//
// A subclass binds DBGrid1 to its data set, sets the query and calls the
// base IniRecord, and keeps its bill action aDj (Enter or double-click) in
// step through SetButton. "打印", "预览" (the print designer, Ctrl+D) and
// "返回" show on the tool bar; the other actions work by their keys.

#include "forms/TFrmBase.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

class QAction;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class QHBoxLayout;

namespace platform {
class ClientDataSet;
class DataGrid;
}  // namespace platform

class TfrmComMx : public TFrmBase {
    Q_OBJECT
public:
    explicit TfrmComMx(QWidget* parent = nullptr);
    ~TfrmComMx() override;

    // Components.
    QWidget* ControlBar1;
    QToolBar* ToolBar1;
    QToolButton *btnPrint, *btnPreview, *btnClose;
    QWidget* Panel1;
    QLabel* Label1;   // the title line
    QWidget* Panel3;  // header labels above the grid
    QWidget* Panel2;  // total labels under the grid, hidden
    platform::DataGrid* DBGrid1;
    QMenu* PopupMenu1;
    QAction *aPrint, *aPreview, *aExit, *aClose, *aSetColumn, *aSetSort, *aSearch, *aAll, *aCalendar, *aCalculator;
    QAction* aDj = nullptr;  // the subclass's "查看单据"

    // The grid's data set, taken on show.
    platform::ClientDataSet* workingDataSet() const { return m_dataSet; }
    bool previewing() const { return m_preview; }

    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;
    bool FormKeyDown(QKeyEvent* event) override;
    virtual void aPreviewExecute();
    virtual void aPrintExecute();
    virtual void aCalendarExecute();
    virtual void aCalculatorExecute();
    virtual void aExitExecute();
    // Hands this window, DBGrid1, its data set and the preview flag to the
    // print designer (TfrmSetPrint), shown modally.
    virtual void LoadPrintForm();
    // Loads the data (the subclass sets the query first).
    virtual void IniRecord();
    virtual void SetButton();
    virtual void aDjExecute() {}
    void aSearchExecute();
    void aAllExecute();
    void aSetColumnExecute();

    // Sums the field of every total label over all rows and shows the sums.
    void TotalLabels();
    // The sum a total label shows, as it was last computed.
    double total(const QLabel* label) const;

    // The desktop calculator to start: the first of gnome-calculator,
    // kcalc, galculator and xcalc on the path; empty when none is installed.
    static QString calculatorProgram();
    // "现  金" from "现金": each character followed by two spaces, trimmed.
    static QString spacedTitle(const QString& caption);

protected:
    // A caption and a value label (a line drawn under it) in Panel3.
    QLabel* addValueLabel(const QString& caption, const char* name);
    // A total label of Panel2 summing `field`.
    QLabel* addTotalLabel(const QString& caption, const char* name, const QString& field);
    // The bill action of a ledger: Enter and a double-click run it.
    void makeBillAction();

private:
    platform::ClientDataSet* m_dataSet = nullptr;
    QHBoxLayout* m_header;
    QHBoxLayout* m_totals;
    QList<QPair<QPointer<QLabel>, QString>> m_totalLabels;
    QList<double> m_totalValues;
    bool m_preview = false;
};
