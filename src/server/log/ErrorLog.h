#pragma once
// The server's log: a line per start, stop and backup, and one per refused
// or failed request, with the call, the cause and a short outline of the
// request that never holds its values (passwords and the statement's text
// values are scrubbed from the cause too). The file is rotated by size, and a
// flood of failures is thinned to a few lines a second with a count of those
// left out.

#include <chrono>
#include <cstddef>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace server {

class ErrorLog {
public:
    // path empty: standard error only.
    explicit ErrorLog(std::string path, std::size_t maxBytes = 10u << 20, int keepFiles = 5, int linesPerSecond = 20);

    void write(int status, const std::string& path, const std::string& message, const std::string& outline);
    // A line of the server's own (start, stop, backup), never thinned.
    void note(const std::string& text);

    // What a request was, without its values: the provider, method or kind
    // and the start of a statement with its literals replaced by "?".
    static std::string outline(const std::string& body);
    // The statement text with its string, number and date literals masked,
    // cut to at most maxChars characters.
    static std::string maskLiterals(const std::string& sql, std::size_t maxChars);
    // What of a request must never be written: the value of every key
    // naming a password (at any depth) and the text values of its statement.
    static std::vector<std::string> secretsOf(const std::string& body);
    // The text with every occurrence of the secrets replaced by "***".
    static std::string scrub(std::string text, const std::vector<std::string>& secrets);

private:
    void append(const std::string& line);
    void rotate();

    std::string path_;
    std::size_t maxBytes_;
    int keepFiles_;
    int linesPerSecond_;
    std::mutex mutex_;
    std::ofstream file_;
    std::size_t size_ = 0;
    std::chrono::steady_clock::time_point windowStart_{};
    int linesInWindow_ = 0;
    long long suppressed_ = 0;
};

}  // namespace server
