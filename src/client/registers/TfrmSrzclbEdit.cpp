/*
 * Edits an income/expense category: code, name, note and kind. The radio group stores true for
 * "收入类" and false for "支出类" in SRL, the flag the category lookup filters and labels by. FormShow
 * marks code and name as required, then gives those fields their captions and focuses the code
 * box.
 */
#include "TfrmSrzclbEdit.h"

#include "forms/EditorFields.h"

#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"

TfrmSrzclbEdit::TfrmSrzclbEdit(QWidget* parent) : TfrmComEdit(parent) {
    setObjectName(QStringLiteral("frmSrzclbEdit"));
    setWindowTitle(QStringLiteral("收入支出类别"));
    platform::DataSource* src = Data ? Data->sSrzclb : nullptr;
    RzDBEdit_ID->setDataSource(src);
    RzDBEdit_ID->setDataField(QStringLiteral("ID"));
    RzDBEdit_ID->hide();
    edBH = addBoundField<platform::DBEdit>(JBXXLayout, src, "edBH", "BH", "编号");
    edMC = addBoundField<platform::DBEdit>(JBXXLayout, src, "edMC", "MC", "名称");
    edBZ = addBoundField<platform::DBEdit>(JBXXLayout, src, "edBZ", "BZ", "说明");
    rgSRL = addBoundField<platform::DBRadioGroup>(JBXXLayout, src, "rgSRL", "SRL", "类别");
    // The second list gives the stored value for each caption, in order.
    rgSRL->setItems({QStringLiteral("收入类"), QStringLiteral("支出类")}, {true, false});
}

void TfrmSrzclbEdit::FormShow() {
    FAutoNewID = true;
    // The required fields are listed by name and separated by semicolons.
    strMustFields = QStringLiteral("BH; MC");
    TfrmComEdit::FormShow();
    if (FEditDataSet)
        for (const auto& [field, label] : {std::pair{"BH", "编号"}, {"MC", "名称"}})
            if (platform::Field* f = FEditDataSet->findField(QLatin1String(field)))
                f->setDisplayLabel(QString::fromUtf8(label));
    edBH->setFocus();
}
