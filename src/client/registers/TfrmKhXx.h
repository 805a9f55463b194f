#pragma once
// A customer's full name, address and bank details, read-only, as a sales
// bill shows them.

#include <QDialog>

class QLabel;
namespace platform {
class ClientDataSet;
}
class QPushButton;

class TfrmKhXx : public QDialog {
    Q_OBJECT
public:
    explicit TfrmKhXx(QWidget* parent = nullptr);

    qint64 FCustomerID = 0;
    QLabel *lblQC, *lblDZ, *lblDH, *lblNSH, *lblKHYH, *lblYHZH;
    QPushButton* btnClose;

    void FormShow();
    // Shows, modally, the customer (KHID) of a bill's header; a header
    // without one says so.
    static void showCustomerOf(QWidget* parent, const platform::ClientDataSet& header);
    void setVisible(bool visible) override;

private:
    bool m_shown = false;
};
