#pragma once
// Changing the till's current line ("修改"): quantity, price and discount
// bound to the line. OK stores the line; Cancel takes back what was typed.

#include "widgets/FrmRoot.h"

class QPushButton;

namespace platform {
class DataSource;
class DBEdit;
}  // namespace platform

class TFrmModify : public platform::TFrmRoot {
    Q_OBJECT
public:
    // `lines` is the data source of the till's lines.
    explicit TFrmModify(platform::DataSource* lines, QWidget* parent = nullptr);

    platform::DBEdit *EditBH, *EditPM;  // read-only
    platform::DBEdit *EditSL, *EditDJ, *EditNSL;
    platform::DBEdit* EditJE;  // read-only
    QPushButton* btnOk;
    QPushButton* btnCancel;

    void accept() override;
    void reject() override;

private:
    platform::DataSource* m_lines;
};
