/*
 * Edits one AppUser row through Data->sAppUser: its code, name and group. The group box offers
 * only the names GroupsToHandOut returns for the signed-in user, and FormShow refills that list on
 * every show. dsBeforeEdit turns the built-in administrator away before any edit begins.
 * SetDuplicateValue fills strDuplicateValue with a lookup of the entered code.
 */
#include "TfrmSysUserEdit.h"

#include "UserGroupFilter.h"

#include "data/SqlServices.h"
#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSetErrors.h"
#include "dataset/Field.h"
#include "registers/EditorFields.h"
#include "services/DialogService.h"
#include "session/SessionState.h"

TfrmSysUserEdit::TfrmSysUserEdit(QWidget* parent) : TfrmComEdit(parent) {
    setObjectName(QStringLiteral("frmSysUserEdit"));
    setWindowTitle(QStringLiteral("用户管理"));
    // Data may be null; the controls are then created with no data source.
    platform::DataSource* src = Data ? Data->sAppUser : nullptr;
    RzDBEdit_ID->setDataSource(src);
    RzDBEdit_ID->setDataField(QStringLiteral("uCode"));
    RzDBEdit_ID->setMaxLength(8);
    JBXXLayout->addRow(QStringLiteral("用户代码"), RzDBEdit_ID);
    edUName = addBoundField<platform::DBEdit>(JBXXLayout, src, "edUName", "uName", "用户名称");
    edUName->setMaxLength(20);
    cbGName = addBoundField<platform::DBComboBox>(JBXXLayout, src, "cbGName", "gName", "组别");
    // Not editable, so only a listed group can be picked and no free text is typed.
    cbGName->setEditable(false);
}

void TfrmSysUserEdit::FormShow() {
    strMustFields = QStringLiteral("uCode;uName;gName");
    // Refilled on every show, because the groups offered depend on the signed-in user's own group
    // rights at that moment.
    cbGName->clear();
    cbGName->addItems(GroupsToHandOut());
    TfrmComEdit::FormShow();
    if (FEditDataSet) {
        for (const auto& [field, label] : {std::pair{"uCode", "用户代码"}, {"uName", "用户名称"}, {"gName", "组别"}})
            if (platform::Field* f = FEditDataSet->findField(QLatin1String(field)))
                f->setDisplayLabel(QString::fromUtf8(label));
        // findText gives -1 when the record's group is not one the signer may hand out, and that
        // leaves the box with no selection.
        cbGName->setCurrentIndex(cbGName->findText(FEditDataSet->value(QStringLiteral("gName")).toString()));
        // The group box is disabled whenever session::IsSysUser accepts the record's code, so the
        // administrator's group cannot be changed here.
        cbGName->setEnabled(!session::IsSysUser(FEditDataSet->value(QStringLiteral("uCode")).toString()));
    }
}

// The new row's ID is one above the table's current maximum, read by a separate query when the row
// is created. For example, existing IDs 1..7 give the new row 8.
void TfrmSysUserEdit::dsOnNewRecord(platform::ClientDataSet& ds) {
    TfrmComEdit::dsOnNewRecord(ds);
    // No group until one is chosen: a group left alone hands out no rights.
    ds.setValue(QStringLiteral("ID"), GetSqlValue(QStringLiteral("select max(ID) from AppUser")).toInt() + 1);
}

void TfrmSysUserEdit::dsBeforeEdit(platform::ClientDataSet& ds) {
    // Whichever way the editor reached it (the list, or its previous and next buttons).
    if (session::IsSysUser(ds.value(QStringLiteral("uCode")).toString())) {
        platform::DialogService::inform(QStringLiteral("不能修改 'SYS - 管理员' 的资料!"), QStringLiteral("用户管理"),
                                        platform::MsgIcon::Warning);
        // Throwing here skips the base dsBeforeEdit and stops the edit of this row.
        throw platform::AbortOperation();
    }
    TfrmComEdit::dsBeforeEdit(ds);
}

void TfrmSysUserEdit::SetDuplicateValue() {
    // The text before | names the field, and the text after it is a query that returns a row when
    // the entered code already exists.
    strDuplicateValue = QStringLiteral("【用户代码】|select uCode from AppUser where uCode = ") +
                        QuotedStr(FEditDataSet->value(QStringLiteral("uCode")).toString());
}
