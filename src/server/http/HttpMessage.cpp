/*
 * Turns the bytes at the start of a connection's buffer into an HttpRequest, and formats the
 * status line and headers of an answer. parseRequestHead can be called on whatever has arrived so
 * far. It reports Incomplete until the blank line ending the head is there, Bad with a status and
 * reason when a rule is broken, and Complete with the head's length so the caller knows where the
 * body starts. The headers are kept as sent and looked up later by name, ignoring case.
 */
#include "HttpMessage.h"

#include <cctype>
#include <charconv>

namespace server {

namespace {

// Compares byte by byte, ignoring ASCII case; texts of different length never match, so
// "Content-Length" equals "content-length" but not "Content-Length " with a trailing space.
bool sameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Looks for one token in a comma-separated header value, trimming spaces and tabs around each item
// and ignoring case, so "Keep-Alive, Upgrade" contains "keep-alive". An empty list yields a single
// empty item, which matches no non-empty token.
bool containsToken(std::string_view list, std::string_view token) {
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(',', start);
        if (end == std::string_view::npos) end = list.size();
        std::string_view item = list.substr(start, end - start);
        while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
        if (sameText(item, token)) return true;
        start = end + 1;
    }
    return false;
}

bool isTokenChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A code not listed gets the generic phrase of its range, so 302 reads "OK" and 418 reads "Bad
// Request".
const char* reason(int status) {
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return status < 400 ? "OK" : status < 500 ? "Bad Request" : "Internal Server Error";
    }
}

HeadParse bad(int status, std::string error) {
    HeadParse p;
    p.result = HeadParse::Bad;
    p.status = status;
    p.error = std::move(error);
    return p;
}

}  // namespace

std::string HttpRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (sameText(key, name)) return value;
    return {};
}

bool HttpRequest::hasHeader(std::string_view name) const {
    for (const auto& h : headers)
        if (sameText(h.first, name)) return true;
    return false;
}

// Walks the '&'-separated pairs and decodes each name before comparing, so "a%20b=1" is found
// under "a b". The first matching pair wins, and a bare name without '=' yields "" just like an
// absent one.
std::string HttpRequest::param(std::string_view name) const {
    std::string_view rest = query;
    while (!rest.empty()) {
        const std::size_t amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        const std::size_t eq = pair.find('=');
        if (percentDecode(pair.substr(0, eq), true) == name)
            return eq == std::string_view::npos ? std::string() : percentDecode(pair.substr(eq + 1), true);
        if (amp == std::string_view::npos) break;
        rest.remove_prefix(amp + 1);
    }
    return {};
}

// Only HTTP/1.1 clients count, and the Expect value must be exactly that token, apart from case.
bool HttpRequest::expectsContinue() const { return minorVersion == 1 && sameText(header("Expect"), "100-continue"); }

// A '%' followed by two hex digits becomes that byte; a '%' without two valid digits after it is
// kept as is, so "50%" and "%zz" pass through unchanged. With plusIsSpace, as for query parts, '+'
// becomes a space, while paths keep their '+'.
std::string percentDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%' && i + 2 < text.size()) {
            const int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += char(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += plusIsSpace && c == '+' ? ' ' : c;
    }
    return out;
}

