/*
 * A goods picker built on the common lookup dialog: a category tree beside the goods grid, a
 * per-warehouse stock grid below it, and buttons that write goods codes into a bill's lines.
 * Choosing a tree node, the "all" box or a kind box rebuilds strFilter and reopens the goods list
 * through OpenData. Each scroll of the goods list reloads the stock grid, except while
 * AddAllToBill walks the rows. In simple mode, OK stores the current row for the caller and closes
 * the dialog. FormShow gives the grid its own copy of the goods set, loads the server date that
 * the stock query needs, and fills the tree before the base opens the list.
 */
#include "TfrmSelectItem.h"

#include "forms/GridColumns.h"
#include "forms/TfrmComEdit.h"
#include "forms/TstDBTree.h"

#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSetErrors.h"
#include "dataset/DataSource.h"
#include "dataset/Field.h"
#include "net/ServerConnection.h"
#include "rights/TGlobal.h"
#include "rights/TSystemFunctionRight.h"
#include "services/DialogService.h"
#include "services/ErrorBarrier.h"
#include "widgets/DataGrid.h"
#include "widgets/WaitCursor.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

using platform::ClientDataSet;
using platform::DialogService;
using platform::WaitCursor;

namespace {

// True while the set holds unposted changes, whether editing or inserting.
bool isEditing(const ClientDataSet& ds) {
    return ds.state() == platform::DataSetState::Edit || ds.state() == platform::DataSetState::Insert;
}

}  // namespace

