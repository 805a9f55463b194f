#pragma once
// A register of trading partners or members: the list in use (a hidden
// "查看方式：" group that stays on its first item), deletion guarded by the
// reference check of its kind, and select mode handing back ID and name.

#include "forms/TfrmComLbzl.h"

#include <functional>

class ViewFilter;

class TPartnerRegister : public TfrmComLbzl {
    Q_OBJECT
public:
    explicit TPartnerRegister(QWidget* parent = nullptr);

    ViewFilter* RadioGroup1;

    // Configuration of a concrete register.
    QString FListSql;             // "%1" takes the view condition ("where not ZT" ...)
    QStringList FViewConditions;  // in use, not in use, all
    QString FRefKind;             // CheckDataReferenced kind; empty: no check
    QString FNameField = QStringLiteral("MC");
    std::function<TfrmComEdit*(QWidget* owner)> FEditorFactory;

    void FormCreate() override;
    void OpenDataSet() override;
    void LoadEditForm(const QString& mode) override;
    void aDelExecute() override;
    void GetSearchModalValue() override;
};
