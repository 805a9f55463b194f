/*
 * The reference dialog that copies lines of earlier bills into a bill being edited. A caller sets
 * FSrcZbTable, FSrcMxTable, FDestMxTable and FTargetDataSet before the dialog is shown, because
 * the first show already searches. search fills cdsMaster with the fully audited source bills in
 * the date range, and cdsDetail with their lines that still have quantity not yet copied into
 * FDestMxTable. Ticks are kept by bill ID in m_ticked and shown on both grids through calculated
 * "flag" fields. OK then appends each ticked line to FTargetDataSet with its source bill number
 * and line number.
 */
#include "TReferBaseFrm.h"
#include "ListDateRange.h"

#include "data/DataSetHelpers.h"
#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "dataset/Field.h"
#include "rights/TGlobal.h"
#include "rights/TSystemFunctionRight.h"
#include "services/DialogService.h"
#include "services/ErrorBarrier.h"
#include "widgets/DataGrid.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

using platform::ClientDataSet;
using platform::DialogService;
using platform::Field;

namespace {

// The ticked mark. The calculated fields hold it, and copyTickedLines compares against it to
// decide which lines are taken.
const QString kTick = QStringLiteral("√");

QString dateText(const QDateEdit* d) { return d->date().toString(QStringLiteral("yyyy-MM-dd")); }

// Columns are read-only unless asked otherwise; only the line quantity is editable.
platform::GridColumn column(const char* field, const char* title, int width = 0, bool readOnly = true) {
    platform::GridColumn c;
    c.fieldName = QLatin1String(field);
    c.title = QString::fromUtf8(title);
    c.width = width;
    c.readOnly = readOnly;
    return c;
}

// With no rights object, or an AuditNum of 0 or less, one audit level is assumed. Example:
// AuditNum 2 means only bills with uFlag = 2 are listed.
int auditLevels() {
    const TSystemFunctionRight* r = FunctionRight();
    return r && r->AuditNum > 0 ? r->AuditNum : 1;
}

}  // namespace

