/*
 * Edits one warehouse: name, owning department, location and note. FormShow opens the department
 * list and attaches it to the lookup box before the base form shows. A new record takes the next
 * sequence number after the highest XH in CK, and SetDuplicateValue supplies the query that
 * detects a name already in use.
 */
#include "TfrmStockEdit.h"

#include "forms/EditorFields.h"

#include "data/SqlServices.h"
#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"
#include "services/DialogService.h"
#include "services/ErrorBarrier.h"

TfrmStockEdit::TfrmStockEdit(QWidget* parent) : TfrmComEdit(parent) {
    setObjectName(QStringLiteral("frmStockEdit"));
    setWindowTitle(QStringLiteral("仓库资料"));
    platform::DataSource* src = Data ? Data->sCk : nullptr;
    RzDBEdit_ID->setDataSource(src);
    RzDBEdit_ID->setDataField(QStringLiteral("ID"));
    RzDBEdit_ID->hide();
    edMC = addBoundField<platform::DBEdit>(JBXXLayout, src, "edMC", "MC", "名称");
    cbBM = addBoundField<platform::DBLookupComboBox>(JBXXLayout, src, "cbBM", "F1", "所属部门");
    edWZ = addBoundField<platform::DBEdit>(JBXXLayout, src, "edWZ", "WZ", "位置");
    edBZ = addBoundField<platform::DBEdit>(JBXXLayout, src, "edBZ", "BZ", "说明");
}

void TfrmStockEdit::FormShow() {
    FAutoNewID = true;
    // Both the name and the department in F1 must be filled.
    strMustFields = QStringLiteral("MC;F1");
    platform::guardedCall([&] {
        if (Data) {
            if (!Data->Bm->isActive()) Data->Bm->open();
            cbBM->setList(Data->Bm, QStringLiteral("ID"), QStringLiteral("MC"));
        }
    });
    TfrmComEdit::FormShow();
    if (FEditDataSet)
        for (const auto& [field, label] : {std::pair{"MC", "仓库名称"}, {"F1", "所属部门"}})
            if (platform::Field* f = FEditDataSet->findField(QLatin1String(field)))
                f->setDisplayLabel(QString::fromUtf8(label));
    edMC->setFocus();
}

void TfrmStockEdit::dsOnNewRecord(platform::ClientDataSet& ds) {
    TfrmComEdit::dsOnNewRecord(ds);
    // For example, with XH values 1, 2 and 5 the new warehouse gets 6; an empty table gives 1.
    ds.setValue(QStringLiteral("XH"), GetSqlValue(QStringLiteral("select iif(isnull(max(XH)), 1, max(XH)+1) from CK")));
}

void TfrmStockEdit::SetDuplicateValue() {
    // The caption before the bar names the field; the query after it returns a row when the typed
    // name is taken. QuotedStr quotes that name for the SQL.
    strDuplicateValue = QStringLiteral("【仓库名称】|select MC from CK where  MC= ") +
                        QuotedStr(FEditDataSet->value(QStringLiteral("MC")).toString());
}
