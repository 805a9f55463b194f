#pragma once
// The reference window for any source ("引用公共模板").

#include "TReferBaseFrm.h"

class TRef_PublicFrm : public TReferBaseFrm {
    Q_OBJECT
public:
    explicit TRef_PublicFrm(QWidget* parent = nullptr);
};
