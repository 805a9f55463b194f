/*
 * Edits one AppUserGroup row: its name, and the department (bmid) it belongs to. The department is
 * picked from Data->Bm, which stores ID and shows MC.
 */
#include "TfrmUserGroupEdit.h"

#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"
#include "widgets/DataControls.h"

#include <QFormLayout>

TfrmUserGroupEdit::TfrmUserGroupEdit(QWidget* parent) : TfrmComEdit(parent) {
    setObjectName(QStringLiteral("frmUserGroupEdit"));
    setWindowTitle(QStringLiteral("用户组别"));
    RzDBEdit_ID->setDataSource(Data->sAppUserGroup);
    RzDBEdit_ID->setDataField(QStringLiteral("gName"));
    JBXXLayout->addRow(QStringLiteral("用户组别"), RzDBEdit_ID);
    cbBm = new platform::DBLookupComboBox(TabSheet_JBXX);
    cbBm->setObjectName(QStringLiteral("cbBm"));
    cbBm->setDataSource(Data->sAppUserGroup);
    cbBm->setDataField(QStringLiteral("bmid"));
    JBXXLayout->addRow(QStringLiteral("所属部门"), cbBm);
}

void TfrmUserGroupEdit::FormShow() {
    strMustFields = QStringLiteral("gName;bmid");
    // Bm is opened here if needed, before it is handed to the lookup as its list source.
    if (!Data->Bm->isActive()) Data->Bm->open();
    cbBm->setList(Data->Bm, QStringLiteral("ID"), QStringLiteral("MC"));
    // The labels are set only while the group dataset is open; otherwise findField is not reached.
    if (Data->AppUserGroup->isActive()) {
        if (platform::Field* f = Data->AppUserGroup->findField(QStringLiteral("gName")))
            f->setDisplayLabel(QStringLiteral("用户组别"));
        if (platform::Field* f = Data->AppUserGroup->findField(QStringLiteral("bmid")))
            f->setDisplayLabel(QStringLiteral("所属部门"));
    }
    // The base FormShow runs last, after the required fields, the lookup list and the labels are
    // in place.
    TfrmComEdit::FormShow();
}

void TfrmUserGroupEdit::MyAfterApplyUpdates() {
    TfrmComEdit::MyAfterApplyUpdates();
    // Re-reads the shared group dataset after the base after-apply step, so the list shows what
    // the server now holds.
    Data->AppUserGroup->refresh();
}
