/*
 * Edits one money account: name, bank or cash kind, bank name, account number and opening balance.
 * The bank boxes are enabled only while YHL is true, checked when the form shows and whenever YHL
 * changes. After updates are applied, QMJE is read back from ZH for this record and shown in it.
 */
#include "TfrmZhEdit.h"

#include "StoredValues.h"
#include "forms/EditorFields.h"

#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"
#include "services/DialogService.h"
#include "services/ErrorBarrier.h"

TfrmZhEdit::TfrmZhEdit(QWidget* parent) : TfrmComEdit(parent) {
    setObjectName(QStringLiteral("frmZhEdit"));
    setWindowTitle(QStringLiteral("帐户资料"));
    platform::DataSource* src = Data ? Data->sZh : nullptr;
    RzDBEdit_ID->setDataSource(src);
    RzDBEdit_ID->setDataField(QStringLiteral("ID"));
    RzDBEdit_ID->hide();
    edMC = addBoundField<platform::DBEdit>(JBXXLayout, src, "edMC", "MC", "帐户名称");
    rgYHL = addBoundField<platform::DBRadioGroup>(JBXXLayout, src, "rgYHL", "YHL", "类别");
    // true stores a bank account and false stores cash.
    rgYHL->setItems({QStringLiteral("银行存款类"), QStringLiteral("现金类")}, {true, false});
    edKHYH = addBoundField<platform::DBEdit>(JBXXLayout, src, "edKHYH", "KHYH", "开户银行");
    edYHZH = addBoundField<platform::DBEdit>(JBXXLayout, src, "edYHZH", "YHZH", "银行帐号");
    edQCJE = addBoundField<platform::DBEdit>(JBXXLayout, src, "edQCJE", "QCJE", "期初余额");
}

void TfrmZhEdit::FormShow() {
    FAutoNewID = true;
    strMustFields = QStringLiteral("MC");
    TfrmComEdit::FormShow();
    if (FEditDataSet)
        if (platform::Field* f = FEditDataSet->findField(QStringLiteral("MC")))
            f->setDisplayLabel(QStringLiteral("帐户名称"));
    UpdateBankFields();
    edMC->setFocus();
}

void TfrmZhEdit::UpdateBankFields() {
    // A missing data set, an inactive one or a false YHL all count as cash.
    const bool bank = FEditDataSet && FEditDataSet->isActive() && FEditDataSet->value(QStringLiteral("YHL")).toBool();
    // Switching to cash keeps what was typed; the boxes are only locked.
    edKHYH->setEnabled(bank);
    edYHZH->setEnabled(bank);
}

void TfrmZhEdit::sDataChange(platform::Field* field) {
    TfrmComEdit::sDataChange(field);
    // A null field also refreshes the boxes, as does any change to YHL.
    if (!field || field->fieldName().compare(QLatin1String("YHL"), Qt::CaseInsensitive) == 0) UpdateBankFields();
}

void TfrmZhEdit::MyAfterApplyUpdates() {
    // The read-back comes after the base has applied the updates.
    TfrmComEdit::MyAfterApplyUpdates();
    if (!FEditDataSet) return;
    platform::guardedCall([&] {
        // The query reads QMJE from ZH by this record's ID. It runs under the guard, so a failed
        // read does not escape the save.
        ShowStoredValues(*FEditDataSet,
                         QStringLiteral("select QMJE from ZH where ID = ") +
                             QString::number(FEditDataSet->value(QStringLiteral("ID")).toLongLong()),
                         {QStringLiteral("QMJE")});
    });
}
