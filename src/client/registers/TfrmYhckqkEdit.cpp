/*
 * Edits one bank deposit, drawing or transfer. FormShow fills both account boxes from the account
 * list and the handler box with staff names before the base form shows, and a new record is dated
 * with the server's day. sDataChange copies each chosen account's caption into its joined name
 * field and replaces a typed staff code with that employee's name. dsBeforePost refuses a record
 * whose two accounts are the same.
 */
#include "TfrmYhckqkEdit.h"

#include "forms/EditorFields.h"

#include "data/SqlServices.h"
#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSetErrors.h"
#include "dataset/Field.h"
#include "net/ServerConnection.h"
#include "services/DialogService.h"
#include "services/ErrorBarrier.h"

#include <QDate>
#include <QLineEdit>

using platform::ClientDataSet;

TfrmYhckqkEdit::TfrmYhckqkEdit(QWidget* parent) : TfrmComEdit(parent) {
    setObjectName(QStringLiteral("frmYhckqkEdit"));
    setWindowTitle(QStringLiteral("银行存款/取款单"));
    platform::DataSource* src = Data ? Data->sYhckqk : nullptr;
    RzDBEdit_ID->setDataSource(src);
    RzDBEdit_ID->setDataField(QStringLiteral("ID"));
    RzDBEdit_ID->hide();
    edRQ = addBoundField<platform::DBDateEdit>(JBXXLayout, src, "edRQ", "RQ", "日期");
    cbJSR = addBoundField<platform::DBComboBox>(JBXXLayout, src, "cbJSR", "JSR", "经办人");
    // The box is editable so a name or a staff code can be typed as well as picked.
    cbJSR->setEditable(true);
    cbZCZH = addBoundField<platform::DBLookupComboBox>(JBXXLayout, src, "cbZCZH", "ZCZHID", "转出帐户");
    cbZRZH = addBoundField<platform::DBLookupComboBox>(JBXXLayout, src, "cbZRZH", "ZRZHID", "转入帐户");
    edPH = addBoundField<platform::DBEdit>(JBXXLayout, src, "edPH", "PH", "票号");
    edJE = addBoundField<platform::DBEdit>(JBXXLayout, src, "edJE", "JE", "金额");
    edBZ = addBoundField<platform::DBEdit>(JBXXLayout, src, "edBZ", "BZ", "备注");
}

void TfrmYhckqkEdit::FormShow() {
    FAutoNewID = true;
    strMustFields = QStringLiteral("RQ; ZCZHID; ZRZHID");
    platform::guardedCall([&] {
        if (Data) {
            if (!Data->Sfkfs->isActive()) Data->Sfkfs->open();
            if (!Data->Zh->isActive()) Data->Zh->open();
            cbZCZH->setList(Data->Zh, QStringLiteral("ID"), QStringLiteral("MC"));
            cbZRZH->setList(Data->Zh, QStringLiteral("ID"), QStringLiteral("MC"));
            QStringList names;
            // Staff names are listed in staff-code order.
            SqlToStrings(names, QStringLiteral("select XM from YG order by BH"), *Data->Tmp);
            // The typed text is saved and restored because adding items to an empty editable box
            // changes its edit text.
            const QString typed = cbJSR->currentText();
            cbJSR->addItems(names);
            cbJSR->setEditText(typed);
        }
    });
    TfrmComEdit::FormShow();
    if (FEditDataSet)
        for (const auto& [field, label] : {std::pair{"RQ", "日期"}, {"ZCZHID", "转出帐户"}, {"ZRZHID", "转入帐户"}})
            if (platform::Field* f = FEditDataSet->findField(QLatin1String(field)))
                f->setDisplayLabel(QString::fromUtf8(label));
    edRQ->setFocus();
}

void TfrmYhckqkEdit::dsOnNewRecord(ClientDataSet& ds) {
    TfrmComEdit::dsOnNewRecord(ds);
    if (platform::ServerConnection* cn = ds.connection())
        ds.setValue(QStringLiteral("RQ"), QDate::fromString(cn->getServerDate(), QStringLiteral("yyyy-MM-dd")));
}

void TfrmYhckqkEdit::dsBeforePost(ClientDataSet& ds) {
    // The base checks, including the required fields, run first.
    TfrmComEdit::dsBeforePost(ds);
    // The IDs are compared as integers, so two empty accounts both read as 0 and are also refused.
    if (ds.value(QStringLiteral("ZCZHID")).toLongLong() == ds.value(QStringLiteral("ZRZHID")).toLongLong()) {
        platform::DialogService::ask(QStringLiteral("'转出帐户'与'转入帐户'不能相同, 请重新录入!"),
                                     QStringLiteral("录入错误"), platform::MsgIcon::Warning, platform::Ok);
        cbZCZH->setFocus();
        // Aborting the post keeps the record in edit mode, with focus on the outgoing account.
        throw platform::AbortOperation();
    }
}

void TfrmYhckqkEdit::sDataChange(platform::Field* field) {
    TfrmComEdit::sDataChange(field);
    if (!field || !FEditDataSet) return;
    const QString name = field->fieldName().toUpper();
    try {
        if (name == QLatin1String("ZCZHID")) {
            if (platform::Field* f = FEditDataSet->findField(QStringLiteral("aZCZHMC")))
                f->setValue(cbZCZH->currentText());
        } else if (name == QLatin1String("ZRZHID")) {
            if (platform::Field* f = FEditDataSet->findField(QStringLiteral("aZRZHMC")))
                f->setValue(cbZRZH->currentText());
        } else if (name == QLatin1String("JSR")) {
            // A staff code typed as the handler is saved as that employee's name.
            const QString typed = field->asString();
            // An empty handler has nothing to look up.
            if (typed.isEmpty()) return;
            const QString sql = QStringLiteral("select XM from YG where BH = ") + QuotedStr(typed);
            if (!SqlHasRecord(sql)) return;
            const QString staff = GetSqlValue(sql).toString();
            // A name equal to the typed text needs no rewrite. Without this check, an employee
            // whose name matches a staff code would be written again.
            if (staff == typed) return;
            field->setValue(staff);
            // The box text is updated as well, because the editable box still shows the code that
            // was typed.
            cbJSR->setEditText(staff);
        }
    } catch (...) {
        platform::reportError(std::current_exception());
    }
}
