/*
 * Extends the partner editor for customers with an area picker bound to DQID and fed by the data
 * module's area set. On show it marks code, short name and area as required and gives those fields
 * Chinese display labels. When DQID changes, the area's name is looked up and copied into aDQMC on
 * the edited row.
 */
#include "TfrmCustomEdit.h"

#include "data/SqlServices.h"
#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"
#include "services/DialogService.h"
#include "services/ErrorBarrier.h"
#include "widgets/DataControls.h"

#include <QFormLayout>

TfrmCustomEdit::TfrmCustomEdit(QWidget* parent)
    : TPartnerEdit(parent, Data ? Data->sKh : nullptr, QStringLiteral("KH"), QStringLiteral("客户简称")) {
    setObjectName(QStringLiteral("frmCustomEdit"));
    setWindowTitle(QStringLiteral("客户资料"));
    cbDQ = new platform::DBLookupComboBox(TabSheet_JBXX);
    cbDQ->setObjectName(QStringLiteral("cbDQ"));
    cbDQ->setDataSource(m_source);
    cbDQ->setDataField(QStringLiteral("DQID"));
    // rowCount() - 1 places the area just above the status box, the last row the partner editor
    // added.
    JBXXLayout->insertRow(JBXXLayout->rowCount() - 1, QStringLiteral("所属地区"), cbDQ);
}

void TfrmCustomEdit::FormShow() {
    FAutoNewID = true;
    strMustFields = QStringLiteral("BH;MC;DQID");
    platform::guardedCall([&] {
        if (Data) {
            // The area set is opened only if it is closed, then becomes the picker's ID/name list;
            // errors are caught by guardedCall.
            if (!Data->Dq->isActive()) Data->Dq->open();
            cbDQ->setList(Data->Dq, QStringLiteral("ID"), QStringLiteral("MC"));
        }
    });
    TPartnerEdit::FormShow();
    // Labels are set only on the fields the edited set actually has.
    if (FEditDataSet)
        for (const auto& [field, label] : {std::pair{"BH", "编号"}, {"MC", "客户简称"}, {"DQID", "所属地区"}})
            if (platform::Field* f = FEditDataSet->findField(QLatin1String(field)))
                f->setDisplayLabel(QString::fromUtf8(label));
    edBH->setFocus();
}

void TfrmCustomEdit::sDataChange(platform::Field* field) {
    TPartnerEdit::sDataChange(field);
    // Only a non-null DQID passes, compared without regard to case; clearing the area leaves aDQMC
    // unchanged.
    if (!field || field->fieldName().compare(QLatin1String("DQID"), Qt::CaseInsensitive) != 0 || field->isNull())
        return;
    platform::guardedCall([&] {
        QVariant name;
        GetSqlValue(QStringLiteral("select MC from DQ where ID = ") + QString::number(field->asInteger()), name);
        if (platform::Field* area = FEditDataSet->findField(QStringLiteral("aDQMC"))) area->setValue(name);
    });
}
