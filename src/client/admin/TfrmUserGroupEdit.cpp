/*
 * Edits one user group's name and department, both bound to Data->sAppUserGroup. FormShow marks
 * gName and bmid as required, opens the department list for the lookup and labels the two fields
 * before the base form's own show logic runs. A rename in modify mode leaves the base save path:
 * the row is posted, its changes go out through an UpdateBatch, the session's own group name
 * follows the rename, and MyAfterApplyUpdates refreshes the group list before the dialog closes.
 * Every other save goes through TfrmComEdit.
 */
#include "TfrmUserGroupEdit.h"

#include "data/SqlServices.h"
#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSetErrors.h"
#include "dataset/Field.h"
#include "dataset/UpdateBatch.h"
#include "net/ServerConnection.h"
#include "services/DialogService.h"
#include "services/ErrorBarrier.h"
#include "session/SessionState.h"
#include "widgets/DataControls.h"

#include <QFormLayout>

TfrmUserGroupEdit::TfrmUserGroupEdit(QWidget* parent) : TfrmComEdit(parent) {
    setObjectName(QStringLiteral("frmUserGroupEdit"));
    setWindowTitle(QStringLiteral("用户组别"));
    RzDBEdit_ID->setDataSource(Data->sAppUserGroup);
    RzDBEdit_ID->setDataField(QStringLiteral("gName"));
    JBXXLayout->addRow(QStringLiteral("用户组别"), RzDBEdit_ID);
    // The lookup is parented to the basic-information tab and bound to the same source as the name
    // edit, so both edit one row.
    cbBm = new platform::DBLookupComboBox(TabSheet_JBXX);
    cbBm->setObjectName(QStringLiteral("cbBm"));
    cbBm->setDataSource(Data->sAppUserGroup);
    cbBm->setDataField(QStringLiteral("bmid"));
    JBXXLayout->addRow(QStringLiteral("所属部门"), cbBm);
}

void TfrmUserGroupEdit::FormShow() {
    strMustFields = QStringLiteral("gName;bmid");
    // The department list must be open before setList reads its ID and MC columns.
    if (!Data->Bm->isActive()) Data->Bm->open();
    cbBm->setList(Data->Bm, QStringLiteral("ID"), QStringLiteral("MC"));
    // The labels are set only on an open data set; they name the fields in messages about missing
    // values.
    if (Data->AppUserGroup->isActive()) {
        if (platform::Field* f = Data->AppUserGroup->findField(QStringLiteral("gName")))
            f->setDisplayLabel(QStringLiteral("用户组别"));
        if (platform::Field* f = Data->AppUserGroup->findField(QStringLiteral("bmid")))
            f->setDisplayLabel(QStringLiteral("所属部门"));
    }
    TfrmComEdit::FormShow();
}

void TfrmUserGroupEdit::btnOk_NewClick() {
    platform::ClientDataSet* ds = FEditDataSet;
    platform::Field* name = ds ? ds->findField(QStringLiteral("gName")) : nullptr;
    const QString oldName = name ? name->oldValue().toString() : QString();
    // Only a real rename takes the batch path. With no gName field, a mode other than "M", a new
    // row (no old name) or an unchanged name, the base save runs. For example, old "销售" and new
    // "销售" goes to the base save.
    if (!name || FEditMode != QLatin1String("M") || oldName.isEmpty() || name->asString() == oldName) {
        TfrmComEdit::btnOk_NewClick();
        return;
    }
    if (ds->state() == platform::DataSetState::Edit) {
        try {
            ds->post();  // the editor's checks (required fields) run here
        } catch (const platform::AbortOperation&) {
            return;
        }
    }
    const QString newName = name->asString();
    // The server takes the group's users and rights along to the new name.
    platform::UpdateBatch batch(*Data->cn);
    batch.apply(*ds);
    try {
        batch.run();
    } catch (const std::exception&) {
        // Nothing stored: the new name stays in the editor to be corrected or cancelled.
        platform::DialogService::instance().error(platform::errorText(std::current_exception()));
        return;
    }
    // When the signed-in user's own group was renamed, the session keeps the new name so later
    // comparisons against LoginUserGroup still match.
    if (LoginUserGroup == oldName) LoginUserGroup = newName;
    // Runs this class's override, so the group list is refreshed as on the base save path.
    MyAfterApplyUpdates();
    accept();
}

void TfrmUserGroupEdit::MyAfterApplyUpdates() {
    TfrmComEdit::MyAfterApplyUpdates();
    // Refreshed after the base handling so the list shows the name as the server now stores it.
    Data->AppUserGroup->refresh();
}
