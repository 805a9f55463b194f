#include "TestCertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>

namespace {

template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Deleter<X509, X509_free>>;

void need(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("cannot make the test certificate: ") + what);
}

// Closes the file before checking the write result, so a failed write still releases the handle; a
// file that cannot be opened throws first.
void writePem(const std::string& path, const std::function<int(FILE*)>& write) {
    FILE* f = std::fopen(path.c_str(), "wb");
    need(f != nullptr, "open file");
    const int ok = write(f);
    std::fclose(f);
    need(ok == 1, "write PEM");
}

}  // namespace

TestCertificate::TestCertificate() {
    Key key(EVP_EC_gen("P-256"));
    need(key != nullptr, "key");
    Cert cert(X509_new());
    need(cert != nullptr, "certificate");
    // Value 2 means X.509 version 3, which is needed for the extensions added below.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    // Valid from one minute ago to one day ahead.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    // Issuer equals subject, which makes the certificate self-signed.
    X509_set_issuer_name(cert.get(), name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
    for (const auto& [nid, value] :
         {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        need(ext != nullptr, "extension");
        X509_add_ext(cert.get(), ext, -1);
        // X509_add_ext keeps its own copy, so each loop frees the extension it made.
        X509_EXTENSION_free(ext);
    }
    need(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "sign");
    writePem(certificatePath(), [&](FILE* f) { return PEM_write_X509(f, cert.get()); });
    // The private key is written without a cipher or passphrase.
    writePem(keyPath(),
             [&](FILE* f) { return PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr); });
}
