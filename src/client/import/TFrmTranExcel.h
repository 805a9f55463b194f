#pragma once
// Import from a spreadsheet into one table: the column map of the table is
// paired with the worksheet's titles, then every row goes to the server in
// one transaction (all rows or none). Opened by ShowSpreadsheetImport.
//
// Keys: in the pairing grid Enter, F2 or Space on a cell of the third column
// drops down the worksheet's titles (Enter takes one and moves to the next
// row, Esc leaves the cell as it was) and Delete clears the pairing; Alt+1
// chooses the file, Alt+2 imports, Esc closes.

#include "SheetTable.h"
#include "TTransInfor.h"

#include "forms/TFrmBase.h"

#include <QPair>

class QComboBox;
class QGroupBox;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace platform {
class ClientDataSet;
class ServerConnection;
}  // namespace platform

class TFrmTranExcel : public TFrmBase {
    Q_OBJECT
public:
    // keepRows: the table's rows are referenced elsewhere and the user was
    // told that the import updates them instead of emptying the table.
    TFrmTranExcel(platform::ServerConnection& connection, const QString& systemName, const QString& tableName,
                  int withId, bool keepRows, QWidget* parent = nullptr);
    ~TFrmTranExcel() override;

    QTableWidget* StringGrid1;
    QComboBox* CombTrans;
    QGroupBox* GroupBox1;
    QPlainTextEdit* Memo1;
    QPushButton* ButtonOpenExcel;
    QPushButton* ButtonTrans;
    QProgressBar* ProgressBarExport;
    platform::ClientDataSet* ExportQuery;

    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;
    void ButtonOpenExcelClick();
    void ButtonTransClick();

    // Shows the titles over the current cell of the third column.
    void showTitles();
    // The file the titles come from ("" before one was chosen).
    QString workbook() const { return m_workbook; }
    const sheetimport::TAryTransInfo& mapping() const { return m_map; }

    // "InsertSQL.txt": every statement of the last import, beside the workbook.
    static constexpr const char* kStatementLog = "InsertSQL.txt";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadColumnMap();
    // Enter, F2, Space and Delete on the grid's third column; Enter and Esc on the list.
    bool pairingKey(QObject* receiver, QKeyEvent* event);
    void takeTitle(bool moveDown);
    void hideTitles();
    void setBusy(bool busy);
    void runImport();
    void writeStatementLog(const QStringList& statements);

    platform::ServerConnection& m_connection;
    QString m_systemName, m_tableName;
    bool m_withId = false;
    bool m_keepRows = false;
    sheetimport::TAryTransInfo m_map;
    sheetimport::SheetTable m_sheet;
    QList<QPair<QString, int>> m_titles;
    QString m_workbook;
    bool m_busy = false;
};
