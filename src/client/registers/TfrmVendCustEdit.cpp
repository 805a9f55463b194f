/*
 * The vendor editor is built on the shared partner editor, which receives the vendor source, table
 * GYS and the caption for the short name. FormShow marks code and short name as required, runs the
 * partner FormShow, then sets those fields' captions and focuses the code box.
 */
#include "TfrmVendCustEdit.h"

#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"
#include "widgets/DataControls.h"

TfrmVendCustEdit::TfrmVendCustEdit(QWidget* parent)
    : TPartnerEdit(parent, Data ? Data->sGys : nullptr, QStringLiteral("GYS"), QStringLiteral("供应商简称")) {
    setObjectName(QStringLiteral("frmVendCustEdit"));
    setWindowTitle(QStringLiteral("供应商资料"));
}

void TfrmVendCustEdit::FormShow() {
    FAutoNewID = true;
    strMustFields = QStringLiteral("BH;MC");
    TPartnerEdit::FormShow();
    if (FEditDataSet)
        for (const auto& [field, label] : {std::pair{"BH", "编号"}, {"MC", "供应商简称"}})
            if (platform::Field* f = FEditDataSet->findField(QLatin1String(field)))
                f->setDisplayLabel(QString::fromUtf8(label));
    edBH->setFocus();
}
