#pragma once
// The one way client tests reach the test server: connect a client
// connection, choose the account set and sign in (SYS with an empty password
// unless told otherwise).

#include <stdexcept>

#include "TestServer.h"
#include "net/ServerConnection.h"

inline void connectAndSignIn(platform::ServerConnection& cn, int port, const QString& account = QStringLiteral("001"),
                             const QString& user = QStringLiteral("SYS"), const QString& password = QString()) {
    cn.setHost(QStringLiteral("127.0.0.1"));
    cn.setPort(port);
    cn.open();
    QString chosen = account;
    if (cn.connectAct(QString(), chosen, QString(), QString()))
        throw std::runtime_error("the test server blocks account set " + account.toStdString());
    cn.signIn(account, user, password, QStringLiteral("test"));
}

inline void connectAndSignIn(platform::ServerConnection& cn, const TestServer& server,
                             const QString& account = QStringLiteral("001"),
                             const QString& user = QStringLiteral("SYS"), const QString& password = QString()) {
    connectAndSignIn(cn, server.port(), account, user, password);
}
