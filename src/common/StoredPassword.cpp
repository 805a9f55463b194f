/*
 * Hashes passwords with PBKDF2-HMAC-SHA256 from OpenSSL and checks a password against the stored
 * column. hashPassword draws a random salt, derives the hash and writes both with the round count
 * into one string; verifyPassword splits that string back apart, derives again with the stored
 * salt and rounds, and compares the result without an early exit.
 */
#include "StoredPassword.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QByteArray>
#include <QStringList>
#include <stdexcept>

namespace shopdesk {

namespace {

constexpr int kIterations = 60000;
// Stored hashes of more rounds are refused (ten times ours: about a tenth of a second).
constexpr int kMaxIterations = 10 * kIterations;
constexpr int kSaltBytes = 12;  // 16 base64 characters
constexpr int kHashBytes = 15;  // 20 base64 characters
const auto kB64 = QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals;

QByteArray derive(const QString& password, const QByteArray& salt, int iterations, int bytes) {
    const QByteArray utf8 = password.toUtf8();
    QByteArray out(bytes, '\0');
    if (PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), bytes,
                          reinterpret_cast<unsigned char*>(out.data())) != 1)
        throw std::runtime_error("cannot derive the password hash");
    return out;
}

// Compares without stopping at the first difference.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
    // Sizes can differ only if derive's output does not match the stored length, which
    // verifyPassword rules out by asking derive for exactly that length.
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

QString hashPassword(const QString& password) {
    if (password.isEmpty()) return QString();
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1)
        throw std::runtime_error("no random source for the password salt");
    const QByteArray hash = derive(password, salt, kIterations, kHashBytes);
    // With 60000 rounds, 16 salt characters and 20 hash characters the string is 7 + 5 + 1 + 16 +
    // 1 + 20 = 50 characters, the column's limit.
    return QStringLiteral("pbkdf2$%1$%2$%3")
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64(kB64)), QString::fromLatin1(hash.toBase64(kB64)));
}

bool isHashedPassword(const QString& stored) {
    return stored.isEmpty() || (stored.startsWith(QLatin1String("pbkdf2$")) && stored.count(QLatin1Char('$')) == 3);
}

bool verifyPassword(const QString& password, const QString& stored) {
    if (stored.isEmpty()) return password.isEmpty();
    if (!isHashedPassword(stored)) return password == stored;
    const QStringList parts = stored.split(QLatin1Char('$'));
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    // A hash planted with millions of rounds would make every sign-in a long wait.
    if (!ok || iterations <= 0 || iterations > kMaxIterations) return false;
    const auto salt = QByteArray::fromBase64Encoding(parts.at(2).toLatin1(), kB64);
    const auto hash = QByteArray::fromBase64Encoding(parts.at(3).toLatin1(), kB64);
    // The hash is derived at the length of the stored one, so any length from 1 to 64 bytes is
    // checked; 15 is what hashPassword writes.
    if (!salt || !hash || hash.decoded.isEmpty() || hash.decoded.size() > 64) return false;
    return sameBytes(derive(password, salt.decoded, iterations, int(hash.decoded.size())), hash.decoded);
}

}  // namespace shopdesk
