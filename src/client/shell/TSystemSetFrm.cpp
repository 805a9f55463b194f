/*
 * Settings dialog for the company record, the number of audit steps and the default date range of
 * bill lists. FormShow reloads the company record, fills the date controls and remembers the
 * stored audit count. OK either saves the record plainly or, when the audit count changed, runs
 * changeAuditLevels, which sends one batch that rewrites the audit items and the company record.
 * The date range is written only after that save succeeds.
 */
#include "TSystemSetFrm.h"

#include "commands/MenuCommands.h"
#include "data/SqlServices.h"
#include "data/TData.h"
#include "data/ValueHelpers.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSetErrors.h"
#include "dataset/Field.h"
#include "dataset/UpdateBatch.h"
#include "net/ServerError.h"
#include "registers/EditorFields.h"
#include "services/DialogService.h"
#include "services/ErrorBarrier.h"
#include "session/BillListDates.h"
#include "dataset/EditState.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

using platform::DialogService;

namespace {

// Shown both when the pre-check finds an audited bill and when the guarded batch reports
// RowChanged.
const QString kRefused = QStringLiteral("重新设置多层审核时，不能有已经审核的单据。请把已经审核的单据全部消审！");

// Bill headers that carry an audit step.
const char* const kAuditedHeaders[] = {"CGDDZB", "CGSHZB", "CGTHZB", "XSDDZB", "XSKDZB", "XSTHZB",
                                       "LSKDZB", "LLZB",   "TLZB",   "CPJCZB", "KCPDZB", "CKDBZB",
                                       "QTKCBDZB", "FYKZZB", "QTSRZB", "CGFKZB", "XSSKZB"};

// "<word> (select * from Inv_ItemList)" and the same for every header with an audit step, joined.
QString auditedBills(const QString& word, const QString& joiner) {
    // Example: auditedBills("exists", " or ") gives "exists (select * from Inv_ItemList) or exists
    // (select * from CGDDZB where uFlag > 0) or …", one clause for Inv_ItemList plus one for each
    // of the 17 headers, 18 in all.
    QString sql = word + QStringLiteral(" (select * from Inv_ItemList)");
    for (const char* table : kAuditedHeaders)
        sql += joiner + word + QStringLiteral(" (select * from %1 where uFlag > 0)").arg(QLatin1String(table));
    return sql;
}

}  // namespace

