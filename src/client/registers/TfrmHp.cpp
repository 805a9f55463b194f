/*
 * The goods register: a grid over Data->sHp beside a category tree read from Pub_ItemType.
 * Choosing a node sets m_where. The refresh then re-runs OpenDataSet, which wraps m_where in
 * ListSql. F5 is rewired to rebuild the tree and then the list while keeping the current node.
 * Deletion checks references first. The editor is TfrmItemEdit, and its referenceDataChanged
 * signal rebuilds the tree.
 */
#include "TfrmHp.h"

#include "TItemTypeFrm.h"
#include "TfrmItemEdit.h"
#include "forms/GridColumns.h"
#include "forms/TstDBTree.h"

#include "data/SqlServices.h"
#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"
#include "services/DialogService.h"
#include "services/ErrorBarrier.h"
#include "widgets/DataGrid.h"

#include <QAction>
#include <QSignalBlocker>

TfrmHp::TfrmHp(QWidget* parent) : TfrmComJbzl(parent) {
    setObjectName(QStringLiteral("frmHp"));
    setWindowTitle(QStringLiteral("货品资料"));
    FBaseData = true;
    if (Data) DBGrid1->setDataSource(Data->sHp);
    DBGrid1->setColumns(gridColumns({{"BH", "编号"},
                                     {"PM", "品名"},
                                     {"GG", "规格"},
                                     {"DW", "单位"},
                                     {"aHPLBMC", "货品类别"},
                                     {"S1", "助记码"},
                                     {"JJ", "采购价"},
                                     {"JJJ", "销售价"},
                                     {"JQJ", "零售价"},
                                     {"SX", "最低库存"},
                                     {"XX", "最高库存"},
                                     {"ZT", "正在使用"}}));
    stDBTree1->show();
    // categories added meanwhile (in 货品类别) show after F5 too
    disconnect(aRefresh, &QAction::triggered, this, nullptr);
    connect(aRefresh, &QAction::triggered, this, [this] { runGuarded([this] { RereadCategoriesAndList(); }); });
}

void TfrmHp::RereadCategoriesAndList() {
    // The node key is taken before the rebuild, since rebuilding replaces the tree items.
    const QString key = TstDBTree::NodeKey(stDBTree1->currentItem());
    {
        // Signals are blocked while the tree is rebuilt and the old node is selected again, so
        // TreeNodeChosen runs once, below, and not on each change of selection.
        const QSignalBlocker quiet(stDBTree1);
        SetTreeParam();
        // If the old node no longer exists, the first node that SetTreeParam selected stays
        // current.
        if (QTreeWidgetItem* node = key.isEmpty() ? nullptr : stDBTree1->findNode(key)) stDBTree1->setCurrentItem(node);
    }
    TreeNodeChosen(false);
}

QString TfrmHp::ListSql(const QString& where) {
    // aZKCL sums JCS over the item's HPKC rows and is null when there are none. Because of the
    // left join, aHPLBMC is null for an item whose HPLBID matches no category.
    return QStringLiteral(
               "select H.*, (select top 1 0 from HP ) as Tmp, (select sum(JCS) from HPKC where HPID=H.ID) as "
               "aZKCL, '是' as aZT, '折扣' as aHPSX, L.TypeName as aHPLBMC from HP H Left outer join "
               "Pub_ItemType L on H.HPLBID=L.ItemType ") +
           QStringLiteral(" ") + where + QStringLiteral(" order by H.BH");
}

void TfrmHp::FormCreate() {
    strTableName = QStringLiteral("HP");
    FRightsObject = QStringLiteral("mnuHp");  // its pickers add, change and delete with this right only
    TfrmComJbzl::FormCreate();
    // The width becomes three quarters of the main window (1600 gives 1200). The height is kept.
    if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr) resize(main->width() * 3 / 4, height());
}

void TfrmHp::SetTreeParam() {
    // The tree takes ItemType as node key, ParentCode as parent key and TypeName as text.
    stDBTree1->zncDataInfo = {QStringLiteral("ItemType"), QStringLiteral("ParentCode"), QStringLiteral("TypeName"),
                              QStringLiteral("TypeName")};
    platform::guardedCall([&] {
        cdsTree->close();
        cdsTree->setPacketRecords(-1);
        cdsTree->open();
    });
    // The first top-level node is expanded and selected, so a fresh tree always has a current
    // node.
    if (QTreeWidgetItem* first = stDBTree1->topLevelItem(0)) {
        first->setExpanded(true);
        stDBTree1->setCurrentItem(first);
    }
}

void TfrmHp::OpenDataSet() {
    if (!FDataSet) return;
    FDataSet->setCommandText(ListSql(m_where));
    TfrmComJbzl::OpenDataSet();
}

void TfrmHp::TreeNodeChosen(bool all) {
    const QString key = TstDBTree::NodeKey(stDBTree1->currentItem());
    bool numeric = false;
    key.toLongLong(&numeric);
    // A non-numeric key, such as an empty one, lists every item. A key of 7 lists items of type 7
    // and of its direct children only; deeper descendants are not included.
    if (all || !numeric) {
        m_where.clear();
    } else {
        m_where = QStringLiteral(" Where L.ItemType= ") + key +
                  QStringLiteral(" or L.ItemType In( select ItemType from Pub_ItemType where ParentCode=") + key +
                  QStringLiteral(")");
    }
    aRefreshExecute();
    SetButton();
}

void TfrmHp::LoadEditForm(const QString& mode) {
    FEditForm = new TfrmItemEdit(this);
    connect(FEditForm, &TfrmComEdit::referenceDataChanged, this, [this] { SetTreeParam(); });
    TfrmComJbzl::LoadEditForm(mode);
}

void TfrmHp::aDelExecute() {
    // A referenced item is not deleted. The base delete runs only when CheckDataReferenced returns
    // false.
    if (FDataSet && FDataSet->isActive() && !FDataSet->isEmpty() &&
        CheckDataReferenced(QStringLiteral("HP"), FDataSet->value(QStringLiteral("ID"))))
        return;
    FGuardKind = QStringLiteral("HP");
    TfrmComJbzl::aDelExecute();
}
