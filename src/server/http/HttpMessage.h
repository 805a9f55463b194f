#pragma once
// HTTP/1.1 on the wire: reading a request's head and writing an answer's.
// Bodies are only ever delimited by Content-Length; a request that announces
// another framing is refused by the front before its body is read.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server {

struct HttpRequest {
    std::string method;
    std::string path;   // percent-decoded, without the query
    std::string query;  // as sent, after '?'
    int minorVersion = 1;
    std::vector<std::pair<std::string, std::string>> headers;
    std::uint64_t contentLength = 0;
    bool hasContentLength = false;
    bool keepAlive = true;
    std::string body;     // whole for JSON calls; empty while a streamed body is read by its handler
    std::string address;  // the client's network address (set by the connection loop)

    // The first header of that name (case-insensitive), "" when none.
    std::string header(std::string_view name) const;
    bool hasHeader(std::string_view name) const;
    // A query parameter, percent-decoded ("" when absent).
    std::string param(std::string_view name) const;
    // The client waits for "100 Continue" before it sends the body.
    bool expectsContinue() const;
};

struct HeadParse {
    enum Result { Incomplete, Complete, Bad };
    Result result = Incomplete;
    std::size_t headLength = 0;  // Complete: bytes of the request line and headers, with the blank line
    int status = 400;            // Bad: the status to refuse with
    std::string error;           // Bad: why
};

// Reads a request head from the start of `buffer`; heads longer than
// maxHeadBytes are refused (431).
HeadParse parseRequestHead(std::string_view buffer, HttpRequest& out, std::size_t maxHeadBytes);

// Status line and headers of an answer, up to and with the blank line
// (Retry-After when retryAfterSeconds is given).
std::string answerHead(int status, std::string_view contentType, std::uint64_t length, bool keepAlive,
                       int keepAliveSeconds, int retryAfterSeconds = 0);

std::string percentDecode(std::string_view text, bool plusIsSpace);

}  // namespace server
