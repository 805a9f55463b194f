#include "TfrmFykz.h"

#include "BillWindows.h"

#include "data/TData.h"

namespace {

TfrmMoneyBill::Layout expense() {
    TfrmMoneyBill::Layout l;
    l.income = false;
    l.methodLabel = QStringLiteral("付款方式");
    l.accountLabel = QStringLiteral("付款账户");
    l.categoryTitle = QStringLiteral("费用类别");
    l.billPrefix = QStringLiteral("KZ");
    l.counterKey = QStringLiteral("FYKZ");
    return l;
}

}  // namespace

TfrmFykz::TfrmFykz(QWidget* parent) : TfrmMoneyBill(expense(), Data->sFykzzb, Data->sFykz, parent) {
    setObjectName(QStringLiteral("frmFykz"));
    setWindowTitle(QStringLiteral("费用开支"));
}

void TfrmFykz::FormShow() {
    strZbTable = QStringLiteral("FYKZZB");
    strMxDetailTables = QStringLiteral("FYKZ");
    FObjectName = QStringLiteral("mnuFykz");
    strZbToMxFields = QStringLiteral("ID,ZBID; RQ,RQ");
    strZbMustFields = QStringLiteral("DJBH; RQ; SFKFSID; ZHID");
    strMxMustFields = QStringLiteral("ABH");
    strSeqField = QStringLiteral("HH");
    TfrmMoneyBill::FormShow();
}

SHOPDESK_BILL_WINDOW_CLASS(TfrmFykz)
