#pragma once
// The operation log the server writes: who did what, on which workstation,
// when. Rows are only read here, and deleted up to and including a date.

#include "forms/TfrmComJbzl.h"

class QDateEdit;
class QFrame;
class QPushButton;

class TfrmLog : public TfrmComJbzl {
    Q_OBJECT
public:
    explicit TfrmLog(QWidget* parent = nullptr);

    QFrame* pnlDelete;  // " 资料删除"
    QDateEdit* dtpDelete;
    QPushButton *btnYes, *btnNo;

    void aDelExecute() override;
    void SetButton() override;
    void btnYesClick();
};
