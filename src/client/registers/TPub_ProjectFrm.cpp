/*
 * Configures the tree register for option lists, with its own data set on pPub_Project as the
 * master and numeric codes drawn from the table. Inserts are allowed only with a group node
 * selected. The code is drawn on insert and again before posting, and names must be unique across
 * the table. A points-rate edit is added to the detail tab on show and made visible, through data
 * source signals, only for rows whose parent is the member card type group.
 */
#include "TPub_ProjectFrm.h"

#include "forms/GridColumns.h"
#include "forms/TstDBTree.h"

#include "data/SqlServices.h"
#include "data/TData.h"
#include "data/ValueHelpers.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"
#include "services/DialogService.h"
#include "widgets/DataControls.h"
#include "widgets/DataGrid.h"

#include <QFormLayout>
#include <QTabWidget>

namespace {

// The option group whose options are member card types.
const QString kCardTypes = QStringLiteral("会员卡类型");

}  // namespace

TPub_ProjectFrm::TPub_ProjectFrm(QWidget* parent) : TTreeModelFrm(parent) {
    setObjectName(QStringLiteral("Pub_ProjectFrm"));
    setWindowTitle(QStringLiteral("选项基本资料"));
    cdsProject = new platform::ClientDataSet(this);
    cdsProject->setObjectName(QStringLiteral("cdsProject"));
    cdsProject->setProviderName(QStringLiteral("pPub_Project"));
    cdsProject->setUpdateTable(QStringLiteral("Pub_Project"));
    cdsProject->setPacketRecords(-1);
    if (Data) cdsProject->setConnection(Data->cn.get());
    FMastDataSet = cdsProject;
    strKeyField = QStringLiteral("ItemType");
    strNameField = QStringLiteral("TypeName");
    strTreeKind = QStringLiteral("pub_Project");
    strMustFields = {QStringLiteral("TypeName")};
    FOldKeyIsName = true;
    FAutoCode = true;
    stDBTree1->zncDataInfo = {QStringLiteral("ItemType"), QStringLiteral("ParentCode"), QStringLiteral("TypeName"),
                              QStringLiteral("TypeName")};
    DBGrid1->setColumns({gridColumn("ItemType", "代码", 80), gridColumn("TypeName", "名称", 180),
                         gridColumn("ParentName", "上级", 180)});
    cbZT->hide();
    edNo->setEnabled(false);  // codes are drawn
    edF1 = new platform::DBEdit(TabSheetZL);
    edF1->setObjectName(QStringLiteral("edF1"));
    edF1->setDataSource(dsMast);
    edF1->setFrame(false);
    edF1->setDataField(QStringLiteral("F1"));
    edF1->setToolTip(QStringLiteral("会员每消费1元所得的积分，不填为1"));
    // Each of the four notifications re-evaluates the rate row, so it follows scrolling,
    // reopening, edit-state changes and edits of the current row.
    connect(dsMast, &platform::DataSource::scrolled, this, &TPub_ProjectFrm::showPointsRate);
    connect(dsMast, &platform::DataSource::dataSetChanged, this, &TPub_ProjectFrm::showPointsRate);
    connect(dsMast, &platform::DataSource::stateChanged, this, &TPub_ProjectFrm::showPointsRate);
    connect(dsMast, &platform::DataSource::recordChanged, this, &TPub_ProjectFrm::showPointsRate);
}

// The data source outlives this part of the window: it may still notify
// while the base class closes the data set.
TPub_ProjectFrm::~TPub_ProjectFrm() { disconnect(dsMast, nullptr, this, nullptr); }

void TPub_ProjectFrm::FormShow() {
    TTreeModelFrm::FormShow();  // lays out the common fields first
    // The indexOf test keeps a repeated show from adding the row twice.
    if (ZLLayout->indexOf(edF1) < 0) ZLLayout->addRow(QStringLiteral("积分比例："), edF1);
    showPointsRate();
}

// The rate belongs to the options of the member card types' group alone.
void TPub_ProjectFrm::showPointsRate() {
    // Signals that arrive before FormShow has placed the edit do nothing.
    if (ZLLayout->indexOf(edF1) < 0) return;
    const platform::ClientDataSet* ds = cdsProject;
    const platform::Field* parent = ds->isActive() ? ds->findField(QStringLiteral("ParentName")) : nullptr;
    // The row is hidden when the set is closed, empty or lacks ParentName; the parent name is
    // trimmed before the comparison.
    const bool cardType = parent && !ds->isEmpty() && parent->asString().trimmed() == kCardTypes;
    ZLLayout->setRowVisible(edF1, cardType);
}

bool TPub_ProjectFrm::CanInsert() {
    int depth = 0;
    // Counts the ancestors of the current node: a top node is 0, its child 1 and a grandchild 2.
    // Only a node at depth 2 accepts a new option.
    for (QTreeWidgetItem* n = stDBTree1->currentItem(); n && n->parent(); n = n->parent()) ++depth;
    if (!stDBTree1->currentItem() || depth != 2) {
        platform::DialogService::ask(QStringLiteral("请先在左边选择基本信息类别！"), windowTitle(),
                                     platform::MsgIcon::Information, platform::Ok);
        return false;
    }
    return true;
}

QVariant TPub_ProjectFrm::nextCode() const {
    // The next code is one above the largest in the table. A result of zero or less falls back to
    // 1, so codes start at 1.
    const QVariant v = GetSqlValue(QStringLiteral("select Max(ItemType)+1 from pub_Project"));
    const qint64 n = VarToIntDef(v);
    return n > 0 ? n : 1;
}

void TPub_ProjectFrm::NewRowDefaults(platform::ClientDataSet& ds) {
    ds.fieldByName(QStringLiteral("ItemType"))->setValue(nextCode());
}

void TPub_ProjectFrm::dsBeforePost(platform::ClientDataSet& ds) {
    // The code is drawn again as the row is stored, so that a code another
    // client took since the row was started is not offered a second time.
    if (ds.state() == platform::DataSetState::Insert) NewRowDefaults(ds);
    TTreeModelFrm::dsBeforePost(ds);
}

bool TPub_ProjectFrm::CheckUnique() {
    const QString name = cdsProject->fieldByName(QStringLiteral("TypeName"))->asString();
    // The check is skipped when the name equals FOldKey, which is compared as a name because
    // FOldKeyIsName is set, so saving an unchanged name is not refused.
    if (name != FOldKey && SqlHasRecord(QStringLiteral("select TypeName from pub_Project where 1=1 and TypeName =  ") +
                                        QuotedStr(name) + QStringLiteral(" "))) {
        platform::DialogService::ask(QStringLiteral("已有同名，请重新设置名称"), windowTitle(),
                                     platform::MsgIcon::Warning, platform::Ok);
        // On a duplicate, the detail tab is brought forward and the name edit focused before the
        // save is refused.
        RzPageTree->setCurrentWidget(TabSheetZL);
        edName->setFocus();
        return false;
    }
    return true;
}
