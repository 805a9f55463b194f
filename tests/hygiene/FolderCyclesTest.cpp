// The folders of the client, the platform layer and the server include each
// other in one direction only: a folder never reaches itself through its
// includes. The files at the top of an area count as one more folder, "(top)",
// reached by their bare names ("ServerOptions.h").

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Graph = std::map<std::string, std::set<std::string>>;

fs::path sourceDir() { return fs::path(SHOPDESK_SOURCE_ROOT); }

// Folder -> sibling folders its files include ("data/TData.h" from registers/).
Graph includeGraph(const fs::path& root) {
    Graph graph;
    std::set<std::string> folders;
    std::set<std::string> topFiles;
    for (const auto& e : fs::directory_iterator(root)) {
        if (e.is_directory())
            folders.insert(e.path().filename().string());
        else
            topFiles.insert(e.path().filename().string());
    }
    const std::string top = "(top)";
    const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    auto scan = [&](const std::string& node, const fs::path& file) {
        std::ifstream in(file);
        std::string line;
        std::smatch m;
        while (std::getline(in, line)) {
            if (!std::regex_search(line, m, include)) continue;
            const std::string name = m[1];
            const auto slash = name.find('/');
            std::string target;
            if (slash != std::string::npos) target = name.substr(0, slash);
            // a bare name is the including file's neighbour first
            else if (!fs::exists(file.parent_path() / name) && topFiles.count(name))
                target = top;
            if (!target.empty() && target != node && (folders.count(target) || target == top))
                graph[node].insert(target);
        }
    };
    auto isSource = [](const fs::path& p) { return p.extension() == ".h" || p.extension() == ".cpp"; };
    graph[top];
    for (const std::string& name : topFiles)
        if (isSource(name)) scan(top, root / name);
    for (const std::string& folder : folders) {
        graph[folder];
        for (const auto& e : fs::recursive_directory_iterator(root / folder))
            if (e.is_regular_file() && isSource(e.path())) scan(folder, e.path());
    }
    return graph;
}

// One cycle as "a -> b -> a", or "" when the graph has none.
std::string findCycle(const Graph& graph) {
    std::map<std::string, int> state;  // 0 new, 1 on the path, 2 done
    std::vector<std::string> path;
    std::string found;
    std::function<bool(const std::string&)> visit = [&](const std::string& node) {
        state[node] = 1;
        path.push_back(node);
        for (const std::string& next : graph.at(node)) {
            if (state[next] == 1) {
                bool on = false;
                for (const std::string& p : path) {
                    if (p == next) on = true;
                    if (on) found += p + " -> ";
                }
                found += next;
                return true;
            }
            if (state[next] == 0 && visit(next)) return true;
        }
        path.pop_back();
        state[node] = 2;
        return false;
    };
    for (const auto& [node, edges] : graph)
        if (state[node] == 0 && visit(node)) return found;
    return {};
}

}  // namespace

TEST(FolderCycles, FindsACycleInAGraph) {
    const Graph acyclic{{"app", {"shell"}}, {"shell", {"data"}}, {"data", {}}};
    EXPECT_EQ(findCycle(acyclic), "");
    const Graph cyclic{{"registers", {"shell"}}, {"shell", {"data", "registers"}}, {"data", {}}};
    EXPECT_EQ(findCycle(cyclic), "registers -> shell -> registers");
}

TEST(FolderCycles, ClientPlatformAndServerFoldersIncludeInOneDirection) {
    for (const char* area : {"src/client", "src/platform", "src/server"}) {
        const Graph graph = includeGraph(sourceDir() / area);
        ASSERT_FALSE(graph.empty()) << area;
        EXPECT_EQ(findCycle(graph), "") << area;
    }
}

// The top of an area is a folder too: a file there that includes a folder
// whose files include it back by its bare name makes a circle, while a bare
// name that the including file's own folder holds stays inside that folder.
TEST(FolderCycles, TheTopOfAnAreaCountsAsAFolder) {
    const fs::path root = fs::temp_directory_path() /
                          ("folder-cycles-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(root);
    fs::create_directories(root / "db");
    fs::create_directories(root / "api");
    auto write = [&](const fs::path& p, const std::string& text) { std::ofstream(root / p) << text; };
    write("Notes.h", "#pragma once\n");
    write("main.cpp", "#include \"api/Calls.h\"\n");
    write("api/Calls.h", "#include \"db/Conn.h\"\n#include \"Notes.h\"\n");
    write("db/Conn.h", "#pragma once\n");
    write("db/Notes.h", "#pragma once\n");
    write("db/Conn.cpp", "#include \"Notes.h\"\n");
    const Graph graph = includeGraph(root);
    EXPECT_EQ(graph.at("db"), std::set<std::string>{}) << "db's own Notes.h";
    EXPECT_EQ(graph.at("api"), (std::set<std::string>{"(top)", "db"}));
    EXPECT_EQ(findCycle(graph), "(top) -> api -> (top)");
    fs::remove_all(root);
}
