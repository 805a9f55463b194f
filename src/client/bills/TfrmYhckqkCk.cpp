/*
 * A read-only card for one bank movement. The constructor makes seven value labels, and Load runs
 * one query by ID and writes the row's date, handler, both account names, voucher, amount and
 * remark into them.
 */
#include "TfrmYhckqkCk.h"

#include "data/TempDataSet.h"
#include "dataset/ClientDataSet.h"
#include "dataset/NumberFormat.h"

#include <QLabel>
#include <QLayout>

TfrmYhckqkCk::TfrmYhckqkCk(QWidget* parent)
    : TFrmRecordCard(parent, QStringLiteral("frmYhckqkCk"), QStringLiteral("银行存款/取款")) {
    lblRQ = addLabel("lblRQ", "日    期：");
    lblJSR = addLabel("lblJSR", "经 办 人：");
    lblZCZH = addLabel("lblZCZH", "转出帐户：");
    lblZRZH = addLabel("lblZRZH", "转入帐户：");
    lblPH = addLabel("lblPH", "票    号：");
    lblJE = addLabel("lblJE", "金    额：");
    lblBZ = addLabel("lblBZ", "备    注：");
    // Every value label gets the same minimum width, so the card keeps one width whatever the
    // values are.
    for (QLabel* l : {lblRQ, lblJSR, lblZCZH, lblZRZH, lblPH, lblJE, lblBZ}) l->setMinimumWidth(220);
    layout()->setSizeConstraint(QLayout::SetFixedSize);  // a fixed-size dialog
}

bool TfrmYhckqkCk::Load(qint64 id) {
    TempDataSet ds;
    // ZH is joined twice, once for the account the money left and once for the one it entered, so
    // both names come back in one row.
    ds->setCommandText(QStringLiteral("select Z.*, ZC.MC as aZCZHMC, ZR.MC as aZRZHMC from YHCKQK Z, ZH ZC, ZH ZR, Z "
                                      "left join ZC on Z.ZCZHID = ZC.ID, Z left join ZR on Z.ZRZHID = ZR.ID where "
                                      "Z.ID = ") +
                       QString::number(id));
    ds->open();
    // With no row the labels keep whatever text they already had.
    const bool found = !ds->isEmpty();
    if (found) {
        lblRQ->setText(ds->value(QStringLiteral("RQ")).toDate().toString(QStringLiteral("yyyy-MM-dd")));
        lblJSR->setText(ds->value(QStringLiteral("JSR")).toString());
        lblZCZH->setText(ds->value(QStringLiteral("aZCZHMC")).toString());
        lblZRZH->setText(ds->value(QStringLiteral("aZRZHMC")).toString());
        lblPH->setText(ds->value(QStringLiteral("PH")).toString());
        // "#,0.00" gives two decimals and thousands separators: 1234.5 shows as "1,234.50".
        lblJE->setText(platform::formatNumber(QStringLiteral("#,0.00"), ds->value(QStringLiteral("JE")).toDouble()));
        lblBZ->setText(ds->value(QStringLiteral("BZ")).toString());
    }
    return found;
}
