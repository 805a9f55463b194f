/*
 * Settings dialog built on the shared edit form. The first tab binds the company-info record's
 * fields, and a second tab holds this computer's default date range for the bill lists. FormShow
 * loads the date range, reopens CompanyInfo and remembers the stored count of audit levels. On OK
 * an unchanged count goes straight to SaveRecord, and a changed one goes through
 * changeAuditLevels, which asks the server first and then reloads and saves the record again. The
 * date range is written only after the record has saved.
 */
#include "TSystemSetFrm.h"

#include "data/SqlServices.h"
#include "data/TData.h"
#include "data/ValueHelpers.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSetErrors.h"
#include "dataset/EditState.h"
#include "dataset/Field.h"
#include "dataset/UpdateBatch.h"
#include "forms/EditorFields.h"
#include "net/ServerConnection.h"
#include "net/ServerError.h"
#include "services/DialogService.h"
#include "services/ErrorBarrier.h"
#include "session/BillListDates.h"
#include "widgets/WaitCursor.h"

#include "Protocol.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

using platform::DialogService;

namespace {

// Shown when the server refuses a new audit-level count with the Audited error code.
const QString kRefused = QStringLiteral("重新设置多层审核时，不能有已经审核的单据。请把已经审核的单据全部消审！");

}  // namespace

TSystemSetFrm::TSystemSetFrm(QWidget* parent) : TfrmComEdit(parent) {
    setObjectName(QStringLiteral("SystemSetFrm"));
    setWindowTitle(QStringLiteral("系统设置"));
    // The shared form's buttons for moving between records and inserting are hidden here.
    btnPrior_New->hide();
    btnNext_New->hide();
    btnInsert_New->hide();
    platform::DataSource* src = Data ? Data->sCompanyInfo : nullptr;
    RzDBEdit_ID->setDataSource(src);
    RzDBEdit_ID->setDataField(QStringLiteral("fCompanyName"));
    RzDBEdit_ID->setObjectName(QStringLiteral("fCompanyName"));
    JBXXLayout->addRow(QStringLiteral("企业名称："), RzDBEdit_ID);
    fAuditNum = new QComboBox(TabSheet_JBXX);
    fAuditNum->setObjectName(QStringLiteral("fAuditNum"));
    // The items are "1" to "9" at indexes 0 to 8. A stored count n shows as index n-1, and
    // btnOk_NewClick reads the count back from the item text.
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
    fUseCash = new platform::DBCheckBox(TabSheet_JBXX);
    fUseCash->setObjectName(QStringLiteral("fUseCash"));
    fUseCash->setText(QStringLiteral("使用现金管理"));
    fUseCash->setDataSource(src);
    fUseCash->setDataField(QStringLiteral("fUseCash"));
    JBXXLayout->addRow(QString(), fUseCash);
    fMinDiscount = new platform::DBSpinEdit(TabSheet_JBXX);
    fMinDiscount->setObjectName(QStringLiteral("fMinDiscount"));
    // Held as a fraction from 0.01 to 1 with two decimals, stepping by 0.05.
    fMinDiscount->setRange(0.01, 1);
    fMinDiscount->setDecimals(2);
    fMinDiscount->setSingleStep(0.05);
    fMinDiscount->setToolTip(
        QStringLiteral("收银员可以自行给出的最低单品折扣；更低的折扣需要“单品折扣”权限或主管授权"));
    fMinDiscount->setDataSource(src);
    fMinDiscount->setDataField(QStringLiteral("fMinDiscount"));
    JBXXLayout->addRow(QStringLiteral("最低折扣："), fMinDiscount);
    fStockMode = new platform::DBRadioGroup(TabSheet_JBXX);
    fStockMode->setObjectName(QStringLiteral("fStockMode"));
    fStockMode->setTitle(QStringLiteral("超出库存销售"));
    // The three choices store 0, 1 and 2 in fStockMode.
    fStockMode->setItems({QStringLiteral("提示"), QStringLiteral("禁止"), QStringLiteral("允许")}, {0, 1, 2});
    fStockMode->setDataSource(src);
    fStockMode->setDataField(QStringLiteral("fStockMode"));
    JBXXLayout->addRow(QString(), fStockMode);

    TabSheet_Dates = new QWidget;
    TabSheet_Dates->setObjectName(QStringLiteral("TabSheet_Dates"));
    RzPageClient->addTab(TabSheet_Dates, QStringLiteral("单据总表默认日期范围设置"));
    auto* dates = new QVBoxLayout(TabSheet_Dates);
    rgDateRange = new QButtonGroup(this);
    rgDateRange->setObjectName(QStringLiteral("rgDateRange"));
    const char* ranges[] = {"当日", "当月", "当日前", "时间由", "所有"};
    QRadioButton* radios[5];
    // The button ids 0 to 4 serve as the stored itemIndex, so checkedId is the stored value.
    // setDateControls compares it with BillListDates::LastDays and Fixed.
    for (int i = 0; i < 5; ++i) {
        radios[i] = new QRadioButton(QString::fromUtf8(ranges[i]), TabSheet_Dates);
        radios[i]->setObjectName(QStringLiteral("rbRange%1").arg(i));
        rgDateRange->addButton(radios[i], i);
    }
    seDay = new QSpinBox(TabSheet_Dates);
    seDay->setObjectName(QStringLiteral("seDay"));
    // The count of past days is limited to 1 to 30.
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
    connect(rgDateRange, &QButtonGroup::idClicked, this, [this] { setDateControls(); });
}

