#include "SettlingPayment.h"

#include "data/SqlServices.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"

#include "BillKinds.h"

#include <cstring>

namespace {

struct Settler {
    const char* settled;  // the settled bill's kind code, as a payment line names it (S1)
    const char* lines;
    const char* header;
    const char* title;
};

const Settler kSettlers[] = {
    {"CGSH", "CGFK", "CGFKZB", "付款单"},
    {"CGTH", "CGFK", "CGFKZB", "付款单"},
    {"XSKD", "XSSK", "XSSKZB", "收款单"},
    {"XSTH", "XSSK", "XSSKZB", "收款单"},
};

const Settler* settlerOf(const shopdesk::BillKind& kind) {
    for (const Settler& s : kSettlers)
        if (std::strcmp(s.settled, kind.code) == 0) return &s;
    return nullptr;
}

}  // namespace

QString SettlingPayment(const shopdesk::BillKind& kind, qint64 id, platform::ServerConnection* connection) {
    const Settler* s = settlerOf(kind);
    if (!s) return {};
    const QString sql = QStringLiteral(
                            "select top 1 Z.DJBH from %1 M, %2 Z where M.ZBID = Z.ID and M.DDID = %3 and "
                            "M.S1 = '%4' and M.FKJE <> 0 and Z.uFlag >= (select top 1 fAuditNum from "
                            "CompanyInfo) order by Z.DJBH")
                            .arg(QLatin1String(s->lines), QLatin1String(s->header))
                            .arg(id)
                            .arg(QLatin1String(s->settled));
    if (!connection) return GetSqlValue(sql).toString();
    platform::ClientDataSet ds;
    ds.setConnection(connection);
    ds.setProviderName(QStringLiteral("pTmp"));
    ds.setCommandText(sql);
    ds.open();
    return ds.isEmpty() ? QString() : ds.field(0)->asString();
}

QString SettledBillMessage(const shopdesk::BillKind& kind, const QString& payment, const QString& action) {
    const Settler* s = settlerOf(kind);
    const QString title = s ? QString::fromUtf8(s->title) : QStringLiteral("单据");
    return QStringLiteral("本单据已被%1 %2 结算，不能%3！请先反审%1 %2。").arg(title, payment, action);
}
