/*
 * Prepares and inspects the server's TLS identity, and checks account sets for users without a
 * password. ownCertificate keeps a certificate and key in the data root's tls directory. It makes
 * a self-signed pair through makeCertificate when either file is missing, and always reads back
 * the certificate's SHA-256 fingerprint. runFingerprintCommand prints that fingerprint for a given
 * or default path. OpenSSL and file failures while making or reading a certificate are raised as
 * std::runtime_error through need.
 */
#include "ListenGuard.h"

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <system_error>

#include "accounts/AccountRegistry.h"
#include "accounts/AccountSet.h"
#include "db/DbConnection.h"

namespace server {

namespace {

// Lets unique_ptr release OpenSSL objects with their own free function, so the key and certificate
// are freed on every early throw from need.
template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Deleter<X509, X509_free>>;

void need(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error("cannot make the server's certificate: " + what);
}

// The callback's result counts only when it is 1, OpenSSL's success value. A failing fclose also
// counts as failure, since buffered bytes may not have reached the file.
void writePem(const std::filesystem::path& path, const std::function<int(FILE*)>& write) {
    FILE* f = std::fopen(path.c_str(), "wb");
    need(f != nullptr, "cannot write " + path.string());
    const int ok = write(f);
    need(std::fclose(f) == 0 && ok == 1, "cannot write " + path.string());
}

bool isIpAddress(const std::string& host) {
    return !host.empty() && host.find_first_not_of("0123456789.:abcdefABCDEF") == std::string::npos &&
           (host.find('.') != std::string::npos || host.find(':') != std::string::npos);
}

// The names workstations may reach this machine by: the address listened
// on (unless it is every address), the machine's name and every address of
// its network interfaces, so that a client checking the name finds it.
std::string alternativeNames(const std::string& host) {
    std::vector<std::string> names;
    auto add = [&](const std::string& n) {
        if (n.empty() || std::find(names.begin(), names.end(), n) != names.end()) return;
        names.push_back(n);
    };
    if (host != "0.0.0.0" && host != "::" && !host.empty()) add((isIpAddress(host) ? "IP:" : "DNS:") + host);
    char machine[256] = {};
    if (gethostname(machine, sizeof machine - 1) == 0) add(std::string("DNS:") + machine);
    add("DNS:localhost");
    add("IP:127.0.0.1");
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        for (ifaddrs* i = list; i; i = i->ifa_next) {
            if (!i->ifa_addr || (i->ifa_addr->sa_family != AF_INET && i->ifa_addr->sa_family != AF_INET6)) continue;
            char text[INET6_ADDRSTRLEN] = {};
            const void* addr = i->ifa_addr->sa_family == AF_INET
                                   ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr)
                                   : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(i->ifa_addr)->sin6_addr);
            if (!inet_ntop(i->ifa_addr->sa_family, addr, text, sizeof text)) continue;
            const std::string a = text;
            if (a.find('%') == std::string::npos) add("IP:" + a);
        }
        freeifaddrs(list);
    }
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ",") + n;
    return out;
}

