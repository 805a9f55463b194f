#pragma once
// The server's TLS settings: its certificate chain and key, loaded once.

#include <string>

struct ssl_ctx_st;
struct ssl_st;

namespace server {

class TlsContext {
public:
    // Throws std::runtime_error when the files cannot be used together.
    TlsContext(const std::string& certificateChain, const std::string& key);
    ~TlsContext();
    TlsContext(const TlsContext&) = delete;
    TlsContext& operator=(const TlsContext&) = delete;

    // A server-side session on a connected socket (nullptr when out of memory).
    ssl_st* newSession(int fd) const;

private:
    ssl_ctx_st* ctx_ = nullptr;
};

}  // namespace server
