#include "TfrmStockCode.h"

#include "TfrmStockEdit.h"
#include "forms/GridColumns.h"

#include "data/TData.h"
#include "widgets/DataGrid.h"

TfrmStockCode::TfrmStockCode(QWidget* parent) : TSimpleRegister(parent) {
    setObjectName(QStringLiteral("frmStockCode"));
    setWindowTitle(QStringLiteral("仓库资料"));
    FBaseData = true;
    FCompactSize = true;  // a little smaller than the other registers
    strTableName = QStringLiteral("CK");
    if (Data) DBGrid1->setDataSource(Data->sCk);
    DBGrid1->setColumns(gridColumns({{"XH", "序号"}, {"MC", "仓库名称"}, {"WZ", "位置"}, {"BZ", "说明"}}));
    // The list is the data set's own query: the warehouses the user may see.
    FInUseKind = QStringLiteral("CK");
    FEditorFactory = [](QWidget* owner) -> TfrmComEdit* { return new TfrmStockEdit(owner); };
}
