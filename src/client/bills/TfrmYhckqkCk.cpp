#include "TfrmYhckqkCk.h"

#include "data/TempDataSet.h"
#include "dataset/ClientDataSet.h"
#include "dataset/NumberFormat.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TfrmYhckqkCk::TfrmYhckqkCk(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmYhckqkCk"));
    setWindowTitle(QStringLiteral("银行存款/取款"));
    auto* form = new QFormLayout;
    auto label = [&](const char* name, const char* caption) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setMinimumWidth(220);
        form->addRow(QString::fromUtf8(caption), l);
        return l;
    };
    lblRQ = label("lblRQ", "日    期：");
    lblJSR = label("lblJSR", "经 办 人：");
    lblZCZH = label("lblZCZH", "转出帐户：");
    lblZRZH = label("lblZRZH", "转入帐户：");
    lblPH = label("lblPH", "票    号：");
    lblJE = label("lblJE", "金    额：");
    lblBZ = label("lblBZ", "备    注：");
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);  // a fixed-size dialog
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmYhckqkCk::Load(qint64 id) {
    TempDataSet ds;
    ds->setCommandText(QStringLiteral("select Z.*, ZC.MC as aZCZHMC, ZR.MC as aZRZHMC from YHCKQK Z, ZH ZC, ZH ZR, Z "
                                      "left join ZC on Z.ZCZHID = ZC.ID, Z left join ZR on Z.ZRZHID = ZR.ID where "
                                      "Z.ID = ") +
                       QString::number(id));
    ds->open();
    const bool found = !ds->isEmpty();
    if (found) {
        lblRQ->setText(ds->value(QStringLiteral("RQ")).toDate().toString(QStringLiteral("yyyy-MM-dd")));
        lblJSR->setText(ds->value(QStringLiteral("JSR")).toString());
        lblZCZH->setText(ds->value(QStringLiteral("aZCZHMC")).toString());
        lblZRZH->setText(ds->value(QStringLiteral("aZRZHMC")).toString());
        lblPH->setText(ds->value(QStringLiteral("PH")).toString());
        lblJE->setText(platform::formatNumber(QStringLiteral("#,0.00"), ds->value(QStringLiteral("JE")).toDouble()));
        lblBZ->setText(ds->value(QStringLiteral("BZ")).toString());
    }
    return found;
}
