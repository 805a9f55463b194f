/*
 * Lists requisition headers from Data->sLlzb with their number, date, warehouse, person, amount,
 * remark and audit flag. Its settings give the base list the LLZB and LL tables and Z.CZY as the
 * kind column, which is where TfrmStockLl keeps the kind. They also name the window class that
 * opens a bill and the query that joins each header's warehouse name as aCKMC.
 */
#include "TfrmStockLlWork.h"
#include "BillListMenu.h"

#include "data/TData.h"
#include "widgets/DataGrid.h"

TfrmStockLlWork::TfrmStockLlWork(QWidget* parent) : TfrmComDczb(parent) {
    setObjectName(QStringLiteral("frmStockLlWork"));
    setWindowTitle(QStringLiteral("领用单时序薄"));
    if (Data) DBGrid1->setDataSource(Data->sLlzb);
    addListColumns({{"DJBH", "单号"},
                    {"RQ", "日期"},
                    {"aCKMC", "领用仓"},
                    {"JSR", "领用人"},
                    {"JE", "金额"},
                    {"BZ", "备注", false},
                    {"uFlag", "是否审核"}});
    strTableName = QStringLiteral("LLZB");
    strMxTable = QStringLiteral("LL");
    strKindField = QStringLiteral("Z.CZY");
    FBillKind = QStringLiteral("ll");
    FBillWindowClass = QStringLiteral("TfrmStockLl");
    strListSql = QStringLiteral("select Z.*, C.MC as aCKMC from LLZB Z, CK C, Z left join C on Z.CKID = C.ID ");
}

void mnuLlClick(QWidget* main) { commands::ShowChildForm<TfrmStockLlWork>(main); }
