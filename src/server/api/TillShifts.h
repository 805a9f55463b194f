#pragma once
// A till's shifts, kept by the server alone (LSBC, LSBCMX): a cashier opens
// a shift on a till with the float in the drawer, reads what each payment
// method should hold (the float in cash plus the payments of the sales the
// shift took, refunds negative) and closes it with what was counted; the
// expected, counted and difference rows and the closing are written in the
// caller's transaction. Only the shift's own cashier (or SYS) reads or
// closes a shift.

#include <QJsonArray>
#include <QJsonObject>
#include <functional>
#include <string>
#include <vector>

namespace server {

class DbConnection;
struct SignedInUser;

class TillShifts {
public:
    // `newId` draws the ID of a new row of the table it names.
    TillShifts(DbConnection& db, const SignedInUser& user, std::function<long long(const char*)> newId);

    // The caller's open shift on `till` ({"shift": 0} when none).
    QJsonObject current(const std::string& till);
    // Opens one with `cashFloat` unless the caller has one open on `till`.
    QJsonObject open(const std::string& till, double cashFloat);
    QJsonObject figures(long long shift);
    // Stores counted, expected and difference per method and closes the shift.
    QJsonObject close(long long shift, const QJsonArray& counted);

    // The payment method the float and the drawer belong to, as the till
    // takes cash: the one called 现金 on a cash account, else the lowest one
    // on a cash account (0 when there is none).
    static long long cashMethod(DbConnection& db);

private:
    struct Shift {
        long long id = 0;
        std::string till, cashier, opened, closed;
        int userId = 0;
        double cashFloat = 0;
        bool open = false;
    };
    struct Method {
        long long id = 0;
        std::string name;
        double expected = 0, counted = 0;
    };
    Shift read(long long id);
    Shift own(long long id);
    std::vector<Method> expected(const Shift& s);
    QJsonObject answer(const Shift& s, const std::vector<Method>& methods, bool withCounted);

    DbConnection& m_db;
    const SignedInUser& m_user;
    std::function<long long(const char*)> m_newId;
};

}  // namespace server
