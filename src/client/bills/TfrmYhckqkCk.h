#pragma once
// A bank deposit, drawing or transfer between accounts ("银行存款/取款"),
// shown read-only from the row of a report or ledger: date, handler, the
// account the money left and the one it entered, voucher, amount, remark.

#include "forms/TFrmRecordCard.h"

class TfrmYhckqkCk : public TFrmRecordCard {
    Q_OBJECT
public:
    explicit TfrmYhckqkCk(QWidget* parent = nullptr);

    // Reads the movement of `id` into the labels; false when there is none.
    bool Load(qint64 id);

    QLabel *lblRQ, *lblJSR, *lblZCZH, *lblZRZH, *lblPH, *lblJE, *lblBZ;
};
