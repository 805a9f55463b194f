#pragma once
// A register of one small table: its list query, its editor, a guard before
// deleting a row and the row handed back in select mode.

#include "TfrmComJbzl.h"

#include <functional>

class TSimpleRegister : public TfrmComJbzl {
    Q_OBJECT
public:
    explicit TSimpleRegister(QWidget* parent = nullptr);

    // Configuration of a concrete register.
    QString FListSql;    // empty: the data set's own query
    QString FInUseKind;  // RefuseDeleteInUse kind; empty: no guard
    QString FNameField = QStringLiteral("MC");
    std::function<TfrmComEdit*(QWidget* owner)> FEditorFactory;

    void OpenDataSet() override;
    void LoadEditForm(const QString& mode) override;
    void aDelExecute() override;
    void GetSearchModalValue() override;
};
