/*
 * Builds one OpenSSL server context from a PEM chain and a matching key, and hands out per-socket
 * sessions set to accept mode. Each session belongs to whoever takes it.
 */
#include "TlsContext.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <stdexcept>

namespace server {

TlsContext::TlsContext(const std::string& certificateChain, const std::string& key) {
    ctx_ = SSL_CTX_new(TLS_server_method());
    if (!ctx_) throw std::runtime_error("cannot set up TLS");
    // Refuses anything older than TLS 1.2, and every session from this context has compression and
    // renegotiation off.
    SSL_CTX_set_min_proto_version(ctx_, TLS1_2_VERSION);
    SSL_CTX_set_options(ctx_, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
    // Answers are written from one buffer that may be sent in several steps.
    SSL_CTX_set_mode(ctx_, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    if (SSL_CTX_use_certificate_chain_file(ctx_, certificateChain.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx_, key.c_str(), SSL_FILETYPE_PEM) != 1 || SSL_CTX_check_private_key(ctx_) != 1) {
        // The context is freed here because the destructor does not run when the constructor
        // throws.
        SSL_CTX_free(ctx_);
        ERR_clear_error();
        throw std::runtime_error("cannot use the TLS certificate " + certificateChain + " with the key " + key);
    }
}

TlsContext::~TlsContext() { SSL_CTX_free(ctx_); }

ssl_st* TlsContext::newSession(int fd) const {
    SSL* ssl = SSL_new(ctx_);
    if (!ssl) return nullptr;
    if (SSL_set_fd(ssl, fd) != 1) {
        SSL_free(ssl);
        return nullptr;
    }
    SSL_set_accept_state(ssl);
    return ssl;
}

}  // namespace server
