#include "TfrmKhXx.h"

#include "data/TempDataSet.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"
#include "services/DialogService.h"
#include "services/ErrorBarrier.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmKhXx::TfrmKhXx(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmKhXx"));
    setWindowTitle(QStringLiteral("客户资料"));
    auto* form = new QFormLayout;
    auto label = [&](const char* name, const char* caption) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(QString::fromUtf8(caption), l);
        return l;
    };
    lblQC = label("lblQC", "客户全称：");
    lblDZ = label("lblDZ", "地    址：");
    lblDH = label("lblDH", "电    话：");
    lblNSH = label("lblNSH", "纳 税 号：");
    lblKHYH = label("lblKHYH", "开户银行：");
    lblYHZH = label("lblYHZH", "银行帐号：");
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmKhXx::setVisible(bool visible) {
    const bool first = visible && !m_shown;
    QDialog::setVisible(visible);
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
        if (!ds->isEmpty()) {
            const std::pair<QLabel*, const char*> shown[] = {{lblQC, "QC"},   {lblDZ, "DZ"},     {lblDH, "DH"},
                                                             {lblNSH, "NSH"}, {lblKHYH, "KHYH"}, {lblYHZH, "YHZH"}};
            for (const auto& [l, field] : shown) l->setText(ds->value(QLatin1String(field)).toString());
        }
    });
}