TSystemSetFrm::TSystemSetFrm(QWidget* parent) : TfrmComEdit(parent) {
    setObjectName(QStringLiteral("SystemSetFrm"));
    setWindowTitle(QStringLiteral("系统设置"));
    // The base form's record navigation and insert buttons serve no purpose for the single company
    // record.
    btnPrior_New->hide();
    btnNext_New->hide();
    btnInsert_New->hide();
    // Without Data the edits are bound to no source.
    platform::DataSource* src = Data ? Data->sCompanyInfo : nullptr;
    RzDBEdit_ID->setDataSource(src);
    RzDBEdit_ID->setDataField(QStringLiteral("fCompanyName"));
    RzDBEdit_ID->setObjectName(QStringLiteral("fCompanyName"));
    JBXXLayout->addRow(QStringLiteral("企业名称："), RzDBEdit_ID);
    fAuditNum = new QComboBox(TabSheet_JBXX);
    fAuditNum->setObjectName(QStringLiteral("fAuditNum"));
    // The combo's index is one less than its text, which runs from 1 to 9; FormShow and
    // btnOk_NewClick depend on that.
    for (int k = 1; k <= 9; ++k) fAuditNum->addItem(QString::number(k));
    auto* audit = new QHBoxLayout;
    audit->addWidget(fAuditNum);
    audit->addWidget(new QLabel(QStringLiteral("重审核"), TabSheet_JBXX));
    audit->addStretch();
    JBXXLayout->addRow(QStringLiteral("多层审核："), audit);
    fLawMan = addBoundField<platform::DBEdit>(JBXXLayout, src, "fLawMan", "fLawMan", "联系人：");
    fAddress = addBoundField<platform::DBEdit>(JBXXLayout, src, "fAddress", "fAddress", "联系地址：");
    fPostCode = addBoundField<platform::DBEdit>(JBXXLayout, src, "fPostCode", "fPostCode", "邮政编码：");
    fWhich = addBoundField<platform::DBEdit>(JBXXLayout, src, "fWhich", "fWhich", "联系电话：");
    fTel = addBoundField<platform::DBEdit>(JBXXLayout, src, "fTel", "fTel", "传真：");
    fHomePage = addBoundField<platform::DBEdit>(JBXXLayout, src, "fHomePage", "fHomePage", "电子信箱：");

    // The date-range page is built here and is not bound to the company record; FormShow reads it
    // and writeDates stores it.
    TabSheet_Dates = new QWidget;
    TabSheet_Dates->setObjectName(QStringLiteral("TabSheet_Dates"));
    RzPageClient->addTab(TabSheet_Dates, QStringLiteral("单据总表默认日期范围设置"));
    auto* dates = new QVBoxLayout(TabSheet_Dates);
    rgDateRange = new QButtonGroup(this);
    rgDateRange->setObjectName(QStringLiteral("rgDateRange"));
    const char* ranges[] = {"当日", "当月", "当日前", "时间由", "所有"};
    QRadioButton* radios[5];
    for (int i = 0; i < 5; ++i) {
        radios[i] = new QRadioButton(QString::fromUtf8(ranges[i]), TabSheet_Dates);
        radios[i]->setObjectName(QStringLiteral("rbRange%1").arg(i));
        // Button ids 0 to 4 are what setDateControls compares against BillListDates::LastDays and
        // Fixed and what writeDates stores as itemIndex, so they must line up with BillListDates.
        rgDateRange->addButton(radios[i], i);
    }
    seDay = new QSpinBox(TabSheet_Dates);
    seDay->setObjectName(QStringLiteral("seDay"));
    // Days for the "before today" choice are limited to 1 to 30.
    seDay->setRange(1, 30);
    dtpDateA = new QDateEdit(TabSheet_Dates);
    dtpDateA->setObjectName(QStringLiteral("dtpDateA"));
    dtpDateB = new QDateEdit(TabSheet_Dates);
    dtpDateB->setObjectName(QStringLiteral("dtpDateB"));
    for (QDateEdit* d : {dtpDateA, dtpDateB}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    dates->addWidget(radios[0]);
    dates->addWidget(radios[1]);
    auto* days = new QHBoxLayout;
    days->addWidget(radios[2]);
    days->addWidget(seDay);
    days->addWidget(new QLabel(QStringLiteral("天"), TabSheet_Dates));
    days->addStretch();
    dates->addLayout(days);
    auto* fixed = new QHBoxLayout;
    fixed->addWidget(radios[3]);
    fixed->addWidget(dtpDateA);
    fixed->addWidget(new QLabel(QStringLiteral("至"), TabSheet_Dates));
    fixed->addWidget(dtpDateB);
    fixed->addStretch();
    dates->addLayout(fixed);
    dates->addWidget(radios[4]);
    dates->addStretch();
    // Each click re-enables only the controls the chosen range uses.
    connect(rgDateRange, &QButtonGroup::idClicked, this, [this] { setDateControls(); });
}

void TSystemSetFrm::FormShow() {
    // An invalid stored date falls back to today, so both date edits always show a date.
    const BillListDates d = ReadBillListDates(true);
    rgDateRange->button(d.itemIndex)->setChecked(true);
    seDay->setValue(d.day);
    dtpDateA->setDate(d.dateA.isValid() ? d.dateA : QDate::currentDate());
    dtpDateB->setDate(d.dateB.isValid() ? d.dateB : QDate::currentDate());
    setDateControls();

    FEditMode = QStringLiteral("M");
    // Fills in a query only when CompanyInfo has none, then closes and opens it so the form shows
    // the record as stored now.
    if (Data && Data->CompanyInfo->commandText().trimmed().isEmpty())
        Data->CompanyInfo->setCommandText(QStringLiteral("select * from CompanyInfo"));
    if (Data) {
        Data->CompanyInfo->close();
        Data->CompanyInfo->open();
    }
    // The base FormShow runs after the reopen so it picks up the fresh record; the title is set
    // again once it returns.
    TfrmComEdit::FormShow();
    setWindowTitle(QStringLiteral("系统设置"));
    if (FEditDataSet) {
        if (platform::Field* f = FEditDataSet->findField(QStringLiteral("fCompanyName")))
            f->setDisplayLabel(QStringLiteral("企业名称"));
        // FOldAuditNum keeps the stored value unclamped; btnOk_NewClick compares against it.
        FOldAuditNum = FEditDataSet->value(QStringLiteral("fAuditNum")).toInt();
    }
    // Out-of-range stored values are clamped for display only: 0 shows "1" (index 0), 12 shows "9"
    // (index 8). With 0 stored, leaving "1" selected therefore counts as a change on OK.
    fAuditNum->setCurrentIndex(qBound(1, FOldAuditNum, 9) - 1);
    RzDBEdit_ID->setFocus();
}

void TSystemSetFrm::setDateControls() {
    // checkedId is -1 when no radio is checked, which disables all three controls.
    const int range = rgDateRange->checkedId();
    seDay->setEnabled(range == BillListDates::LastDays);
    dtpDateA->setEnabled(range == BillListDates::Fixed);
    dtpDateB->setEnabled(range == BillListDates::Fixed);
}

void TSystemSetFrm::writeDates() {
    BillListDates d;
    // A missing choice (-1) is stored as 0.
    d.itemIndex = qMax(0, rgDateRange->checkedId());
    d.day = seDay->value();
    d.dateA = dtpDateA->date();
    d.dateB = dtpDateB->date();
    WriteBillListDates(d);
}

QString TSystemSetFrm::NoAuditedBillGuard() {
    // An update that sets fAuditNum to itself, so it changes nothing except through its where
    // clause: the CompanyInfo rows match only while every "not exists" check holds, i.e. no stock
    // row and no header with uFlag > 0.
    return QStringLiteral("update CompanyInfo set fAuditNum = fAuditNum where ") + auditedBills(QStringLiteral("not exists"), QStringLiteral(" and "));
}

bool TSystemSetFrm::changeAuditLevels(int levels) {
    // Posted stock rows, or a bill part of the way through its audit steps:
    // the steps it went through would mean something else afterwards.
    if (SqlHasRecord(QStringLiteral("select 1 from CompanyInfo where ") + auditedBills(QStringLiteral("exists"), QStringLiteral(" or ")))) {
        // The dialog stays open and nothing is sent.
        DialogService::inform(kRefused, windowTitle(), platform::MsgIcon::Warning);
        return false;
    }
    // A pending edit of the company record is posted first; if posting aborts, nothing is sent and
    // the dialog stays open.
    try {
        if (platform::isEditing(FEditDataSet))
            FEditDataSet->post();
    } catch (const platform::AbortOperation&) {
        return false;
    }
    // The audit items and the company record change together, and only while
    // no bill was audited meanwhile on another workstation.
    platform::UpdateBatch batch(*Data->cn);
    // The guard goes first in the batch and is given the edit dataset's record count.
    batch.execute(QStringLiteral("pTmp"), NoAuditedBillGuard(), FEditDataSet->recordCount());
    // Every item whose IndexNo starts with 04 is removed; the loop below adds back one per step
    // after the first.
    batch.execute(QStringLiteral("pTmp"), QStringLiteral("delete from Sys_FuncItem where Indexno like '04%' "));
    // Example for levels = 3: rows ('Bill','041','Auditing2', DigitToChinese("2")+审) and
    // ('Bill','042','Auditing3', …) are inserted. For levels = 1 the loop adds nothing and only
    // the delete runs.
    for (int k = 2; k <= levels; ++k)
        batch.execute(QStringLiteral("pTmp"),
                      QStringLiteral("insert into  Sys_FuncItem(ObjectType,IndexNo,FuncItemNo,FuncItemName) Values('Bill',") +
                          QuotedStr(QStringLiteral("04") + QString::number(k - 1)) + QLatin1Char(',') +
                          QuotedStr(QStringLiteral("Auditing") + QString::number(k)) + QLatin1Char(',') +
                          QuotedStr(DigitToChinese(QString::number(k)) + QStringLiteral("审")) + QLatin1Char(')'));
    // The company record's own changes join the same batch, so they are sent together with the
    // statements above.
    batch.apply(*FEditDataSet);
    try {
        batch.run();
    } catch (const platform::ServerError& e) {
        // RowChanged is shown as the same refusal; any other server error shows its message, and
        // false keeps the dialog open.
        if (e.code() == shopdesk::protocol::ErrorCode::RowChanged) DialogService::inform(kRefused, windowTitle(), platform::MsgIcon::Warning);
        else DialogService::instance().error(e.message());
        return false;
    }
    // The new count takes effect only after signing in again.
    DialogService::inform(QStringLiteral("设置多层审核成功，请关闭软件重新登录！"), windowTitle());
    return true;
}

void TSystemSetFrm::btnOk_NewClick() {
    if (!FEditDataSet) return;
    // The combo text is 1 to 9, so toInt never yields 0 here.
    const int levels = fAuditNum->currentText().toInt();
    if (levels != FOldAuditNum) {
        // The record is put into edit only when it is not already, then given the new count before
        // changeAuditLevels posts it.
        if (FEditDataSet->state() != platform::DataSetState::Edit) FEditDataSet->edit();
        FEditDataSet->setValue(QStringLiteral("fAuditNum"), levels);
        // On refusal or failure FOldAuditNum stays as it was, so a second OK tries the change
        // again.
        if (!changeAuditLevels(levels)) return;
        FOldAuditNum = levels;
    } else if (!SaveRecord()) {
        return;
    }
    // The dates are written only once the record is saved, just before the dialog closes.
    writeDates();
    accept();
}

// Registered under the name mnuSystemSet; the dialog is modal and lives only for the exec call,
// with the main window as its parent.
SHOPDESK_MENU_COMMAND(mnuSystemSet, [](QWidget* main) {
    TSystemSetFrm settings(main);
    settings.exec();
})
