#pragma once
// The tree picker of goods categories, departments or option groups.

#include "TSearchModalFrm.h"

class TSearchItemTypeFrm : public TSearchModalFrm {
    Q_OBJECT
public:
    explicit TSearchItemTypeFrm(QWidget* parent = nullptr);

    QString FTreeKind;
    // "itemtype", "depart" or "pub_project" (any letter case).
    void SetTreeKind(const QString& kind);
};
