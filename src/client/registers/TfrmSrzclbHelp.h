#pragma once
// Income and expense category lookup ("选择收支类别"); the caption's suffix
// " - 收入类" or " - 支出类" limits it to one kind.

#include "TfrmComHelp.h"

class TfrmSrzclbHelp : public TfrmComHelp {
    Q_OBJECT
public:
    explicit TfrmSrzclbHelp(QWidget* parent = nullptr);

    QLineEdit* Edit3;

    QString GetFilter() override;
    void SetParam() override;
    void OpenData() override;
    void FormShow() override;
    void LoadEditForm(const QString& mode) override;
};