// Self-signed, P-256, ten years: a shop's server is not renewed by hand.
void makeCertificate(const std::filesystem::path& crt, const std::filesystem::path& key, const std::string& host) {
    Key pkey(EVP_EC_gen("P-256"));
    need(pkey != nullptr, "key");
    Cert cert(X509_new());
    need(cert != nullptr, "certificate");
    // X.509 versions count from zero, so 2 marks a version 3 certificate, which the extensions
    // below require.
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    need(RAND_bytes(serial, sizeof serial) == 1, "serial number");
    // Clearing the top bit keeps the 128-bit serial positive when it is read as a signed ASN.1
    // integer.
    serial[0] &= 0x7f;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    need(bn && BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get())), "serial number");
    BN_free(bn);
    // Validity starts an hour back, so a client whose clock lags by less than that still accepts
    // the certificate, and it lasts 3660 days.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 10L * 366 * 24 * 3600);
    X509_set_pubkey(cert.get(), pkey.get());
    const std::string cn = host.empty() || host == "0.0.0.0" || host == "::" ? std::string("shopdesk-server") : host;
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1,
                               0);
    // The issuer equals the subject and the certificate is signed with its own key. Together with
    // CA:TRUE, a client can take it as its own trust anchor.
    X509_set_issuer_name(cert.get(), name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
    const std::string altName = alternativeNames(host);
    for (const auto& [nid, value] :
         {std::pair{NID_subject_alt_name, altName.c_str()}, std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        need(ext != nullptr, "extension");
        X509_add_ext(cert.get(), ext, -1);
        X509_EXTENSION_free(ext);
    }
    need(X509_sign(cert.get(), pkey.get(), EVP_sha256()) > 0, "signature");
    // The key first and readable by the server's user only; the certificate
    // last, so that a start cut short leaves no certificate without its key.
    const auto keyTemp = std::filesystem::path(key).concat(".new");
    writePem(keyTemp,
             [&](FILE* f) { return PEM_write_PrivateKey(f, pkey.get(), nullptr, nullptr, 0, nullptr, nullptr); });
    std::filesystem::permissions(keyTemp, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // Each file gets its final name only by a rename from a finished .new file, so a reader never
    // sees a half-written PEM.
    std::filesystem::rename(keyTemp, key);
    const auto crtTemp = std::filesystem::path(crt).concat(".new");
    writePem(crtTemp, [&](FILE* f) { return PEM_write_X509(f, cert.get()); });
    std::filesystem::rename(crtTemp, crt);
}

// Only the first certificate in the PEM file is read. The digest covers its DER form and is
// written as uppercase hex pairs joined by colons: 95 characters for SHA-256's 32 bytes.
std::string fingerprintOf(const std::filesystem::path& crt) {
    FILE* f = std::fopen(crt.c_str(), "rb");
    need(f != nullptr, "cannot read " + crt.string());
    Cert cert(PEM_read_X509(f, nullptr, nullptr, nullptr));
    std::fclose(f);
    need(cert != nullptr, crt.string() + " holds no certificate");
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    need(X509_digest(cert.get(), EVP_sha256(), md, &n) == 1, "fingerprint");
    std::string out;
    char hex[4];
    for (unsigned int i = 0; i < n; ++i) {
        std::snprintf(hex, sizeof hex, i ? ":%02X" : "%02X", md[i]);
        out += hex;
    }
    return out;
}

}  // namespace

// Decides by text alone: any name starting with "127." counts, as does localhost or ::1 with or
// without brackets. No lookup is done, so other names for this machine do not count.
bool isLoopback(const std::string& host) {
    return host == "localhost" || host == "::1" || host == "[::1]" || host.rfind("127.", 0) == 0;
}

std::vector<std::string> usersWithoutPassword(AccountRegistry& registry) {
    std::vector<std::string> numbers;
    {
        // The account numbers are collected first, and the registry's lease ends with this block,
        // before any set is opened.
        auto lease = registry.registry()->acquire();
        auto st = lease.db().prepare("SELECT AccountNo FROM Act_UJSys ORDER BY AccountNo");
        while (st->step()) numbers.push_back(st->columnText(0));
    }
    std::vector<std::string> out;
    for (const std::string& no : numbers) {
        std::shared_ptr<AccountSet> set;
        try {
            set = registry.open(no);
        } catch (const std::exception&) {
            continue;  // a listed set without its database: nobody signs in to it
        }
        auto lease = set->acquire();
        // A user is reported when its password is NULL or empty and it is SYS (compared trimmed
        // and ignoring case), or when its group has at least one function right row.
        auto st = lease.db().prepare(
            "SELECT uCode FROM AppUser u WHERE (uPassword IS NULL OR uPassword = '') AND (upper(trim(uCode)) = 'SYS' "
            "OR EXISTS (SELECT 1 FROM Sys_GroupFuncRight r WHERE r.UserGroupNo = u.gName)) ORDER BY uCode");
        while (st->step()) out.push_back("account set " + no + ": user " + st->columnText(0) + " has no password");
    }
    return out;
}

ServerCertificate ownCertificate(const std::string& dataRoot, const std::string& host) {
    const std::filesystem::path dir = std::filesystem::path(dataRoot) / "tls";
    std::filesystem::create_directories(dir);
    ServerCertificate c;
    c.certificatePath = (dir / "server.crt").string();
    c.keyPath = (dir / "server.key").string();
    // Both files are made anew when either is missing, so a lone key or certificate is replaced.
    // The made flag tells the caller that a new fingerprint exists.
    if (!std::filesystem::exists(c.certificatePath) || !std::filesystem::exists(c.keyPath)) {
        makeCertificate(c.certificatePath, c.keyPath, host);
        c.made = true;
    }
    c.fingerprint = fingerprintOf(c.certificatePath);
    return c;
}

}  // namespace server

namespace server {

// Returns 1 with a message on err when the certificate is missing or unreadable, and 0 after
// printing its path and fingerprint to out.
int runFingerprintCommand(const std::string& dataRoot, const std::string& tlsCertificate, std::ostream& out,
                          std::ostream& err) {
    const std::filesystem::path crt = tlsCertificate.empty() ? std::filesystem::path(dataRoot) / "tls" / "server.crt"
                                                             : std::filesystem::path(tlsCertificate);
    if (!std::filesystem::exists(crt)) {
        err << "shopdesk-server: no certificate at " << crt.string()
            << " (the server makes its own when it first listens beyond this machine)\n";
        return 1;
    }
    try {
        out << "certificate " << crt.string() << "\nSHA-256 fingerprint " << fingerprintOf(crt) << "\n";
    } catch (const std::exception& e) {
        err << "shopdesk-server: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace server
