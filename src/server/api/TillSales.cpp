/*
 * Turns a till's pay or hold request into a batch of SQL statements and change logs for the caller
 * to run; the only database access here is one read of LSKDZB. composeTillSale validates the body
 * and may delete a held copy being taken over. It then either inserts the sale header or guards
 * and updates the stored one, replaces its lines, recomputes its total from them, and on a pay
 * replaces its payment rows. Malformed input throws ApiError 400, and a stored sale that has
 * vanished throws 409.
 */
#include "TillSales.h"

#include "ApiError.h"
#include "TillSaleCall.h"
#include "TillSyncCall.h"
#include "db/DbConnection.h"

#include <QJsonArray>

#include <cmath>

namespace server {

namespace {

namespace till = shopdesk::till;
using shopdesk::protocol::ApplyRequest;
using shopdesk::protocol::BatchItem;
using shopdesk::protocol::Change;
using shopdesk::protocol::ExecuteItem;

// Each shape error is a 400 and ends the composition.
[[noreturn]] void malformed(const std::string& message) { throw ApiError(400, message); }

// Every item runs against pTmp; expectRows is passed through unchanged when given.
BatchItem statement(const QString& sql, std::optional<int> expectRows = std::nullopt) {
    return BatchItem::executing(ExecuteItem{QStringLiteral("pTmp"), sql, expectRows, std::nullopt});
}

BatchItem changeLog(const char* table, QList<Change> changes) {
    return BatchItem::applying(
        ApplyRequest{QStringLiteral("pTmp"), QString(), QLatin1String(table), 0, std::move(changes)});
}

// Only finite numbers pass, formatted with two decimals for the SQL text, e.g. 7.5 becomes "7.50".
QString amount(const QJsonValue& v) {
    const double d = v.toDouble();
    if (!v.isDouble() || !std::isfinite(d)) malformed("a payment's amounts are numbers");
    return QString::number(d, 'f', 2);
}

// The value must be whole, non-negative and at most 9e15, where a double holds integers exactly: 3
// passes, while 3.5, -1 and "3" are refused.
qint64 wholeNumber(const QJsonValue& v, const char* what) {
    const double d = v.toDouble(-1);
    if (!v.isDouble() || d != std::floor(d) || d < 0 || d > 9e15) malformed(std::string(what) + " is a whole number");
    return qint64(d);
}

struct StoredSale {
    bool exists = false;
};

// True when a header row with this ID exists.
StoredSale storedSale(DbConnection& db, qint64 id) {
    auto st = db.prepare("SELECT ID FROM LSKDZB WHERE ID = ?");
    st->bind(1, static_cast<long long>(id));
    return StoredSale{st->step()};
}

// A retail line's amount as the till rounds it, to the cent.
const char* const kLineCents =
    "(iif((SL * DJ * nz(NSL, 1)) < 0, -1, 1) * int(abs(SL * DJ * nz(NSL, 1)) * 100 + 0.500001) / 100)";

}  // namespace

TillSaleWrites composeTillSale(DbConnection& db, const QJsonObject& body) {
    const QString op = body.value(till::kOp).toString();
    const bool paying = op == till::kOpPay;
    if (!paying && op != till::kOpHold) malformed("op is \"pay\" or \"hold\"");
    QJsonObject header = body.value(till::kSaleRow).toObject();
    const qint64 id = wholeNumber(header.value(QStringLiteral("ID")), "the sale's ID");
    // ID 0 is refused on top of the wholeNumber rules.
    if (id == 0) malformed("the sale's ID is a whole number");
    const QString billNo = header.value(QStringLiteral("DJBH")).toString().trimmed();
    if (billNo.isEmpty()) malformed("the sale has its number (DJBH)");
    const QJsonValue lines = body.value(till::kLines);
    if (!lines.isArray() || lines.toArray().isEmpty()) malformed("a sale has its lines");
    const QString takeOver = body.value(till::kTakeOver).toString();
    if (!takeOver.isEmpty() && takeOver != till::kTakeHeld && takeOver != till::kTakeHeldOrTaken)
        malformed("takeOver is \"held\" or \"heldOrTaken\"");

    TillSaleWrites out;
    out.id = id;
    out.billNo = billNo;
    QList<BatchItem>& items = out.request.items;
    // The bill number becomes an SQL string literal with its quotes doubled, since it is pasted
    // into statement text: A'1 becomes 'A''1'.
    const QString quotedNo =
        QLatin1Char('\'') + QString(billNo).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    // the unpaid copy a hold whose answer was lost left on the server
    if (!takeOver.isEmpty()) {
        // Payments and lines are deleted first, then the header. The header delete expects one row
        // matching ID, number, and either BillType '1' or a non-blank BillType. A paid sale has a
        // NULL BillType, so it is never deleted here.
        items << statement(QStringLiteral("delete from LSKDFK where ZBID = %1").arg(id))
              << statement(QStringLiteral("delete from LSKD where ZBID = %1").arg(id))
              << statement(QStringLiteral("delete from LSKDZB where ID = %1 and DJBH = %2 and %3")
                               .arg(id)
                               .arg(quotedNo, takeOver == till::kTakeHeld ? QStringLiteral("BillType = '1'")
                                                                          : QStringLiteral("BillType <> ''")),
                           1);
        // Records how many leading items belong to the take-over.
        out.takeOverItems = int(items.size());
    }
    // a sale the till rang up anew is inserted (a number stored already is a
    // duplicate); otherwise it is the unpaid sale stored under its ID
    const bool stored = takeOver.isEmpty() && !body.value(till::kNew).toBool();
    // Editing a sale no longer on the server answers 409 with kTakenMessage before any item is
    // composed.
    if (stored && !storedSale(db, id).exists)
        throw ApiError(shopdesk::protocol::ErrorCode::RowChanged, 409, till::kTakenMessage);
    if (stored) {
        // the sale as the till read it: another till's write meanwhile is refused
        const QJsonValue version = body.value(till::kVersion);
        // Bumps uVersion on a row whose uFlag is 0. When the till sent its version, the row must
        // still hold it, so a write by another till since then makes the update match no row
        // against an expected count of 1.
        items << statement(
            QStringLiteral("update LSKDZB set uVersion = nz(uVersion, 0) + 1 where ID = %1 and "
                           "nz(uFlag, 0) = 0%2")
                .arg(id)
                .arg(version.isDouble()
                         ? QStringLiteral(" and nz(uVersion, 0) = %1").arg(wholeNumber(version, "version"))
                         : QString()),
            1);
        // The old lines are dropped; the till's lines replace them all.
        items << statement(QStringLiteral("delete from LSKD where ZBID = %1").arg(id));
    }
    QList<Change> lineRows;
    for (const QJsonValue& v : lines.toArray()) {
        if (!v.isObject()) malformed("each line is an object of its columns");
        QJsonObject line = v.toObject();
        // Each line is tied to this sale's ID, whatever ZBID the till sent.
        line.insert(QStringLiteral("ZBID"), double(id));
        lineRows.append(Change{Change::Op::Insert, {}, line});
    }
    items << changeLog("LSKD", std::move(lineRows));
    // A pay stores BillType NULL and a hold stores '1', which the take-over delete and the return
    // checks read.
    header.insert(QStringLiteral("BillType"), paying ? QJsonValue(QJsonValue::Null) : QJsonValue(QStringLiteral("1")));
    if (stored) {
        // ID and uVersion are left out of the update, so the key stays fixed and the version bump
        // above stands.
        header.remove(QStringLiteral("ID"));
        header.remove(QStringLiteral("uVersion"));
        items << changeLog("LSKDZB",
                           {Change{Change::Op::Update, QJsonObject{{QStringLiteral("ID"), double(id)}}, header}});
    } else {
        items << changeLog("LSKDZB", {Change{Change::Op::Insert, {}, header}});
    }
    // the total is the lines' as stored, each to the cent
    items << statement(
        QStringLiteral(
            "update LSKDZB set JE = round(nz((select sum(%1) from LSKD where ZBID = %2), 0), 2) where ID = %2")
            .arg(QLatin1String(kLineCents))
            .arg(id));
    if (paying) {
        // Payments are replaced whole; each row's ID is the sale ID times 100 plus its position,
        // so sale 42's second payment gets 4202.
        items << statement(QStringLiteral("delete from LSKDFK where ZBID = %1").arg(id));
        int xh = 0;
        for (const QJsonValue& v : body.value(till::kPayments).toArray()) {
            const QJsonObject p = v.toObject();
            ++xh;
            // Kept, tendered and change amounts go into JE, SSJE and ZL. A pay with no payments
            // key, or an empty list, stores no payments.
            items << statement(QStringLiteral("insert into LSKDFK(ID, ZBID, XH, SFKFSID, ZHID, JE, SSJE, ZL) values "
                                              "(%1, %2, %3, %4, %5, %6, %7, %8)")
                                   .arg(id * 100 + xh)
                                   .arg(id)
                                   .arg(xh)
                                   .arg(wholeNumber(p.value(till::kPayMethod), "a payment's method"))
                                   .arg(wholeNumber(p.value(till::kPayAccount), "a payment's account"))
                                   .arg(amount(p.value(till::kPayKept)), amount(p.value(till::kPayTendered)),
                                        amount(p.value(till::kPayChange))));
        }
    } else if (body.contains(till::kPayments)) {
        // Any payments key on a hold is refused, even an empty list.
        malformed("a held sale has no payments");
    }
    return out;
}

}  // namespace server
