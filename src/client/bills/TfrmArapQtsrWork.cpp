/*
 * Lists the 其它收入 bills. It mirrors the 费用开支 list, with receipt titles. It binds the header dataset
 * when Data exists, declares read-only columns, and names the tables, bill window and query for
 * the inherited open, view and delete steps.
 */
#include "TfrmArapQtsrWork.h"

#include "data/TData.h"
#include "widgets/DataGrid.h"

TfrmArapQtsrWork::TfrmArapQtsrWork(QWidget* parent) : TfrmComDczb(parent) {
    setObjectName(QStringLiteral("frmArapQtsrWork"));
    setWindowTitle(QStringLiteral("其它收入单总表"));
    if (Data) DBGrid1->setDataSource(Data->sQtsrzb);
    addListColumns({{"DJBH", "单号"},
                    {"RQ", "日期"},
                    {"JSR", "经办人"},
                    {"aSFKFSMC", "收款方式"},
                    {"aZHMC", "收款账户"},
                    {"PH", "票号"},
                    {"JE", "金额"},
                    {"BZ", "备注"},
                    {"uFlag", "是否审核"}});
    // strTableName resolves the bill kind for deletion, and strMxTable must be set for a delete to
    // run.
    strTableName = QStringLiteral("QTSRZB");
    strMxTable = QStringLiteral("QTSR");
    FBillWindowClass = QStringLiteral("TfrmQtsr");
    // The aliases aSFKFSMC and aZHMC must match the column fields above, and Z is the alias
    // WhereText and ListSql rely on.
    strListSql = QStringLiteral(
        "select Z.*, S.MC as aSFKFSMC, H.MC as aZHMC from QTSRZB Z, SFKFS S, ZH H, Z left join S on "
        "Z.SFKFSID = S.ID, Z left join H on Z.ZHID = H.ID ");
}
