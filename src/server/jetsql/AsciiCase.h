#pragma once
// Names compare without regard to case; only ASCII letters fold.

#include <string>
#include <string_view>

namespace jetsql {

inline std::string lowerAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return r;
}

}  // namespace jetsql
