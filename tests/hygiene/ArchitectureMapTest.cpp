// docs/architecture.md is the map of the code: its table of folders has one
// row for every folder under src/, and whatever folder or page it names
// exists. A folder added, moved or removed without the map fails here.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

fs::path sourceDir() { return fs::path(SHOPDESK_SOURCE_ROOT); }

std::string mapText() {
    std::ifstream in(sourceDir() / "docs" / "architecture.md");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// "src/client/pos/" for every folder under src/, at any depth.
std::set<std::string> treeFolders() {
    std::set<std::string> folders;
    for (const auto& e : fs::recursive_directory_iterator(sourceDir() / "src"))
        if (e.is_directory()) folders.insert(fs::relative(e.path(), sourceDir()).generic_string() + "/");
    return folders;
}

// The first cell of each row of the folder table: "| `src/pos/` | ...".
std::set<std::string> mapRows(const std::string& text) {
    std::set<std::string> rows;
    const std::regex row(R"re(^\|\s*`(src/[^`]*)`\s*\|)re", std::regex::multiline);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), row); it != std::sregex_iterator(); ++it)
        rows.insert((*it)[1]);
    return rows;
}

std::string listed(const std::set<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += "\n  " + n;
    return out;
}

}  // namespace

TEST(ArchitectureMap, HasARowForEveryFolderUnderSrc) {
    const std::set<std::string> rows = mapRows(mapText());
    std::set<std::string> missing;
    for (const std::string& folder : treeFolders())
        if (!rows.count(folder)) missing.insert(folder);
    EXPECT_TRUE(missing.empty()) << "folders without a row in docs/architecture.md:" << listed(missing);
}

TEST(ArchitectureMap, NamesNoFolderOrPageThatDoesNotExist) {
    const std::string text = mapText();
    std::set<std::string> ghosts;
    // every `src/...` path in the text, in the table or not
    const std::regex path(R"re(`(src/[A-Za-z0-9_./-]*)`)re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), path); it != std::sregex_iterator(); ++it)
        if (!fs::exists(sourceDir() / (*it)[1].str())) ghosts.insert((*it)[1]);
    // every page the map links to, relative to docs/
    const std::regex link(R"re(\]\(([^)#]+)\))re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), link); it != std::sregex_iterator(); ++it)
        if (!fs::exists(sourceDir() / "docs" / (*it)[1].str())) ghosts.insert((*it)[1]);
    // a table row must name a folder, not a file
    for (const std::string& row : mapRows(text))
        if (row.back() != '/' || !fs::is_directory(sourceDir() / row)) ghosts.insert(row);
    EXPECT_TRUE(ghosts.empty()) << "docs/architecture.md names what the tree does not hold:" << listed(ghosts);
}
