#pragma once
// A customer's full name, address and bank details, read-only, as a sales
// bill shows them.

#include "forms/TFrmRecordCard.h"

namespace platform {
class ClientDataSet;
}

class TfrmKhXx : public TFrmRecordCard {
    Q_OBJECT
public:
    explicit TfrmKhXx(QWidget* parent = nullptr);

    qint64 FCustomerID = 0;
    QLabel *lblQC, *lblDZ, *lblDH, *lblNSH, *lblKHYH, *lblYHZH;

    void FormShow();
    // Shows, modally, the customer (KHID) of a bill's header; a header
    // without one says so.
    static void showCustomerOf(QWidget* parent, const platform::ClientDataSet& header);
    void setVisible(bool visible) override;

private:
    bool m_shown = false;
};