void TSystemSetFrm::FormShow() {
    const BillListDates d = ReadBillListDates(true);
    // button() gives the radio whose id equals itemIndex, so the stored index must lie in 0 to 4.
    rgDateRange->button(d.itemIndex)->setChecked(true);
    seDay->setValue(d.day);
    // A stored date that is not valid shows as today.
    dtpDateA->setDate(d.dateA.isValid() ? d.dateA : QDate::currentDate());
    dtpDateB->setDate(d.dateB.isValid() ? d.dateB : QDate::currentDate());
    setDateControls();

    // The shared form is put in modify mode before its own FormShow runs. An empty query gets the
    // full CompanyInfo select, and the close and open then read the stored record afresh.
    FEditMode = QStringLiteral("M");
    if (Data && Data->CompanyInfo->commandText().trimmed().isEmpty())
        Data->CompanyInfo->setCommandText(QStringLiteral("select * from CompanyInfo"));
    if (Data) {
        Data->CompanyInfo->close();
        Data->CompanyInfo->open();
    }
    TfrmComEdit::FormShow();
    setWindowTitle(QStringLiteral("系统设置"));
    if (FEditDataSet) {
        if (platform::Field* f = FEditDataSet->findField(QStringLiteral("fCompanyName")))
            f->setDisplayLabel(QStringLiteral("企业名称"));
        // FOldAuditNum keeps the stored count. btnOk_NewClick compares the chosen count against it
        // to decide whether the server must change the audit levels.
        FOldAuditNum = FEditDataSet->value(QStringLiteral("fAuditNum")).toInt();
    }
    // qBound clamps a count out of range, so a stored 0 shows as 1 and 12 shows as 9.
    fAuditNum->setCurrentIndex(qBound(1, FOldAuditNum, 9) - 1);
    RzDBEdit_ID->setFocus();
}

void TSystemSetFrm::setDateControls() {
    const int range = rgDateRange->checkedId();
    // Only the controls of the chosen range are enabled: the day count for past days, and both
    // dates for a fixed span.
    seDay->setEnabled(range == BillListDates::LastDays);
    dtpDateA->setEnabled(range == BillListDates::Fixed);
    dtpDateB->setEnabled(range == BillListDates::Fixed);
}

