/*
 * Blocks the deletion of a register row that other tables still refer to. RefuseDeleteInUse gets
 * the referring columns for the row's kind and probes them one at a time: stock first, then other
 * base data, then bills. At the first column that holds the id it warns the user, naming that
 * referrer, and returns true. Kinds with no user noun or no reference list are never checked.
 */
#include "InUseCheck.h"

#include "References.h"
#include "data/SqlServices.h"
#include "services/DialogService.h"

#include <QHash>
#include <QList>
#include <algorithm>

namespace {

// What the user calls a register row of each kind.
QString thingOf(const QString& kind) {
    static const QHash<QString, QString> things{{QStringLiteral("CK"), QStringLiteral("仓库")},
                                                {QStringLiteral("ZH"), QStringLiteral("帐户")},
                                                {QStringLiteral("SFKFS"), QStringLiteral("收付款方式")},
                                                {QStringLiteral("SRZCLB"), QStringLiteral("收入支出类别")}};
    // The kind is matched case-insensitively; an unknown kind gives an empty name.
    return things.value(kind.toUpper());
}

// What the user calls the rows of a referring table (a bill's header and
// lines are the one bill).
QString userOf(const char* table) {
    static const QHash<QString, QString> users{
        {QStringLiteral("HPKC"), QStringLiteral("库存")},          {QStringLiteral("INV_ITEMLIST"), QStringLiteral("库存帐")},
        {QStringLiteral("CGDD"), QStringLiteral("采购订单")},      {QStringLiteral("CGSH"), QStringLiteral("采购进货单")},
        {QStringLiteral("CGTH"), QStringLiteral("采购退货单")},    {QStringLiteral("XSDD"), QStringLiteral("销售订单")},
        {QStringLiteral("XSKD"), QStringLiteral("销售单")},        {QStringLiteral("XSTH"), QStringLiteral("销售退货单")},
        {QStringLiteral("LSKD"), QStringLiteral("前台销售单")},    {QStringLiteral("LL"), QStringLiteral("领料单")},
        {QStringLiteral("TL"), QStringLiteral("退料单")},          {QStringLiteral("CPJC"), QStringLiteral("产品进仓单")},
        {QStringLiteral("KCPD"), QStringLiteral("库存盘点单")},    {QStringLiteral("CKDB"), QStringLiteral("仓库调拨单")},
        {QStringLiteral("QTKCBD"), QStringLiteral("其他库存变动单")}, {QStringLiteral("THGC"), QStringLiteral("其他库存变动单")},
        {QStringLiteral("FYKZ"), QStringLiteral("费用开支单")},    {QStringLiteral("QTSR"), QStringLiteral("其它收入单")},
        {QStringLiteral("CGFK"), QStringLiteral("采购付款单")},    {QStringLiteral("XSSK"), QStringLiteral("销售收款单")},
        {QStringLiteral("SFKFS"), QStringLiteral("收付款方式")},   {QStringLiteral("YHCKQK"), QStringLiteral("银行存取款单")},
        {QStringLiteral("VIP"), QStringLiteral("会员")},           {QStringLiteral("YG"), QStringLiteral("员工")},
        {QStringLiteral("CK"), QStringLiteral("仓库")},            {QStringLiteral("HP"), QStringLiteral("货品")},
        {QStringLiteral("APPUSER"), QStringLiteral("用户管理")}};
    QString name = QString::fromLatin1(table).toUpper();
    // A name missing from the map but ending in ZB, such as XSKDZB, falls back to the entry
    // without that suffix; a name known in neither form is shown as given.
    if (!users.contains(name) && name.endsWith(QLatin1String("ZB"))) name.chop(2);
    return users.value(name, QString::fromLatin1(table));
}

}  // namespace

bool RefuseDeleteInUse(const QString& kind, qint64 id) {
    const QString thing = thingOf(kind);
    const shopdesk::ReferenceKind* k = shopdesk::referenceKind(kind.toLatin1().constData());
    // Returning false lets the caller go ahead with the delete.
    if (thing.isEmpty() || !k) return false;
    // Named first: stock, then other base data, then bills.
    auto rank = [](const shopdesk::ReferenceColumn& c) {
        if (qstrcmp(c.table, "HPKC") == 0) return 0;
        // Stock ranks 0, referrers whose user name ends in the bill character 单 rank 2, and
        // everything else ranks 1.
        return userOf(c.table).endsWith(QChar(u'单')) ? 2 : 1;
    };
    QList<shopdesk::ReferenceColumn> columns(k->columns.begin(), k->columns.end());
    // The stable sort keeps the declared order within each rank.
    std::stable_sort(columns.begin(), columns.end(),
                     [&](const shopdesk::ReferenceColumn& a, const shopdesk::ReferenceColumn& b) { return rank(a) < rank(b); });
    for (const shopdesk::ReferenceColumn& c : columns) {
        // top 1 stops the query at the first referring row; the id is numeric, so it is written
        // directly into the text.
        const QString sql = QStringLiteral("select top 1 1 from %1 where %2 = %3")
                                .arg(QLatin1String(c.table), QLatin1String(c.column), QString::number(id));
        if (SqlHasRecord(sql)) {
            platform::DialogService::ask(QStringLiteral("该%1已被【%2】使用,不能删除！").arg(thing, userOf(c.table)),
                                         QStringLiteral("资料删除失败"), platform::MsgIcon::Warning, platform::Ok);
            return true;
        }
    }
    return false;
}
