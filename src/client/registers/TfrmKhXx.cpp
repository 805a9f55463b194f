/*
 * Shows a customer's full name, address, phone, tax number, bank and account as mouse-selectable
 * labels on a modal record card. showCustomerOf takes the KHID of a bill header, refuses a closed
 * header or a null or zero id with a message, and runs the card modally with that id. The first
 * time the card becomes visible, FormShow queries the KH row with that ID and copies its six
 * columns into the labels.
 */
#include "TfrmKhXx.h"

#include "data/TempDataSet.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"
#include "services/DialogService.h"
#include "services/ErrorBarrier.h"

#include <QLabel>

TfrmKhXx::TfrmKhXx(QWidget* parent) : TFrmRecordCard(parent, QStringLiteral("frmKhXx"), QStringLiteral("客户资料")) {
    lblQC = addLabel("lblQC", "客户全称：");
    lblDZ = addLabel("lblDZ", "地    址：");
    lblDH = addLabel("lblDH", "电    话：");
    lblNSH = addLabel("lblNSH", "纳 税 号：");
    lblKHYH = addLabel("lblKHYH", "开户银行：");
    lblYHZH = addLabel("lblYHZH", "银行帐号：");
    for (QLabel* l : {lblQC, lblDZ, lblDH, lblNSH, lblKHYH, lblYHZH})
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

// FormShow runs once, after the base has shown the window, so the FCustomerID set before exec is
// already in place; hiding and showing again does not query a second time.
void TfrmKhXx::setVisible(bool visible) {
    const bool first = visible && !m_shown;
    TFrmRecordCard::setVisible(visible);
    if (first) {
        m_shown = true;
        FormShow();
    }
}

void TfrmKhXx::showCustomerOf(QWidget* parent, const platform::ClientDataSet& header) {
    const platform::Field* customer = header.isActive() ? header.findField(QStringLiteral("KHID")) : nullptr;
    if (!customer || customer->isNull() || customer->asLargeInt() == 0) {
        platform::DialogService::inform(QStringLiteral("请先选择客户！"), QStringLiteral("客户资料"));
        return;
    }
    TfrmKhXx info(parent);
    info.FCustomerID = customer->asLargeInt();
    info.exec();
}

void TfrmKhXx::FormShow() {
    TempDataSet ds;
    platform::guardedCall([&] {
        ds->setCommandText(QStringLiteral("select * from KH where ID = ") + QString::number(FCustomerID));
        ds->open();
        // An ID with no KH row leaves every label as it was built.
        if (!ds->isEmpty()) {
            const std::pair<QLabel*, const char*> shown[] = {{lblQC, "QC"},   {lblDZ, "DZ"},     {lblDH, "DH"},
                                                             {lblNSH, "NSH"}, {lblKHYH, "KHYH"}, {lblYHZH, "YHZH"}};
            for (const auto& [l, field] : shown) l->setText(ds->value(QLatin1String(field)).toString());
        }
    });
}
