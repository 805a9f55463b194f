/*
 * Lists the 费用开支 bills. It binds the shared header dataset to the grid when Data exists, adds
 * read-only columns, and sets the tables, bill window class and query that the base list layers
 * use to open, show and delete bills.
 */
#include "TfrmArapFykzWork.h"

#include "data/TData.h"
#include "widgets/DataGrid.h"

TfrmArapFykzWork::TfrmArapFykzWork(QWidget* parent) : TfrmComDczb(parent) {
    setObjectName(QStringLiteral("frmArapFykzWork"));
    setWindowTitle(QStringLiteral("费用开支单总表"));
    if (Data) DBGrid1->setDataSource(Data->sFykzzb);
    addListColumns({{"DJBH", "单号"},
                    {"RQ", "日期"},
                    {"JSR", "经办人"},
                    {"aSFKFSMC", "付款方式"},
                    {"aZHMC", "付款账户"},
                    {"PH", "票号"},
                    {"JE", "金额"},
                    {"BZ", "备注"},
                    {"uFlag", "是否审核"}});
    // DeleteCurrentRow finds the bill kind by this table and does nothing while strMxTable is
    // empty.
    strTableName = QStringLiteral("FYKZZB");
    strMxTable = QStringLiteral("FYKZ");
    FBillWindowClass = QStringLiteral("TfrmFykz");
    // WhereText prefixes conditions with "Z." and ListSql appends "order by Z.RQ, Z.ID", so the
    // header must be aliased Z.
    strListSql = QStringLiteral(
        "select Z.*, S.MC as aSFKFSMC, H.MC as aZHMC from FYKZZB Z, SFKFS S, ZH H, Z left join S on "
        "Z.SFKFSID = S.ID, Z left join H on Z.ZHID = H.ID ");
}
