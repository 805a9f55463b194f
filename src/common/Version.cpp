/*
 * Compares dotted version texts part by part as numbers and names the running build and the oldest
 * client the server accepts.
 */
#include "Version.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

namespace shopdesk {

namespace {

// "1.10.2" -> {1, 10, 2}; empty when the text is not digits between dots.
std::vector<long> parts(std::string_view text) {
    std::vector<long> out;
    long part = 0;
    int digits = 0;
    for (const char c : text) {
        if (c == '.') {
            if (!digits) return {};
            out.push_back(part);
            part = 0;
            digits = 0;
        } else if (std::isdigit(static_cast<unsigned char>(c)) && digits < 9) {
            part = part * 10 + (c - '0');
            ++digits;
        } else {
            return {};
        }
    }
    if (!digits) return {};
    out.push_back(part);
    return out;
}

}  // namespace

const char* version() { return SHOPDESK_VERSION; }

const char* minimumClientVersion() { return "1.3"; }

bool versionOlder(const char* version, const char* than) {
    std::vector<long> a = parts(version ? version : "");
    std::vector<long> b = parts(than ? than : "");
    // Two unreadable texts: neither is older than the other.
    if (a.empty()) return !b.empty();
    // 1.3 and 1.3.0 are the same version
    const std::size_t n = std::max(a.size(), b.size());
    a.resize(n, 0);
    b.resize(n, 0);
    // Element by element: "1.2" against "1.10" gives {1, 2} < {1, 10}, so true.
    return a < b;
}

}  // namespace shopdesk
