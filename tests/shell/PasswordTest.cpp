/*
 * Checks the password helpers only through their results. HashPassword gives a string tagged
 * pbkdf2$ that fits in 50 characters, differs on every call and never holds the plaintext.
 * VerifyPassword accepts only the exact password. An empty stored value means no password is set
 * yet, and an untagged value is compared as plain text.
 */
#include "session/PasswordHash.h"

#include <gtest/gtest.h>

using namespace session;

TEST(PasswordHash, StoresASaltedHashThatFitsTheColumn) {
    const QString a = HashPassword(QStringLiteral("秘密pass'1"));
    const QString b = HashPassword(QStringLiteral("秘密pass'1"));
    EXPECT_TRUE(a.startsWith(QLatin1String("pbkdf2$")));
    EXPECT_LE(a.size(), 50);
    EXPECT_NE(a, b);  // a fresh salt each time
    EXPECT_FALSE(a.contains(QLatin1String("pass")));
    EXPECT_TRUE(VerifyPassword(QStringLiteral("秘密pass'1"), a));
    EXPECT_TRUE(VerifyPassword(QStringLiteral("秘密pass'1"), b));
    EXPECT_FALSE(VerifyPassword(QStringLiteral("秘密Pass'1"), a));
    EXPECT_FALSE(VerifyPassword(QString(), a));
}

TEST(PasswordHash, EmptyColumnMeansNoPasswordYetAndPlainRowsStillSignIn) {
    EXPECT_TRUE(HashPassword(QString()).isEmpty());
    EXPECT_TRUE(VerifyPassword(QString(), QString()));
    EXPECT_FALSE(VerifyPassword(QStringLiteral("x"), QString()));
    EXPECT_TRUE(VerifyPassword(QStringLiteral("old"), QStringLiteral("old")));
    EXPECT_FALSE(VerifyPassword(QStringLiteral("Old"), QStringLiteral("old")));
    EXPECT_FALSE(IsHashedPassword(QStringLiteral("old")));
    // A damaged hash never matches.
    EXPECT_FALSE(VerifyPassword(QStringLiteral("x"), QStringLiteral("pbkdf2$0$AAAA$BBBB")));
    // Both a zero second field and empty fields after the tag must simply fail to match.
    EXPECT_FALSE(VerifyPassword(QStringLiteral("x"), QStringLiteral("pbkdf2$abc$$")));
}
