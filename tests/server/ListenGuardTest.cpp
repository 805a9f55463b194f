// A server that listens beyond its own machine: no user with rights without
// a password, and a certificate of its own, made once and kept.

#include <gtest/gtest.h>

#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

#include "HttpJson.h"
#include "StoredPassword.h"
#include "TestServer.h"
#include "accounts/AccountRegistry.h"
#include "api/ServerApi.h"
#include "http/ListenGuard.h"
#include "http/TlsContext.h"

namespace {

TEST(ListenGuard, OnlyLoopbackAddressesStayUnguarded) {
    for (const char* host : {"127.0.0.1", "127.0.1.1", "::1", "localhost"})
        EXPECT_TRUE(server::isLoopback(host)) << host;
    for (const char* host : {"0.0.0.0", "192.168.1.10", "::", "shop-server", ""})
        EXPECT_FALSE(server::isLoopback(host)) << host;
}

// The demo set's SYS starts without a password, and so does a clerk of a
// group with rights; a user of a group without rights does not count.
TEST(ListenGuard, UsersWithRightsAndNoPasswordAreNamedUntilTheyHaveOne) {
    TestServer server;
    server.runAsServer(
        "001",
        "insert into AppUserGroup(gName, gMemo, bmid) values ('店员组', '', 1), ('访客组', '', 1);"
        "insert into Sys_GroupFuncRight values ('SD', '店员组', '0504', 'mnuXskd', 'Insert', '2026-01-01');"
        "insert into AppUser(ID, uCode, uName, gName, uPassword) values (7, 'C1', '店员', '店员组', null);"
        "insert into AppUser(ID, uCode, uName, gName, uPassword) values (8, 'V1', '访客', '访客组', '');");
    server::AccountRegistry& registry = server.api().registry();
    EXPECT_EQ(server::usersWithoutPassword(registry),
              (std::vector<std::string>{"account set 001: user C1 has no password",
                                        "account set 001: user SYS has no password"}));
    const std::string hash = shopdesk::hashPassword(QStringLiteral("secret")).toStdString();
    server.runAsServer("001", "update AppUser set uPassword = '" + hash + "' where uCode in ('SYS', 'C1')");
    EXPECT_TRUE(server::usersWithoutPassword(registry).empty());
}

// A server reached over the network makes a new account set only with its
// SYS password, which then signs in (and nothing else does).
TEST(ListenGuard, OverTheNetworkANewSetIsMadeOnlyWithItsSysPassword) {
    TestServer server;
    server.api().requirePasswords(true);
    HttpJson admin(server.port(), "admin");
    const HttpReply bare =
        admin.post("/v1/accounts/create", QJsonObject{{QStringLiteral("AccountNo"), QStringLiteral("002")}});
    EXPECT_EQ(bare.status, 400) << bare.body;
    EXPECT_FALSE(QFile::exists(server.dataRoot() + QStringLiteral("/data/002/ZrData.mdb")));
    admin.ok("/v1/accounts/create", QJsonObject{{QStringLiteral("AccountNo"), QStringLiteral("002")},
                                                {QStringLiteral("sysPassword"), QStringLiteral("二号店")}});
    admin.ok("/v1/execute",
             QJsonObject{{QStringLiteral("provider"), QStringLiteral("dspAccounts")},
                         {QStringLiteral("sql"), QStringLiteral("insert into Act_UJSys(AccountNo, AccountName) "
                                                                "values ('002', '二号店')")}});
    HttpJson branch(server.port(), "branch", HttpJson::SignIn::None);
    EXPECT_ANY_THROW(branch.signIn("002", "SYS", ""));
    EXPECT_NO_THROW(branch.signIn("002", "SYS", "二号店"));
}

TEST(ListenGuard, TheServersCertificateIsMadeOnceAndKept) {
    QTemporaryDir root;
    const server::ServerCertificate first = server::ownCertificate(root.path().toStdString(), "192.168.1.10");
    EXPECT_TRUE(first.made);
    EXPECT_EQ(first.fingerprint.size(), 32u * 3 - 1);
    EXPECT_NO_THROW(server::TlsContext(first.certificatePath, first.keyPath));
    {
        // workstations reach it by the address listened on, or this machine's loopback
        FILE* f = std::fopen(first.certificatePath.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        X509* cert = PEM_read_X509(f, nullptr, nullptr, nullptr);
        std::fclose(f);
        ASSERT_NE(cert, nullptr);
        EXPECT_EQ(X509_check_ip_asc(cert, "192.168.1.10", 0), 1);
        EXPECT_EQ(X509_check_ip_asc(cert, "127.0.0.1", 0), 1);
        EXPECT_NE(X509_check_ip_asc(cert, "192.168.1.11", 0), 1);
        X509_free(cert);
    }
    EXPECT_EQ(
        QFile(QString::fromStdString(first.keyPath)).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
        QFileDevice::Permissions());
    const server::ServerCertificate again = server::ownCertificate(root.path().toStdString(), "192.168.1.10");
    EXPECT_FALSE(again.made);
    EXPECT_EQ(again.fingerprint, first.fingerprint);
    EXPECT_EQ(again.certificatePath, first.certificatePath);
}

}  // namespace
