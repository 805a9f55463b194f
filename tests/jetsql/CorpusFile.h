#pragma once
// corpus.sql: the client's statements, one per line; "--" lines are comments;
// a line "=> rows" after a statement gives the rows it must return (a|b;c|d).

#include <fstream>
#include <string>
#include <vector>

struct CorpusEntry {
    int line = 0;
    std::string sql;
    std::string expected;
    bool hasExpected = false;
};

inline std::vector<CorpusEntry> readCorpus(const char* path) {
    std::ifstream in(path);
    std::vector<CorpusEntry> out;
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.rfind("--", 0) == 0) continue;
        if (line.rfind("=>", 0) == 0) {
            if (!out.empty()) {
                out.back().expected = line.size() > 3 ? line.substr(3) : std::string();
                out.back().hasExpected = true;
            }
            continue;
        }
        out.push_back({n, line, {}, false});
    }
    return out;
}
