#include "TfrmQtsr.h"

#include "BillWindows.h"

#include "data/TData.h"

namespace {

TfrmMoneyBill::Layout income() {
    TfrmMoneyBill::Layout l;
    l.income = true;
    l.methodLabel = QStringLiteral("收款方式");
    l.accountLabel = QStringLiteral("收款账户");
    l.categoryTitle = QStringLiteral("收入类别");
    l.billPrefix = QStringLiteral("SR");
    l.counterKey = QStringLiteral("QTSR");
    return l;
}

}  // namespace

TfrmQtsr::TfrmQtsr(QWidget* parent) : TfrmMoneyBill(income(), Data->sQtsrzb, Data->sQtsr, parent) {
    setObjectName(QStringLiteral("frmQtsr"));
    setWindowTitle(QStringLiteral("其它收入"));
}

void TfrmQtsr::FormShow() {
    strZbTable = QStringLiteral("QTSRZB");
    strMxDetailTables = QStringLiteral("QTSR");
    FObjectName = QStringLiteral("mnuQtsr");
    strZbToMxFields = QStringLiteral("ID,ZBID; RQ,RQ");
    strZbMustFields = QStringLiteral("DJBH; RQ; SFKFSID; ZHID");
    strMxMustFields = QStringLiteral("ABH");
    strSeqField = QStringLiteral("HH");
    TfrmMoneyBill::FormShow();
}

SHOPDESK_BILL_WINDOW_CLASS(TfrmQtsr)
