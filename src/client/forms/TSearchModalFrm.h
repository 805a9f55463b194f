#pragma once
// The tree picker: one of the hierarchical tables as a tree; hands back the
// key and caption of the chosen node.

#include "TFrmBase.h"

class QPushButton;
class TstDBTree;

namespace platform {
class ClientDataSet;
class DataSource;
}  // namespace platform

class TSearchModalFrm : public TFrmBase {
    Q_OBJECT
public:
    explicit TSearchModalFrm(QWidget* parent = nullptr);
    ~TSearchModalFrm() override;

    TstDBTree* stDBTree1;
    platform::ClientDataSet* cdsSearch;
    platform::DataSource* dsSearch;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    QString FNodeKey;
    QString FNodeText;
    // Text the user had typed before the picker came: the tree starts at the
    // first node it begins.
    QString FSearchText;

    void btnOkClick();
    void FormShow() override;
    void FormClose() override;

protected:
    // The data set the tree shows (cdsSearch unless a kind names another).
    platform::ClientDataSet* treeDataSet() const;
    void bindTree(platform::ClientDataSet* dataSet);

private:
    void closeTreeData();
    platform::DataSource* m_source;
    bool m_openedHere = false;
};
