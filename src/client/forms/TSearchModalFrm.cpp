/*
 * Builds a modal picker in which a TstDBTree shows the rows of a data set through a data source:
 * cdsSearch and dsSearch by default, or another data set that a derived picker passes to bindTree.
 * FormShow opens the tree's data set only if it is closed, and records that in m_openedHere; it
 * then expands the tree and selects the first top-level node, or the node that keyboardSearch
 * finds for FSearchText. The OK button or a double-click copies the current node's key and caption
 * into FNodeKey and FNodeText and accepts the dialog. FormClose and the destructor close the data
 * set only when this picker opened it.
 */
#include "TSearchModalFrm.h"

#include "TstDBTree.h"

#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "services/DialogService.h"
#include "services/ErrorBarrier.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using platform::ClientDataSet;

TSearchModalFrm::TSearchModalFrm(QWidget* parent) : TFrmBase(parent) {
    setObjectName(QStringLiteral("SearchModalFrm"));
    setWindowTitle(QStringLiteral("查找模板"));
    cdsSearch = new ClientDataSet(this);
    cdsSearch->setObjectName(QStringLiteral("cdsSearch"));
    // This is the default provider; derived pickers replace it through setProviderName before the
    // tree is bound.
    cdsSearch->setProviderName(QStringLiteral("pItemType"));
    // Without the data module (Data null), the data set is left with no connection.
    if (Data) cdsSearch->setConnection(Data->cn.get());
    dsSearch = new platform::DataSource(cdsSearch, this);
    dsSearch->setObjectName(QStringLiteral("dsSearch"));
    // m_source starts at dsSearch, so treeDataSet() and closeTreeData() work even if bindTree is
    // never called.
    m_source = dsSearch;

    stDBTree1 = new TstDBTree(this);
    stDBTree1->setObjectName(QStringLiteral("stDBTree1"));
    stDBTree1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    stDBTree1->zncOptions = stRootNode;
    stDBTree1->zncDataInfo = {QStringLiteral("ItemType"), QStringLiteral("ParentCode"), QStringLiteral("TypeName"),
                              QStringLiteral("TypeName")};
    // The image index is 0 for an expanded parent, 1 for a collapsed parent and 2 for a leaf.
    stDBTree1->OnGetImageIndex = [](QTreeWidgetItem* node, bool) {
        return node->childCount() > 0 ? (node->isExpanded() ? 0 : 1) : 2;
    };
    stDBTree1->setDataSource(dsSearch);

    btnOk = new QPushButton(QStringLiteral("选中退出"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(stDBTree1, 1);
    layout->addLayout(buttons);
    resize(320, 420);

    connect(btnOk, &QPushButton::clicked, this, &TSearchModalFrm::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(stDBTree1, &QTreeWidget::itemDoubleClicked, this, [this] { btnOkClick(); });
}

// Closing here as well covers a picker that is destroyed without FormClose; the reset flag
// prevents a second close.
TSearchModalFrm::~TSearchModalFrm() { closeTreeData(); }

ClientDataSet* TSearchModalFrm::treeDataSet() const { return m_source->dataSet(); }

void TSearchModalFrm::bindTree(ClientDataSet* dataSet) {
    if (dataSet == cdsSearch) {
        m_source = dsSearch;
    } else {
        // Any data set other than cdsSearch gets a new data source owned by the form, and each
        // such call creates another one.
        m_source = new platform::DataSource(dataSet, this);
    }
    stDBTree1->setDataSource(m_source);
}

void TSearchModalFrm::FormShow() {
    ClientDataSet* ds = treeDataSet();
    platform::guardedCall([&] {
        if (ds && !ds->isActive()) {
            ds->open();
            // The flag is set only after open returns, so a failed open, which guardedCall
            // catches, is never closed later.
            m_openedHere = true;
        }
    });
    stDBTree1->expandAll();
    stDBTree1->setFocus();
    // The first node is selected before the search, so pressing OK without a match still returns a
    // node.
    if (stDBTree1->topLevelItemCount() > 0) stDBTree1->setCurrentItem(stDBTree1->topLevelItem(0));
    if (!FSearchText.isEmpty()) stDBTree1->keyboardSearch(FSearchText);
}

void TSearchModalFrm::btnOkClick() {
    // With no current item, FNodeKey and FNodeText keep their earlier values (empty on a new
    // picker), and the dialog is still accepted.
    if (QTreeWidgetItem* node = stDBTree1->currentItem()) {
        FNodeKey = TstDBTree::NodeKey(node);
        FNodeText = node->text(0);
    }
    accept();
}

// A shared data set that was open before the picker came (the department
// register shows the same rows) stays open for its owner.
void TSearchModalFrm::closeTreeData() {
    if (m_openedHere && m_source && m_source->dataSet()) m_source->dataSet()->close();
    // Clearing the flag makes a later call (for example FormClose followed by the destructor)
    // close nothing.
    m_openedHere = false;
}

void TSearchModalFrm::FormClose() { closeTreeData(); }
