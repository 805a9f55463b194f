#pragma once
// The stock bills list in its two kinds: stock adjustments ("KCTZ",
// "库存调整单总表") and stock takes ("KCPD", "盘点单总表").

#include "TfrmComDczb.h"

class TFrmPdWork : public TfrmComDczb {
    Q_OBJECT
public:
    explicit TFrmPdWork(QWidget* parent = nullptr);
};
