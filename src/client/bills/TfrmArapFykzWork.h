#pragma once
// The 费用开支 bills' list ("费用开支单总表").

#include "TfrmComDczb.h"

class TfrmArapFykzWork : public TfrmComDczb {
    Q_OBJECT
public:
    explicit TfrmArapFykzWork(QWidget* parent = nullptr);
};