TfrmSelectItem::TfrmSelectItem(QWidget* parent) : TfrmComHelp(parent) {
    setObjectName(QStringLiteral("frmSelectItem"));
    setWindowTitle(QStringLiteral("选择货品"));

    // The hidden code box takes an exact code from the caller; the visible
    // boxes search by parts.
    setHint(Edit1, QStringLiteral("BH"));
    Label1->hide();
    Edit1->hide();
    Label2->setText(QStringLiteral("品  名"));
    setHint(Edit2, QStringLiteral("%H.PM"));
    // EditPM is the base's second box under another name; FormShow gives it the focus.
    EditPM = Edit2;
    EditS1 = addFilterBox("EditS1", QStringLiteral("助记码"), QStringLiteral("%H.S1"));
    EditBH = addFilterBox("EditBH", QStringLiteral("编  号"), QStringLiteral("%H.BH"));
    btnFind->setText(QStringLiteral("查找货品"));
    btnCancel->setText(QStringLiteral("退出"));
    btnDel->setEnabled(false);

    IsMaterial = new QCheckBox(QStringLiteral("物料"), this);
    IsMaterial->setObjectName(QStringLiteral("IsMaterial"));
    IsProduct = new QCheckBox(QStringLiteral("成品"), this);
    IsProduct->setObjectName(QStringLiteral("IsProduct"));
    CbItem->show();
    // The kind boxes go just left of the find button: inserting at its index pushes it right, and
    // the second insert at at+1 lands after IsMaterial.
    auto* filters = static_cast<QHBoxLayout*>(FilterPanel->layout());
    const int at = filters->indexOf(btnFind);
    filters->insertWidget(at, IsMaterial);
    filters->insertWidget(at + 1, IsProduct);

    ItemType = new ClientDataSet(this);
    ItemType->setObjectName(QStringLiteral("ItemType"));
    ItemType->setProviderName(QStringLiteral("pItemType"));
    ItemType->setPacketRecords(-1);
    // Without Data the sets have no connection, and ShowStock then returns early because cdsKc has
    // none.
    if (Data) ItemType->setConnection(Data->cn.get());
    m_treeSource = new platform::DataSource(ItemType, this);
    stDBTree1 = new TstDBTree(this);
    stDBTree1->setObjectName(QStringLiteral("stDBTree1"));
    stDBTree1->zncDataInfo = {QStringLiteral("ItemType"), QStringLiteral("ParentCode"), QStringLiteral("TypeName"),
                              QStringLiteral("TypeName")};
    stDBTree1->zncOptions = stRootNode | stMutexExpand;
    stDBTree1->setEditTriggers(QAbstractItemView::NoEditTriggers);

    cdsKc = new ClientDataSet(this);
    cdsKc->setObjectName(QStringLiteral("cdsKc"));
    cdsKc->setProviderName(QStringLiteral("pTmp"));
    cdsKc->setPacketRecords(-1);
    if (Data) cdsKc->setConnection(Data->cn.get());
    m_kcSource = new platform::DataSource(cdsKc, this);
    DBGridKc = new platform::DataGrid(this);
    DBGridKc->setObjectName(QStringLiteral("DBGridKc"));
    DBGridKc->setReadOnly(true);
    DBGridKc->setRowSelect(true);
    DBGridKc->setFocusPolicy(Qt::NoFocus);
    DBGridKc->setColumns(gridColumns({{"mc", "仓库名称"}, {"qty", "数量"}}));
    DBGridKc->setDataSource(m_kcSource);

    DBGrid1->setColumns(gridColumns({{"BH", "编号"},
                                     {"S1", "助记码"},
                                     {"PM", "品名"},
                                     {"GG", "规格"},
                                     {"DW", "单位"},
                                     {"aHPLBMC", "货品类别"},
                                     {"SX", "最低库存"},
                                     {"XX", "最高库存"}}));

    btnAddToBill = new QPushButton(QStringLiteral("添加到单据"), this);
    btnAddToBill->setObjectName(QStringLiteral("btnAddToBill"));
    btnAddToBill->setAutoDefault(false);
    btnAddAllToBill = new QPushButton(QStringLiteral("全添到单据"), this);
    btnAddAllToBill->setObjectName(QStringLiteral("btnAddAllToBill"));
    btnAddAllToBill->setAutoDefault(false);
    pmnAddToBill = new QAction(QStringLiteral("添加到单据"), this);
    pmnAddToBill->setObjectName(QStringLiteral("pmnAddToBill"));
    // Ctrl+Insert works anywhere in the window because the action is also added to the dialog
    // itself, not only to the grid's menu.
    pmnAddToBill->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    pmnAddToBill->setShortcutContext(Qt::WindowShortcut);
    addAction(pmnAddToBill);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(pmnAddToBill);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(at)); });

    // Layout: tree | goods grid over the stock panel; the framework's rows of
    // filters and buttons stay above and below.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // DBGrid1 is moved into the splitter's right side, where it gets stretch 3 against the stock
    // grid's 1. The splitter is inserted at index 1, below the base layout's first row.
    layout->removeWidget(DBGrid1);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("Splitter1"));
    split->addWidget(stDBTree1);
    auto* right = new QWidget(split);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(DBGrid1, 3);
    auto* kcLabel = new QLabel(QStringLiteral("库存列表："), right);
    rightLayout->addWidget(kcLabel);
    rightLayout->addWidget(DBGridKc, 1);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    split->setSizes({180, 620});
    layout->insertWidget(1, split, 1);
    // The last item of the dialog layout is taken as the button row. If it is not a box layout,
    // the two add buttons are put into no row.
    if (auto* buttons = qobject_cast<QHBoxLayout*>(layout->itemAt(layout->count() - 1)->layout())) {
        const int okAt = buttons->indexOf(btnOk);
        buttons->insertWidget(okAt, btnAddToBill);
        buttons->insertWidget(okAt + 1, btnAddAllToBill);
    }
    resize(900, 560);

    connect(btnAddToBill, &QPushButton::clicked, this, [this] { AddToBill(); });
    connect(btnAddAllToBill, &QPushButton::clicked, this, [this] { AddAllToBill(); });
    connect(pmnAddToBill, &QAction::triggered, this, [this] { AddToBill(); });
    connect(CbItem, &QCheckBox::clicked, this, [this] { CbItemClick(); });
    // Clicking either kind box clears "all" and reruns the base's search with the boxes as they
    // now stand.
    for (QCheckBox* kind : {IsMaterial, IsProduct})
        connect(kind, &QCheckBox::clicked, this, [this] {
            CbItem->setChecked(false);
            btnFindClick();
        });
    connect(stDBTree1, &QTreeWidget::itemClicked, this, [this] { TreeNodeChosen(); });
    connect(stDBTree1, &QTreeWidget::itemActivated, this, [this] { TreeNodeChosen(); });
}

void TfrmSelectItem::FormShow() {
    // the goods on a set of the picker's own: the goods register open
    // meanwhile keeps its rows, query and position
    if (Data && !DBGrid1->dataSource()) DBGrid1->setDataSource(Data->privateCopy(*Data->Hp, this));
    platform::guardedCall([&] {
        if (Data) FServerDate = Data->cn->getServerDate();
        const TSystemFunctionRight* right = FunctionRight();
        // Editing goods from the picker needs the mnuHp menu right, matched without regard to
        // case. With no right object both buttons are off, and delete is off in every case.
        const bool mayEdit = right && right->AllowedMenus.contains(QStringLiteral("mnuHp"), Qt::CaseInsensitive);
        btnNew->setEnabled(mayEdit);
        btnModify->setEnabled(mayEdit);
        btnDel->setEnabled(false);
        ItemType->close();
        ItemType->setCommandText(QString());
        ItemType->open();
        stDBTree1->setDataSource(m_treeSource);
        stDBTree1->expandAll();
        // setCurrentItem fires no itemClicked, so selecting the root here does not refilter.
        if (stDBTree1->rootNode()) stDBTree1->setCurrentItem(stDBTree1->rootNode());
    });
    // The base opens the list with the kinds the caller preset.
    SetFilter();
    if (ClientDataSet* goods = DBGrid1->dataSet()) goods->close();
    TfrmComHelp::FormShow();
    Edit1->clear();
    ShowStock();
    EditPM->setFocus();
}