TReferBaseFrm::TReferBaseFrm(QWidget* parent) : platform::TFrmRoot(parent) {
    setObjectName(QStringLiteral("ReferBaseFrm"));
    setWindowTitle(QStringLiteral("引用单据"));
    resize(760, 520);

    auto* dateLabel = new QLabel(QStringLiteral("开单日期"), this);
    dtpRqa = new QDateEdit(this);
    dtpRqa->setObjectName(QStringLiteral("dtpRqa"));
    dateLabel->setBuddy(dtpRqa);
    auto* toLabel = new QLabel(QStringLiteral("至"), this);
    dtpRqb = new QDateEdit(this);
    dtpRqb->setObjectName(QStringLiteral("dtpRqb"));
    for (QDateEdit* d : {dtpRqa, dtpRqb}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    PartnerPanel = new QWidget(this);
    PartnerPanel->setObjectName(QStringLiteral("PartnerPanel"));
    PartnerPanel->hide();
    btnFind = new QPushButton(QStringLiteral("查找单据"), this);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnFind->setDefault(true);
    auto* top = new QHBoxLayout;
    top->addWidget(dateLabel);
    top->addWidget(dtpRqa);
    top->addWidget(toLabel);
    top->addWidget(dtpRqb);
    top->addWidget(PartnerPanel);
    top->addStretch(1);
    top->addWidget(btnFind);

    // Both data sets fetch all rows at once (packet records -1): search walks every line and reads
    // master rows by index. Without the shared data module they get no connection.
    cdsMaster = new ClientDataSet(this);
    cdsMaster->setObjectName(QStringLiteral("cdsMaster"));
    cdsMaster->setProviderName(QStringLiteral("pTmp"));
    cdsMaster->setPacketRecords(-1);
    cdsDetail = new ClientDataSet(this);
    cdsDetail->setObjectName(QStringLiteral("cdsDetail"));
    cdsDetail->setProviderName(QStringLiteral("pQryPub"));
    cdsDetail->setPacketRecords(-1);
    if (Data) {
        cdsMaster->setConnection(Data->cn.get());
        cdsDetail->setConnection(Data->cn.get());
    }
    // The ticks live beside the rows: a line is ticked with its bill.
    AddDataSetField(QStringLiteral("flag"), *cdsMaster, platform::FieldKind::Calculated, platform::FieldType::String,
                    2);
    AddDataSetField(QStringLiteral("flag"), *cdsDetail, platform::FieldKind::Calculated, platform::FieldType::String,
                    2);
    // Master rows are ticked by their own ID and detail rows by their ZBID, so ticking a bill
    // ticks every line of it.
    cdsMaster->events().onCalcFields = [this](ClientDataSet& ds) {
        ds.fieldByName(QStringLiteral("flag"))
            ->setValue(isTicked(ds.value(QStringLiteral("ID")).toLongLong()) ? kTick : QString());
    };
    cdsDetail->events().onCalcFields = [this](ClientDataSet& ds) {
        ds.fieldByName(QStringLiteral("flag"))
            ->setValue(isTicked(ds.value(QStringLiteral("ZBID")).toLongLong()) ? kTick : QString());
    };
    // Every move in the bill list places the lines grid on the first line of that bill.
    cdsMaster->events().afterScroll = [this](ClientDataSet&) { positionLines(); };
    sMaster = new platform::DataSource(cdsMaster, this);
    sDetail = new platform::DataSource(cdsDetail, this);

    DBGrid1 = new platform::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(sMaster);
    DBGrid1->setReadOnly(true);
    DBGrid1->setRowSelect(true);
    DBGrid1->setColumns({column("flag", "选中", 38), column("DJBH", "单号", 110), column("RQ", "日期", 90),
                         column("JE", "金额", 90), column("JSR", "经手人", 90)});
    DBGrid2 = new platform::DataGrid(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setDataSource(sDetail);
    DBGrid2->setColumns({column("flag", "选中", 38), column("aBH", "货品编号", 58), column("aPM", "产品名称", 120),
                         column("aGG", "规格", 70), column("aDW", "单位", 31), column("DJ", "单价", 70),
                         column("HaverefSL", "已引用数量", 70), column("SL", "数量", 70, false)});
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(DBGrid1);
    split->addWidget(DBGrid2);

    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnOk);
    bottom->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);
    layout->addLayout(bottom);

    connect(btnFind, &QPushButton::clicked, this, [this] { btnFindClick(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid1, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        // A click on the "选中" cell toggles the current bill. Clicks on other cells only move the
        // row.
        if (index.column() == DBGrid1->findColumn(QStringLiteral("flag"))) ToggleCurrentBill();
    });
    DBGrid1->installEventFilter(this);
}

TReferBaseFrm::~TReferBaseFrm() = default;

// The table name is matched in upper case. A table not in the map keeps the current title, for
// example the one a subclass set.
void TReferBaseFrm::SetSrcZbTable(const QString& table) {
    FSrcZbTable = table;
    static const QHash<QString, QString> captions{{QStringLiteral("CGSHZB"), QStringLiteral("引用采购入库单")},
                                                  {QStringLiteral("XSKDZB"), QStringLiteral("引用销售出库单")},
                                                  {QStringLiteral("LLZB"), QStringLiteral("引用领料单")},
                                                  {QStringLiteral("XSDDZB"), QStringLiteral("引用销售订单")}};
    const auto caption = captions.constFind(table.toUpper());
    if (caption != captions.constEnd()) setWindowTitle(*caption);
}

QString TReferBaseFrm::MasterSelect() const { return QStringLiteral(" select Z.ID, Z.DJBH, Z.RQ, Z.JE, Z.JSR  from "); }

QString TReferBaseFrm::PartnerCondition() const { return {}; }

// FormShow runs on the first show only, after the dialog has become visible. Hiding and showing
// again keeps the dates and results the user had.
void TReferBaseFrm::setVisible(bool visible) {
    const bool first = visible && !m_shown;
    platform::TFrmRoot::setVisible(visible);
    if (first) {
        m_shown = true;
        FormShow();
    }
}

// The range opens as yesterday to today and is searched straight away.
void TReferBaseFrm::FormShow() {
    const QDate today = ListToday();
    dtpRqa->setDate(today.addDays(-1));
    dtpRqb->setDate(today);
    btnFindClick();
}

// Search errors go through guardedCall instead of leaving the click handler.
void TReferBaseFrm::btnFindClick() {
    platform::guardedCall([&] { search(); });
}

void TReferBaseFrm::search() {
    // Each missing table setting stops the search with a message naming the member. The data sets
    // are left as they were.
    for (const auto& [name, value] : {std::pair{"FSrcZbTable", FSrcZbTable}, std::pair{"FSrcMxTable", FSrcMxTable},
                                      std::pair{"FDestMxTable", FDestMxTable}})
        if (value.trimmed().isEmpty()) {
            DialogService::inform(QLatin1String(name) + QStringLiteral("没有设置！"), windowTitle());
            return;
        }
    // FCondition is kept in the member: the date range, both ends included, in "#" date
    // delimiters, followed by a subclass's partner filter.
    FCondition = QStringLiteral("and  Z.RQ between #") + dateText(dtpRqa) + QStringLiteral("# and ") +
                 QStringLiteral("#") + dateText(dtpRqb) + QStringLiteral("#") + PartnerCondition();
    // Only bills through every audit level are sources.
    const QString master = MasterSelect() + FSrcZbTable + QStringLiteral("  z") + QStringLiteral(" where 1=1 ") +
                           FCondition + QStringLiteral(" and Z.uFlag = %1 ").arg(auditLevels()) +
                           QStringLiteral(" order by Z.DJBH");
    // A new search drops every tick, because the ticks belong to the bills of the old result.
    m_ticked.clear();
    // The lines are closed before the bills, so no afterScroll step tries to place lines from a
    // stale query.
    cdsDetail->close();
    cdsMaster->close();
    cdsMaster->setCommandText(master);
    cdsMaster->open();

    QStringList ids;
    for (int row = 0; row < cdsMaster->recordCount(); ++row)
        ids << QString::number(
            cdsMaster->valueAt(row, cdsMaster->fieldByName(QStringLiteral("ID"))->index()).toLongLong());
    // When no bill matched, the in-list is "0000" instead of empty, so the lines query stays
    // well-formed and returns no rows.
    FIDList = ids.isEmpty() ? QStringLiteral("0000") : ids.join(QLatin1Char(','));

    // HaverefSL adds up the positive quantities already copied into FDestMxTable, grouped by
    // source bill number and line number (SRCNO, SRCSEQ). Lines with nothing copied, or with
    // something still left, are kept. Example: SL 10 with 10 copied drops out, while SL 10 with 4
    // copied stays.
    const QString lines =
        QStringLiteral(" select M.*, c.HaverefSL, H.BH as aBH, H.PM as aPM,  H.DW as aDW, H.GG as aGG  FROM ( ") +
        FSrcMxTable + QStringLiteral("  as M LEFT JOIN HP  H ON M.HPID=H.ID )") +
        QStringLiteral("   LEFT JOIN (select SRCNO,SRCSEQ,sum(iif(SL > 0, SL, 0)) as HaverefSL from ") + FDestMxTable +
        QStringLiteral(" group by SRCNO,SRCSEQ) C ") + QStringLiteral("   on  (C.SRCNO=M.DJBH and C.SRCSEQ=M.HH) ") +
        QStringLiteral(" where M.ZBID in (") + FIDList + QStringLiteral(")") +
        QStringLiteral(" and (c.HaverefSL is null or (M.SL-c.HaverefSL)>0) ");
    cdsDetail->setCommandText(lines);
    cdsDetail->open();
    // each line offers what remains of it, not its whole quantity
    cdsDetail->disableControls();
    // The remainder is written into SL on the client side. Example: SL 10 with 4 copied shows and
    // copies 6. Controls are switched back on and the error rethrown if an edit fails.
    try {
        for (cdsDetail->first(); !cdsDetail->eof(); cdsDetail->next()) {
            const double copied = cdsDetail->value(QStringLiteral("HaverefSL")).toDouble();
            if (copied == 0) continue;
            cdsDetail->edit();
            cdsDetail->setValue(QStringLiteral("SL"), cdsDetail->value(QStringLiteral("SL")).toDouble() - copied);
            cdsDetail->post();
        }
    } catch (...) {
        cdsDetail->enableControls();
        throw;
    }
    cdsDetail->enableControls();
    // After loading, the first bill is current and the lines grid is placed on its lines.
    cdsMaster->first();
    positionLines();
}

// Locating only moves to the bill's first line; the lines grid still lists the lines of every bill
// found.
void TReferBaseFrm::positionLines() {
    if (!cdsMaster->isActive() || cdsMaster->isEmpty() || !cdsDetail->isActive()) return;
    cdsDetail->locate(QStringLiteral("ZBID"), {cdsMaster->value(QStringLiteral("ID"))});
}

// Toggles the current bill in m_ticked: a remove that finds nothing means it was not ticked, so it
// is added.
void TReferBaseFrm::ToggleCurrentBill() {
    if (!cdsMaster->isActive() || cdsMaster->isEmpty()) return;
    const qint64 id = cdsMaster->value(QStringLiteral("ID")).toLongLong();
    if (!m_ticked.remove(id)) m_ticked.insert(id);
    for (ClientDataSet* ds : {cdsMaster, cdsDetail}) {
        if (!ds->isActive()) continue;
        // A pending SL edit is posted before recalculation, so the quantity typed is kept.
        // Recalculating refreshes every row's flag, and the lines grid is then placed back on the
        // current bill.
        ds->checkBrowseMode();
        ds->disableControls();
        ds->recalculate();
        ds->enableControls();
    }
    positionLines();
}

bool TReferBaseFrm::eventFilter(QObject* watched, QEvent* event) {
    // Space ticks the current bill, as a click on its "选中" cell does.
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        // The key is consumed, so the grid does not also act on Space.
        ToggleCurrentBill();
        return true;
    }
    return platform::TFrmRoot::eventFilter(watched, event);
}

