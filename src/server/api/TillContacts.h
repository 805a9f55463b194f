#pragma once
// The tills as the server last heard of them (Pos_Till): each till's hello
// (TillSyncCall.h) notes when it was last seen, by whom, how many of its
// offline sales wait to be sent or were refused, and its last upload; the
// answer tells it the server's clock and the change counters of the
// registers it keeps a copy of.

#include <QJsonObject>

namespace server {

class DbConnection;
struct SignedInUser;

class TillContacts {
public:
    // In the caller's transaction; a body without its till's name is a bad request.
    static QJsonObject hello(DbConnection& db, const SignedInUser& user, const QJsonObject& body);
    // A sale given up on a till before it was stored (/v1/tillVoid): its
    // line in the operation log, "作废整单 <number> <n>行 <amount>", under
    // the cashier and the till's name, dated when the till gave it up. In the
    // caller's transaction; a body without till, sale or a count of lines is
    // a bad request.
    static void voided(DbConnection& db, const SignedInUser& user, const QJsonObject& body);
};

}  // namespace server
