/*
 * Builds the SQL and the update batches that move a retail bill in LSKDZB between the held mark
 * "1" and the taken mark "2". Each change is one update whose WHERE clause names the mark the sale
 * must still carry. ClaimHeldSale reads a 409 on the batch's first item as that guard failing and
 * returns false rather than throwing. FindUnansweredHold decides by two counts whether a sale
 * whose hold went unanswered ever reached the server.
 */
#include "HeldSales.h"

#include "data/SqlServices.h"
#include "dataset/UpdateBatch.h"
#include "net/ServerConnection.h"
#include "net/ServerError.h"

namespace {
const QString kTmp = QStringLiteral("pTmp");
}

QString HeldSalesSql() {
    return QStringLiteral(
        " select ID,RQ,YWY,JE,BillType, iif(Z.BillType='2','已取出','挂单') as aZT  from LSKDZB Z where Z.BillType in "
        "('1','2') "
        "order by Z.BillType, Z.DJBH  ");
}

bool ClaimHeldSale(platform::ServerConnection& connection, qint64 id, const QString& from) {
    platform::UpdateBatch batch(connection);
    batch.execute(
        kTmp,
        QStringLiteral("update LSKDZB set BillType = '2' where ID = %1 and BillType = %2").arg(id).arg(QuotedStr(from)),
        1);
    try {
        batch.run();
    } catch (const platform::ServerError& e) {
        // Only a 409 on item 0 means the sale had lost the mark; any other server error is
        // re-thrown.
        if (e.status() == 409 && e.item() == 0) return false;
        throw;
    }
    return true;
}

void ReturnHeldSale(platform::ServerConnection& connection, qint64 id) {
    platform::UpdateBatch batch(connection);
    // Requiring '2' means a sale that was paid or already given back in the meantime is not put on
    // hold again.
    batch.execute(kTmp, QStringLiteral("update LSKDZB set BillType = '1' where ID = %1 and BillType = '2'").arg(id));
    batch.run();
}

QString HeldSaleTakenMessage() { return QStringLiteral("此挂单已被其他收银台取走！"); }

QString TakeLeftSaleQuestion() {
    return QStringLiteral("此单已被收银台取出但没有收款（收银台可能已关闭）。确实要在本收银台取出此单吗？");
}

UnansweredHold FindUnansweredHold(qint64 id) {
    const QString count = QStringLiteral("select count(*) from LSKDZB where ID = %1").arg(id);
    // The first count, by ID alone, separates stored from not stored. The second, on BillType '1',
    // separates held from taken, so any other mark, a paid sale included, counts as taken.
    if (GetSqlValue(count).toInt() == 0) return UnansweredHold::NotStored;
    return GetSqlValue(count + QStringLiteral(" and BillType = '1'")).toInt() > 0 ? UnansweredHold::Held
                                                                                  : UnansweredHold::Taken;
}
