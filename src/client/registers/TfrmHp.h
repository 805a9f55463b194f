#pragma once
// The goods register ("货品资料"): every goods item, in use or not, with its
// total stock; the goods-category tree on the left narrows the list to a
// category and its direct sub-categories.

#include "forms/TfrmComJbzl.h"

class TfrmHp : public TfrmComJbzl {
    Q_OBJECT
public:
    explicit TfrmHp(QWidget* parent = nullptr);

    // The list query; `where` is empty or a " Where ..." clause.
    static QString ListSql(const QString& where);

    void FormCreate() override;
    void SetTreeParam() override;
    void OpenDataSet() override;
    void TreeNodeChosen(bool all) override;
    void LoadEditForm(const QString& mode) override;
    void aDelExecute() override;

    // F5: the category tree and the list read again, on the same category.
    void RereadCategoriesAndList();

private:
    QString m_where;
};
