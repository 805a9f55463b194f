/*
 * Builds the recall list's query and the two hold-state statements, each sent alone in its own
 * UpdateBatch.
 */
#include "HeldSales.h"

#include "dataset/UpdateBatch.h"
#include "net/ServerConnection.h"
#include "net/ServerError.h"

namespace {
const QString kTmp = QStringLiteral("pTmp");
}

QString HeldSalesSql() {
    return QStringLiteral(" select ID,RQ,YWY,JE  from LSKDZB Z where Z.BillType='1' order by Z.DJBH  ");
}

bool ClaimHeldSale(platform::ServerConnection& connection, qint64 id) {
    platform::UpdateBatch batch(connection);
    // The row matches only while it is still on hold, so a second till claiming the same sale
    // finds nothing to change.
    batch.execute(kTmp, QStringLiteral("update LSKDZB set BillType = '' where ID = %1 and BillType = '1'").arg(id), 1);
    try {
        batch.run();
    } catch (const platform::ServerError& e) {
        // A 409 on item 0, this statement, means the sale was no longer on hold; any other server
        // error propagates.
        if (e.status() == 409 && e.item() == 0) return false;
        throw;
    }
    return true;
}

void ReturnHeldSale(platform::ServerConnection& connection, qint64 id) {
    platform::UpdateBatch batch(connection);
    // Unguarded: the flag is set back whatever the row holds now.
    batch.execute(kTmp, QStringLiteral("update LSKDZB set BillType = '1' where ID = %1").arg(id));
    batch.run();
}

QString HeldSaleTakenMessage() { return QStringLiteral("此挂单已被其他收银台取走！"); }
