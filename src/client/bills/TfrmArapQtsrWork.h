#pragma once
// The 其它收入 bills' list ("其它收入单总表").

#include "TfrmComDczb.h"

class TfrmArapQtsrWork : public TfrmComDczb {
    Q_OBJECT
public:
    explicit TfrmArapQtsrWork(QWidget* parent = nullptr);
};
