// The client tells the user about a failure only through the error barrier
// (platform::errorText / reportError): a silent cancel stays silent, a lost
// connection is told in Chinese, a second failure while a box is up is only
// logged. An exception's what() read anywhere in the client is an English or
// engine text on its way to a box.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// "file:line" of every line that reads an exception's what().
std::vector<std::string> readersOfWhat(const fs::path& root) {
    const std::regex what(R"re((\.|->)\s*what\s*\(\s*\))re");
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string ext = e.path().extension().string();
        if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        std::ifstream in(e.path());
        std::string line;
        for (int n = 1; std::getline(in, line); ++n)
            if (std::regex_search(line, what))
                found.push_back(fs::relative(e.path(), root).string() + ":" + std::to_string(n));
    }
    return found;
}

}  // namespace

TEST(ErrorText, ClientNeverShowsAnExceptionsOwnText) {
    const std::vector<std::string> found = readersOfWhat(fs::path(SHOPDESK_SOURCE_ROOT) / "src/client");
    std::string list;
    for (const std::string& f : found) list += f + "\n";
    EXPECT_TRUE(found.empty()) << "use platform::errorText or reportError instead:\n" << list;
}