// Each checked kind adds its own condition, so with both checked only goods that are material and
// product at once are listed; with none checked nothing is added.
QString TfrmSelectItem::kindConditions() const {
    QString s;
    if (IsMaterial->isChecked()) s += QStringLiteral(" and H.IsMaterial =true ");
    if (IsProduct->isChecked()) s += QStringLiteral(" and H.IsProduct =true ");
    return s;
}

// Returns only the tree node's condition, which is empty for the root.
QString TfrmSelectItem::GetFilter() { return m_nodeFilter; }

// Appends the kind conditions to whatever strFilter already holds.
void TfrmSelectItem::SetParam() { strFilter += kindConditions(); }

void TfrmSelectItem::OpenData() {
    ClientDataSet* ds = DBGrid1->dataSet();
    if (!ds) return;
    WaitCursor wait;
    ds->close();
    // strFilter is spliced in after "where 1=1", so each part must begin with " and ". Only goods
    // with ZT true are listed, ordered by code.
    ds->setCommandText(
        QStringLiteral("select H.*, 0  as Tmp, 10.12 as aZKCL, iif(H.ZT,'是','否') as aZT, '折扣' as aHPSX,  "
                       "L.TypeName as aHPLBMC  from HP H Left outer join Pub_ItemType L on "
                       "H.HPLBID=L.ItemType where 1=1 ") +
        strFilter + QStringLiteral(" and H.ZT = true ") + QStringLiteral(" order by H.BH "));
    ds->open();
}

void TfrmSelectItem::TreeNodeChosen() {
    QTreeWidgetItem* node = stDBTree1->currentItem();
    if (!node) return;
    const QString key = TstDBTree::NodeKey(node);
    if (key.isEmpty()) {
        m_nodeFilter.clear();
    } else {
        // Category keys are numbers; anything else would be spliced into SQL.
        bool numeric = false;
        key.toLongLong(&numeric);
        // A key that is not a number returns without touching either the filter or the list.
        if (!numeric) return;
        // Key 12 gives " and  (L.ItemType= 12 or L.ItemType In( select ItemType from Pub_ItemType
        // where ParentCode=12))", which matches the category and its direct children only, not
        // deeper levels.
        m_nodeFilter = QStringLiteral(" and  (L.ItemType= ") + key +
                       QStringLiteral(" or L.ItemType In( select ItemType from Pub_ItemType where ParentCode=") + key +
                       QStringLiteral("))");
    }
    // Choosing a node unchecks "all", while the kind boxes keep their state and their conditions
    // are added again.
    CbItem->setChecked(false);
    strFilter = m_nodeFilter + kindConditions();
    platform::guardedCall([&] { OpenData(); });
    updateOk();
}

void TfrmSelectItem::CbItemClick() {
    if (!CbItem->isChecked()) return;
    // Checking "all" empties every text filter box, both kind boxes and the node condition, then
    // lists every active goods item; unchecking it does nothing.
    for (QWidget* box : filterBoxes())
        if (auto* e = qobject_cast<QLineEdit*>(box)) e->clear();
    IsMaterial->setChecked(false);
    IsProduct->setChecked(false);
    m_nodeFilter.clear();
    strFilter.clear();
    if (stDBTree1->rootNode()) stDBTree1->setCurrentItem(stDBTree1->rootNode());
    platform::guardedCall([&] { OpenData(); });
    updateOk();
}

void TfrmSelectItem::dsAfterScroll(ClientDataSet& dataSet) {
    TfrmComHelp::dsAfterScroll(dataSet);
    // While AddAllToBill steps through the rows the stock query is skipped, and it runs once when
    // the walk ends.
    if (!m_walking) ShowStock();
}

