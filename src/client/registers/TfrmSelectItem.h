#pragma once
// The goods picker ("选择货品"): goods in use by category, name, mnemonic
// code and kind, with the chosen item's stock per warehouse. A bill line gets
// the chosen goods code; "添加到单据" and "全添到单据" append lines while the
// picker stays open. In simple mode (the till) choosing only hands back the
// item.

#include "forms/TfrmComHelp.h"

class QMenu;
class QAction;
class TstDBTree;

namespace platform {
class DataSource;
}

class TfrmSelectItem : public TfrmComHelp {
    Q_OBJECT
public:
    // the record editor this lookup opens (registered by the registers' setup)
    static constexpr const char* kEditFormClass = "TfrmItemEdit";

    explicit TfrmSelectItem(QWidget* parent = nullptr);

    TstDBTree* stDBTree1;
    platform::ClientDataSet* ItemType;  // the category tree's own rows
    QLineEdit* EditPM;                  // "品  名", name contains
    QLineEdit* EditS1;                  // "助记码", mnemonic code contains
    QLineEdit* EditBH;                  // code contains
    QCheckBox* IsMaterial;
    QCheckBox* IsProduct;
    platform::DataGrid* DBGridKc;  // "库存列表："
    platform::ClientDataSet* cdsKc;
    QPushButton* btnAddToBill;     // "添加到单据"
    QPushButton* btnAddAllToBill;  // "全添到单据"
    QMenu* PopupMenu1;
    QAction* pmnAddToBill;

    bool FSimpleMode = false;
    bool FSimpleSelected = false;
    QString FSimpleID, FSimpleBH, FSimpleRecord;
    QString FServerDate;

    void FormShow() override;
    void OpenData() override;
    void SetParam() override;
    QString GetFilter() override;
    void btnOkClick() override;
    void dsAfterScroll(platform::ClientDataSet& dataSet) override;
    void LoadEditForm(const QString& mode) override;

    void TreeNodeChosen();
    void CbItemClick();
    void AddToBill();
    void AddAllToBill();
    // The stock panel for the current goods row.
    void ShowStock();

private:
    QString kindConditions() const;
    bool canAddToBill() const;
    void addCurrentToBill();  // throws what the bill's line refuses
    bool m_walking = false;
    QString m_nodeFilter;
    platform::DataSource* m_treeSource;
    platform::DataSource* m_kcSource;
};
