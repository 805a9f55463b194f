/*
 * Configures the simple register for payment methods: table SFKFS, a grid over the data module's
 * shared payment-method source showing name and default account, the SFKFS in-use check, and
 * TfrmSfkfsEdit as the editor.
 */
#include "TfrmArapType.h"

#include "TfrmSfkfsEdit.h"
#include "forms/GridColumns.h"

#include "data/TData.h"
#include "widgets/DataGrid.h"

TfrmArapType::TfrmArapType(QWidget* parent) : TSimpleRegister(parent) {
    setObjectName(QStringLiteral("frmArapType"));
    setWindowTitle(QStringLiteral("收付款方式资料"));
    FBaseData = true;
    strTableName = QStringLiteral("SFKFS");
    if (Data) DBGrid1->setDataSource(Data->sSfkfs);
    DBGrid1->setColumns({gridColumn("MC", "名称", 100), gridColumn("aZHMC", "缺省帐户", 124)});
    FInUseKind = QStringLiteral("SFKFS");
    FEditorFactory = [](QWidget* owner) -> TfrmComEdit* { return new TfrmSfkfsEdit(owner); };
}
