/*
 * Refuses to delete a warehouse, account, payment method or income/expense category while a
 * referring column still holds its ID. The kind's reference columns are probed one at a time with
 * a one-row query: stock first, then other base data, then bills. The first hit shows a warning
 * naming the row and its user.
 */
#include "InUseCheck.h"

#include "BillKinds.h"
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
    // Kinds outside these four give an empty name, which makes RefuseDeleteInUse answer false.
    return things.value(kind.toUpper());
}

// What the user calls the rows of a referring table (a bill's header and
// lines are the one bill, named by its kind).
QString userOf(const char* table) {
    // Bill tables take their bill kind's title, so a bill's header and lines read alike.
    if (const shopdesk::BillKind* kind = shopdesk::billKindOfTable(table)) return QString::fromUtf8(kind->title);
    static const QHash<QString, QString> users{{QStringLiteral("HPKC"), QStringLiteral("库存")},
                                               {QStringLiteral("INV_ITEMLIST"), QStringLiteral("库存帐")},
                                               {QStringLiteral("SFKFS"), QStringLiteral("收付款方式")},
                                               {QStringLiteral("YHCKQK"), QStringLiteral("银行存取款单")},
                                               {QStringLiteral("VIP"), QStringLiteral("会员")},
                                               {QStringLiteral("YG"), QStringLiteral("员工")},
                                               {QStringLiteral("CK"), QStringLiteral("仓库")},
                                               {QStringLiteral("HP"), QStringLiteral("货品")},
                                               {QStringLiteral("APPUSER"), QStringLiteral("用户管理")}};
    // An unknown table shows its own name.
    return users.value(QString::fromLatin1(table).toUpper(), QString::fromLatin1(table));
}

}  // namespace

bool RefuseDeleteInUse(const QString& kind, qint64 id) {
    const QString thing = thingOf(kind);
    const shopdesk::ReferenceKind* k = shopdesk::referenceKind(kind.toLatin1().constData());
    if (thing.isEmpty() || !k) return false;
    // Named first: stock, then other base data, then bills.
    auto rank = [](const shopdesk::ReferenceColumn& c) {
        if (qstrcmp(c.table, "HPKC") == 0) return 0;
        // Users whose name ends in 单 rank last.
        return userOf(c.table).endsWith(QChar(u'单')) ? 2 : 1;
    };
    QList<shopdesk::ReferenceColumn> columns(k->columns.begin(), k->columns.end());
    // stable_sort keeps the reference table's order within each rank.
    std::stable_sort(
        columns.begin(), columns.end(),
        [&](const shopdesk::ReferenceColumn& a, const shopdesk::ReferenceColumn& b) { return rank(a) < rank(b); });
    for (const shopdesk::ReferenceColumn& c : columns) {
        // top 1 only asks whether any row exists; the id is a number, so it is formatted into the
        // text unquoted.
        const QString sql = QStringLiteral("select top 1 1 from %1 where %2 = %3")
                                .arg(QLatin1String(c.table), QLatin1String(c.column), QString::number(id));
        if (SqlHasRecord(sql)) {
            platform::DialogService::ask(QStringLiteral("该%1已被【%2】使用,不能删除！").arg(thing, userOf(c.table)),
                                         QStringLiteral("资料删除失败"), platform::MsgIcon::Warning, platform::Ok);
            // The check stops at the first use, so only one user is named even when several exist.
            return true;
        }
    }
    return false;
}