void TReferBaseFrm::btnOkClick() {
    // The dialog closes only when copying went through guardedCall without an error; otherwise it
    // stays open.
    if (!platform::guardedCall([&] { copyTickedLines(); })) return;
    accept();
}

void TReferBaseFrm::copyTickedLines() {
    // With no target or no loaded lines nothing is copied, yet btnOkClick still accepts the
    // dialog.
    if (!FTargetDataSet || !cdsDetail->isActive()) return;
    cdsDetail->checkBrowseMode();
    ClientDataSet& target = *FTargetDataSet;
    // A new bill's empty insert line (no goods code) is cancelled, so the copied lines do not sit
    // behind a blank one. Any other pending edit is posted first.
    Field* code = target.findField(QStringLiteral("aBH"));
    // the empty line a new bill starts with gives way
    if (target.state() == platform::DataSetState::Insert && code && code->asString().trimmed().isEmpty())
        target.cancel();
    else
        target.checkBrowseMode();
    // Fields the target lacks are skipped, so targets with different line layouts still take what
    // they have.
    auto set = [&target](const char* name, const QVariant& value) {
        if (Field* f = target.findField(QLatin1String(name))) f->setValue(value);
    };
    for (cdsDetail->first(); !cdsDetail->eof(); cdsDetail->next()) {
        if (cdsDetail->value(QStringLiteral("flag")).toString() != kTick) continue;
        target.append();
        set("aBH", cdsDetail->value(QStringLiteral("aBH")));
        // HPID is written only when setting aBH left it 0, so an ID the target already filled in
        // is kept.
        if (Field* goods = target.findField(QStringLiteral("HPID")); goods && goods->asLargeInt() == 0)
            goods->setValue(cdsDetail->value(QStringLiteral("HPID")));
        set("SL", cdsDetail->value(QStringLiteral("SL")));
        set("DJ", cdsDetail->value(QStringLiteral("DJ")));
        set("SRCNO", cdsDetail->value(QStringLiteral("DJBH")));
        set("SRCSEQ", cdsDetail->value(QStringLiteral("HH")));
        target.post();
    }
    // The lines are closed after copying, so a repeated OK finds no active lines and copies
    // nothing twice.
    cdsDetail->close();
}
