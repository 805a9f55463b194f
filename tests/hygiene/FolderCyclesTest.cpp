// The folders of the client and of the platform layer include each other in
// one direction only: a folder never reaches itself through its includes.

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
    for (const auto& e : fs::directory_iterator(root))
        if (e.is_directory()) folders.insert(e.path().filename().string());
    const std::regex include(R"re(^\s*#\s*include\s*"([A-Za-z0-9_]+)/)re");
    for (const std::string& folder : folders) {
        graph[folder];
        for (const auto& e : fs::recursive_directory_iterator(root / folder)) {
            const std::string ext = e.path().extension().string();
            if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            std::ifstream in(e.path());
            std::string line;
            std::smatch m;
            while (std::getline(in, line))
                if (std::regex_search(line, m, include) && folders.count(m[1]) && m[1] != folder)
                    graph[folder].insert(m[1]);
        }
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

TEST(FolderCycles, ClientAndPlatformFoldersIncludeInOneDirection) {
    for (const char* area : {"src/client", "src/platform"}) {
        const Graph graph = includeGraph(sourceDir() / area);
        ASSERT_FALSE(graph.empty()) << area;
        EXPECT_EQ(findCycle(graph), "") << area;
    }
}
