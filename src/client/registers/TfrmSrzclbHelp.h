#pragma once
// Income and expense category lookup ("选择收支类别"); SetKind limits it to
// the income or the expense categories (and names the kind in the caption).

#include "forms/TfrmComHelp.h"

class TfrmSrzclbHelp : public TfrmComHelp {
    Q_OBJECT
public:
    // the record editor this lookup opens (registered by the registers' setup)
    static constexpr const char* kEditFormClass = "TfrmSrzclbEdit";

    explicit TfrmSrzclbHelp(QWidget* parent = nullptr);

    QLineEdit* Edit3;

    enum class Kind { All, Income, Expense };
    Kind FKind = Kind::All;
    void SetKind(Kind kind);

    QString GetFilter() override;
    void SetParam() override;
    void OpenData() override;
    void FormShow() override;
    void LoadEditForm(const QString& mode) override;
};
