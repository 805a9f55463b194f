#pragma once
// The report window: tool bar (run, print, export, close), a date range and
// the report's filter controls above a read-only grid with footer sums. A
// concrete report adds its filters and columns in its constructor, builds
// ReportSql in btnFindClick and calls OpenDataSet; drill-down overrides
// DBGrid1DblClick. The query runs off the GUI thread: after a moment a
// progress box with a cancel button shows; cancel leaves the grid empty.
//
// Its life (first show, close, keys, error box, print and export) is the
// window base's.

#include "forms/TFrmBase.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QToolBar;
class QToolButton;
class FilterCombo;

namespace platform {
class ClientDataSet;
class DataGrid;
class DataSource;
class DBButtonEdit;
class ServerConnection;
}  // namespace platform
class QJsonObject;

class TFrmRptModal : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmRptModal(QWidget* parent = nullptr);
    ~TFrmRptModal() override;

    // Components.
    QWidget* ControlBar1;
    QToolBar* ToolBar1;
    QToolButton *btnFind, *btnPrint, *btnExport, *btnExit;
    QWidget* Panel1;
    QLabel *Label1, *Label2;
    QDateEdit *dtpRqa, *dtpRqb;
    platform::DataGrid* DBGrid1;
    platform::ClientDataSet* cdsQry;
    platform::DataSource* SQry;

    // State.
    QString ReportSql;
    // A statement whose rows sum to the report's footer, when summing the
    // report's own rows would cost more (empty: the report's rows are summed).
    QString SumSql;
    // The statement for every row at once (print, export), when the report's
    // own is made for its first rows and costs more over all of them (empty:
    // the report's).
    QString AllRowsSql;
    QString AuditCondition;  // " uFlag=" + the number of audit levels
    QString DeptCondition;   // " and C.ID in (...)" of the chosen department, or empty

    // Operations a report may override.
    virtual void btnFindClick();
    virtual void OpenDataSet();
    virtual void iniColCaption();
    virtual void DBGrid1DblClick();
    void FormCreate() override;
    void FormShow() override;

    // The period and the filters as chosen: "日期：… 至 …    仓库：所有 …".
    QStringList PrintHeading() const override;
    void btnPrintClick();
    void btnExportClick();
    void btnExitClick();
    // The department picker of a button edit named RzButtonEdit_Dept: the
    // chosen department's name in the edit, its ID in the edit's tool tip and
    // DeptCondition for it and the departments below it; "全部" (the root)
    // chooses every department. Cancel keeps the previous choice.
    void ProcAllButtonClick(platform::DBButtonEdit* edit);
    // Sets DeptCondition to the department `deptId` and those below it; an
    // empty id clears it.
    void SetDeptCondition(const QString& deptId);

    // The value a filter combo box stands for: empty for "所有" or no text.
    static QString FilterValue(const QComboBox* combo);
    // prefix + the value quoted as a text literal, or empty without a value.
    static QString FilterFragment(const QString& prefix, const QComboBox* combo);
    // "#yyyy-mm-dd#": the date as a literal of the report SQL.
    static QString JetDate(const QDate& date);
    QString DateA() const;  // dtpRqa as yyyy-mm-dd
    QString DateB() const;
    // The footer sums of a report: one query over the whole result.
    static QString FooterSql(const QString& reportSql, const QStringList& fields);
    static QHash<QString, double> ServerSums(const QString& reportSql, const QStringList& fields);
    // The signed-in user's scope (whole company without a rights object).
    static QString WarehouseSubquery();
    static QString DeptSubquery();
    static QString StaffNamesSql();
    static int AuditNum();

protected:
    // A filter combo box with its label, added to Panel1 and named `name`.
    FilterCombo* addFilterCombo(const char* name, const QString& label);
    // The department button edit with its label, added to Panel1 (named
    // RzButtonEdit_Dept, its button opens the department picker).
    platform::DBButtonEdit* addDeptEdit(const QString& label);
    // Grid columns: field name, title ("期初|数量" is a two-row title).
    void addColumns(std::initializer_list<std::pair<const char*, const char*>> columns);
    // Hides the date range (reports that do not use it).
    void hideDateRange();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Before the whole result is read: AllRowsSql in place of the report's
    // statement, when rows are still waiting on the server.
    void OpenAllRows();
    void ProcAllDropDown(FilterCombo* combo);
    // The query's first packet on a worker thread, with progress and cancel.
    void runQuery(const std::function<void()>& request);
    std::unique_ptr<platform::ServerConnection> m_queryCn;
    QHBoxLayout* m_filters;
};
