/*
 * Edits one payment method: a name and a default account chosen from the account list, both bound
 * to the shared payment-method source. FormShow loads the account list into the lookup box before
 * the base form shows. Pressing Delete in the box sets the account to 0. sDataChange keeps the
 * joined account-name field aZHMC in step with ZHID, and blanks it for 0 or null.
 */
#include "TfrmSfkfsEdit.h"

#include "forms/EditorFields.h"

#include "data/SqlServices.h"
#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"
#include "services/DialogService.h"
#include "services/ErrorBarrier.h"

#include <QKeyEvent>

TfrmSfkfsEdit::TfrmSfkfsEdit(QWidget* parent) : TfrmComEdit(parent) {
    setObjectName(QStringLiteral("frmSfkfsEdit"));
    setWindowTitle(QStringLiteral("收付款方式"));
    // Without the data module every bound control gets a null source.
    platform::DataSource* src = Data ? Data->sSfkfs : nullptr;
    RzDBEdit_ID->setDataSource(src);
    RzDBEdit_ID->setDataField(QStringLiteral("ID"));
    RzDBEdit_ID->hide();
    edMC = addBoundField<platform::DBEdit>(JBXXLayout, src, "edMC", "MC", "名称");
    cbZH = addBoundField<platform::DBLookupComboBox>(JBXXLayout, src, "cbZH", "ZHID", "缺省帐户");
    cbZH->installEventFilter(this);
}

void TfrmSfkfsEdit::FormShow() {
    FAutoNewID = true;
    strMustFields = QStringLiteral("MC");
    // The account list is opened inside the guard, so a failed query does not stop the form from
    // showing.
    platform::guardedCall([&] {
        if (Data) {
            if (!Data->Zh->isActive()) Data->Zh->open();
            cbZH->setList(Data->Zh, QStringLiteral("ID"), QStringLiteral("MC"));
        }
    });
    TfrmComEdit::FormShow();
    if (FEditDataSet)
        if (platform::Field* f = FEditDataSet->findField(QStringLiteral("MC")))
            f->setDisplayLabel(QStringLiteral("名称"));
    edMC->setFocus();
}

bool TfrmSfkfsEdit::eventFilter(QObject* watched, QEvent* event) {
    // Delete in the account box: no default account.
    if (watched == cbZH && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && FEditDataSet) {
        // setValue needs the record in edit mode; a record already being inserted or edited is
        // left in its current state.
        if (FEditDataSet->state() == platform::DataSetState::Browse) FEditDataSet->edit();
        // sDataChange reads 0 as "no account" and blanks the shown name.
        FEditDataSet->setValue(QStringLiteral("ZHID"), 0);
        // Returning true consumes the key, so the box does not also handle it.
        return true;
    }
    return TfrmComEdit::eventFilter(watched, event);
}

void TfrmSfkfsEdit::sDataChange(platform::Field* field) {
    TfrmComEdit::sDataChange(field);
    if (!field || field->fieldName().compare(QLatin1String("ZHID"), Qt::CaseInsensitive) != 0) return;
    platform::Field* name = FEditDataSet->findField(QStringLiteral("aZHMC"));
    if (!name) return;
    if (field->isNull() || field->asInteger() == 0) {
        name->setValue(QString());
        return;
    }
    platform::guardedCall([&] {
        // The name is written only when ZH has the account; an ID with no row leaves the previous
        // name in place.
        if (SqlHasRecord(QStringLiteral("select MC from ZH where ID = ") + QString::number(field->asInteger())))
            name->setValue(
                GetSqlValue(QStringLiteral("select MC from ZH where ID = ") + QString::number(field->asInteger())));
    });
}