HeadParse parseRequestHead(std::string_view buffer, HttpRequest& out, std::size_t maxHeadBytes) {
    // Blank lines before a request are tolerated, as the standard asks.
    std::size_t start = 0;
    while (start + 1 < buffer.size() && buffer[start] == '\r' && buffer[start + 1] == '\n') start += 2;
    // The head ends at the first empty line. Until that line arrives the buffer may still grow,
    // but it is refused once it exceeds maxHeadBytes without one.
    const std::size_t end = buffer.find("\r\n\r\n", start);
    if (end == std::string_view::npos) {
        if (buffer.size() > maxHeadBytes) return bad(431, "the request head is too large");
        return {};
    }
    // end indexes the whole buffer, so headLength also covers any skipped leading blank lines:
    // with two of them and the final CRLFCRLF at index 40, the body starts at byte 44.
    const std::size_t headLength = end + 4;
    if (headLength > maxHeadBytes) return bad(431, "the request head is too large");

    out = HttpRequest();
    std::string_view head = buffer.substr(start, end - start);
    const std::size_t lineEnd = head.find("\r\n");
    const std::string_view line = head.substr(0, lineEnd);
    head = lineEnd == std::string_view::npos ? std::string_view() : head.substr(lineEnd + 2);

    // Exactly two single spaces are allowed, so "GET /a HTTP/1.1" splits into method, target and
    // version. A missing space, a third space or a doubled one makes the line malformed.
    const std::size_t sp1 = line.find(' ');
    const std::size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
    if (sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos)
        return bad(400, "malformed request line");
    out.method = std::string(line.substr(0, sp1));
    for (char c : out.method)
        if (!isTokenChar(c)) return bad(400, "malformed request line");
    const std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    const std::string_view version = line.substr(sp2 + 1);
    // Any other HTTP/ version gets 505 rather than 400, telling the client that the version, not
    // the syntax, was refused.
    if (version == "HTTP/1.1")
        out.minorVersion = 1;
    else if (version == "HTTP/1.0")
        out.minorVersion = 0;
    else if (version.substr(0, 5) == "HTTP/")
        return bad(505, "only HTTP/1.0 and HTTP/1.1 are spoken here");
    else
        return bad(400, "malformed request line");
    // Only targets starting with '/' are accepted. The path is percent-decoded without turning '+'
    // into a space, while the query stays raw for param to decode pair by pair.
    if (target.empty() || target.front() != '/') return bad(400, "malformed request target");
    const std::size_t question = target.find('?');
    out.path = percentDecode(target.substr(0, question), false);
    if (question != std::string_view::npos) out.query = std::string(target.substr(question + 1));

    // Each line must be a non-empty token name, a colon and a value, with spaces and tabs trimmed
    // from the value. A folded continuation line starts with whitespace, which is not a token
    // byte, so it is refused.
    while (!head.empty()) {
        const std::size_t next = head.find("\r\n");
        const std::string_view field = head.substr(0, next);
        head = next == std::string_view::npos ? std::string_view() : head.substr(next + 2);
        const std::size_t colon = field.find(':');
        if (colon == std::string_view::npos || colon == 0) return bad(400, "malformed header");
        const std::string_view name = field.substr(0, colon);
        for (char c : name)
            if (!isTokenChar(c)) return bad(400, "malformed header");
        std::string_view value = field.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
        if (out.headers.size() >= 100) return bad(431, "the request has too many headers");
        out.headers.emplace_back(std::string(name), std::string(value));
    }

    // One length only: two different ones would let the body be read two ways.
    for (const auto& [name, value] : out.headers) {
        if (!sameText(name, "Content-Length")) continue;
        std::uint64_t length = 0;
        // Only plain decimal digits pass: a sign, an inner space or a value beyond 64 bits makes
        // from_chars fail or stop early, giving 400. Repeated headers are allowed only when they
        // carry the same value.
        const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
        if (ec != std::errc() || ptr != value.data() + value.size() || value.empty())
            return bad(400, "malformed Content-Length");
        if (out.hasContentLength && length != out.contentLength) return bad(400, "conflicting Content-Length headers");
        out.contentLength = length;
        out.hasContentLength = true;
    }
    // HTTP/1.1 keeps the connection unless Connection lists close; HTTP/1.0 closes it unless
    // Connection lists keep-alive.
    const std::string connection = out.header("Connection");
    out.keepAlive =
        out.minorVersion == 1 ? !containsToken(connection, "close") : containsToken(connection, "keep-alive");

    HeadParse p;
    p.result = HeadParse::Complete;
    p.headLength = headLength;
    return p;
}

// Content-Length is always written, so every answer is framed by its length; with keepAlive the
// idle timeout is announced as well.
std::string answerHead(int status, std::string_view contentType, std::uint64_t length, bool keepAlive,
                       int keepAliveSeconds, int retryAfterSeconds) {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason(status) + "\r\n";
    if (!contentType.empty()) {
        head += "Content-Type: ";
        head += contentType;
        head += "\r\n";
    }
    head += "Content-Length: " + std::to_string(length) + "\r\n";
    if (retryAfterSeconds > 0) head += "Retry-After: " + std::to_string(retryAfterSeconds) + "\r\n";
    if (keepAlive)
        head += "Connection: keep-alive\r\nKeep-Alive: timeout=" + std::to_string(keepAliveSeconds) + "\r\n";
    else
        head += "Connection: close\r\n";
    head += "\r\n";
    return head;
}

}  // namespace server