void TfrmSelectItem::ShowStock() {
    ClientDataSet* ds = FLookupDataSet;
    cdsKc->close();
    // The stock grid stays closed when there is no current goods row, when FServerDate has not
    // been loaded yet, or when cdsKc has no connection.
    if (!ds || !ds->isActive() || ds->isEmpty() || FServerDate.isEmpty() || !cdsKc->connection()) return;
    const qint64 id = ds->value(QStringLiteral("ID")).toLongLong();
    const TSystemFunctionRight* right = FunctionRight();
    // The user's warehouse subquery limits which warehouses are counted, and it must expose alias
    // C with an ID column. With no right object, all of CK is used.
    const QString scope = right ? right->WarehouseSubquery : QStringLiteral(" CK C ");
    // Quantity is the sum of flag*sl for each warehouse, over rows dated up to the server date,
    // which is written between # marks.
    cdsKc->setCommandText(QStringLiteral(" select mc,sum(flag*sl) as qty From Inv_ItemList a, ") + scope +
                          QStringLiteral(" where 1=1 ") + QStringLiteral(" and  a.CKID=C.ID  ") +
                          QStringLiteral(" and hpid =") + QString::number(id) + QStringLiteral(" and RQ <= #") +
                          FServerDate + QStringLiteral("# ") + QStringLiteral(" group by mc "));
    platform::guardedCall([&] { cdsKc->open(); });
}

void TfrmSelectItem::btnOkClick() {
    ClientDataSet* ds = FLookupDataSet;
    if (!FSimpleMode) {
        TfrmComHelp::btnOkClick();
        Edit1->clear();
        return;
    }
    // A disabled OK, or no current row, leaves the dialog open and FSimpleSelected unset.
    if (!btnOk->isEnabled() || !ds || !ds->isActive() || ds->isEmpty()) return;
    FSimpleSelected = true;
    FSimpleID = ds->value(QStringLiteral("ID")).toString();
    FSimpleBH = ds->value(QStringLiteral("BH")).toString();
    // FSimpleRecord ends with a separator, e.g. "5|A001|Bolt|M6|pcs|1.2|1.5|1.8|" for the eight
    // fields in this order.
    FSimpleRecord.clear();
    for (const char* name : {"ID", "BH", "PM", "GG", "DW", "JJ", "JJJ", "JQJ"})
        FSimpleRecord += ds->fieldByName(QLatin1String(name))->asString() + QLatin1Char('|');
    accept();
}

void TfrmSelectItem::addCurrentToBill() {
    ClientDataSet* ds = FLookupDataSet;
    ClientDataSet* target = FTargetDataSet;
    // A line being inserted takes the goods; otherwise a new line is appended.
    if (target->state() != platform::DataSetState::Insert) target->append();
    if (!isEditing(*target)) target->edit();
    const QString code = ds->value(QStringLiteral("BH")).toString();
    platform::Field* aBH = target->fieldByName(QStringLiteral("aBH"));
    // The code goes into the bill line's aBH field and the line is posted. If the line already
    // shows that code, nothing is written or posted.
    if (aBH->asString() != code) {
        aBH->setValue(code);
        target->post();
    }
}

// Adding needs an enabled OK, a target bill set by the caller and a current goods row; without
// FTargetDataSet both add buttons do nothing.
bool TfrmSelectItem::canAddToBill() const {
    const ClientDataSet* ds = FLookupDataSet;
    return btnOk->isEnabled() && FTargetDataSet && ds && ds->isActive() && !ds->isEmpty();
}

void TfrmSelectItem::AddToBill() {
    if (!canAddToBill()) return;
    platform::guardedCall([&] { addCurrentToBill(); });
}

void TfrmSelectItem::AddAllToBill() {
    if (!canAddToBill()) return;
    ClientDataSet* ds = FLookupDataSet;
    WaitCursor wait;
    // The position is remembered and controls are frozen so the grid does not repaint for each
    // row. Both are restored whether or not a line was refused.
    const auto mark = ds->bookmark();
    ds->disableControls();
    m_walking = true;
    // The first refused line ends the walk.
    platform::guardedCall([&] {
        // One bill line is added per listed goods item; if the bill was mid-insert, the first
        // goods item fills that line.
        for (ds->first(); !ds->eof(); ds->next()) addCurrentToBill();
    });
    m_walking = false;
    // The old position is returned to only if the walk left its bookmark valid.
    if (ds->bookmarkValid(mark)) ds->gotoBookmark(mark);
    ds->enableControls();
    ShowStock();
}

void TfrmSelectItem::LoadEditForm(const QString& mode) {
    // The edit form is created by class name. When it reports changed reference data, the category
    // set is reopened and the tree expanded, so the change shows without reopening the picker.
    FEditForm = createEditForm(QLatin1String(kEditFormClass), this);
    if (FEditForm)
        connect(FEditForm, &TfrmComEdit::referenceDataChanged, this, platform::guarded([this] {
                    ItemType->close();
                    ItemType->open();
                    stDBTree1->expandAll();
                }));
    TfrmComHelp::LoadEditForm(mode);
}