void TSystemSetFrm::writeDates() {
    BillListDates d;
    // checkedId is -1 when no radio is checked; qMax stores 0 instead.
    d.itemIndex = qMax(0, rgDateRange->checkedId());
    d.day = seDay->value();
    d.dateA = dtpDateA->date();
    d.dateB = dtpDateB->date();
    WriteBillListDates(d);
}

// Returns true only when the server accepted the count and the record, read again, saved.
bool TSystemSetFrm::changeAuditLevels(int levels) {
    // What was typed goes into the record first (the editor's checks run here).
    try {
        if (platform::isEditing(FEditDataSet)) FEditDataSet->post();
    } catch (const platform::AbortOperation&) {
        // A check in post aborted, so the caller returns without saving the dates or closing.
        return false;
    }
    // The server refuses while any bill is audited (the steps it went through
    // would mean something else), rewrites the audit items and logs it.
    try {
        platform::WaitCursor wait;
        Data->cn->call(QLatin1String(shopdesk::protocol::route::AuditLevels),
                       QJsonObject{{QStringLiteral("levels"), levels}});
    } catch (const platform::ServerError& e) {
        // The record keeps the stored number: nothing saves the refused one.
        FEditDataSet->edit();
        FEditDataSet->setValue(QStringLiteral("fAuditNum"), FOldAuditNum);
        fAuditNum->setCurrentIndex(qBound(1, FOldAuditNum, 9) - 1);
        if (e.code() == shopdesk::protocol::ErrorCode::Audited)
            DialogService::inform(kRefused, windowTitle(), platform::MsgIcon::Warning);
        else
            DialogService::instance().error(e.message());
        return false;
    }
    // From here the server holds the new count, so FOldAuditNum matches the server even if
    // SaveRecord fails below.
    FOldAuditNum = levels;
    // The stored record now holds the new number: it is read again (a change
    // log finds this row by its stored values), keeping what was typed.
    QVector<QPair<int, QVariant>> typed;
    // Collects by index every changed field that is not calculated, because the refresh below
    // drops pending edits. fAuditNum is skipped because the refreshed row already holds the
    // server's value.
    for (int i = 0; i < FEditDataSet->fieldCount(); ++i) {
        const platform::Field* f = FEditDataSet->field(i);
        if (f->isCalculated() || f->fieldName().compare(QLatin1String("fAuditNum"), Qt::CaseInsensitive) == 0) continue;
        if (f->value() != f->oldValue()) typed.append(qMakePair(i, f->value()));
    }
    // The edit is cancelled and the cached updates dropped before the refresh, so the row read
    // back is the one the server holds.
    if (platform::isEditing(FEditDataSet)) FEditDataSet->cancel();
    FEditDataSet->cancelUpdates();
    FEditDataSet->refresh();
    // Puts the collected edits back onto the refreshed row. With none, SaveRecord saves the row as
    // it was read.
    if (!typed.isEmpty()) {
        FEditDataSet->edit();
        for (const auto& [index, value] : typed) FEditDataSet->field(index)->setValue(value);
    }
    if (!SaveRecord()) return false;
    DialogService::inform(QStringLiteral("设置多层审核成功，请关闭软件重新登录！"), windowTitle());
    return true;
}

// With no edit dataset there is nothing to save, and the dialog stays open.
void TSystemSetFrm::btnOk_NewClick() {
    if (!FEditDataSet) return;
    // The count comes from the item text; for example, index 2 gives 3.
    const int levels = fAuditNum->currentText().toInt();
    if (levels != FOldAuditNum) {
        // fAuditNum is written into the record before changeAuditLevels, whose post then runs the
        // editor's checks with the new count.
        if (FEditDataSet->state() != platform::DataSetState::Edit) FEditDataSet->edit();
        FEditDataSet->setValue(QStringLiteral("fAuditNum"), levels);
        if (!changeAuditLevels(levels)) return;
    } else if (!SaveRecord()) {
        return;
    }
    // The dates are written only after the record has saved; any failure above returns with the
    // dialog still open.
    writeDates();
    accept();
}
