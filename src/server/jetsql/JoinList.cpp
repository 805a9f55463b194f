// The join-list form of a FROM clause:
//
//   from CGSHZB Z, GYS K, CK C, Z inner join K on Z.GYSID = K.ID, Z inner join C on Z.CKID = C.ID
//
// The plain items declare tables and their aliases; every later join item
// names declared sources by alias and adds one join to the tree that already
// holds its left side. The result is one join tree over the declared tables
// (not a cross product of the declarations with the joins). Declared tables
// that no join names stay separate items of the FROM list.
#include <algorithm>

#include "Parser.h"
#include "Translator.h"
#include "TreeLimits.h"

namespace jetsql {

using namespace ast;

namespace {

std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

struct Group {
    TableRefPtr tree;
    std::vector<std::string> names;  // lower-case exposed names in the tree
    bool alive = true;
};

class JoinListResolver {
public:
    explicit JoinListResolver(std::vector<TableRefPtr>& from) : from_(from) {}

    void run() {
        if (from_.size() < 2) return;
        bool anyReference = false;
        for (std::size_t i = 0; i < from_.size(); ++i) {
            TableRef& item = *from_[i];
            if (item.kind == TableRef::Kind::Join && referencesDeclared(item)) {
                anyReference = true;
                resolve(std::move(from_[i]));
            } else {
                Group g;
                collectNames(item, g.names);
                g.tree = std::move(from_[i]);
                groups_.push_back(std::move(g));
            }
        }
        if (!anyReference) {
            for (std::size_t i = 0; i < groups_.size(); ++i) from_[i] = std::move(groups_[i].tree);
            return;
        }
        from_.clear();
        for (Group& g : groups_)
            if (g.alive) from_.push_back(std::move(g.tree));
    }

private:
    std::vector<TableRefPtr>& from_;
    std::vector<Group> groups_;

    static void collectNames(const TableRef& r, std::vector<std::string>& out) {
        if (r.kind == TableRef::Kind::Join) {
            collectNames(*r.left, out);
            collectNames(*r.right, out);
        } else if (!r.exposedName().empty()) {
            out.push_back(lowerAscii(r.exposedName()));
        }
    }

    int findGroup(const std::string& lowerName) const {
        for (std::size_t g = 0; g < groups_.size(); ++g) {
            if (!groups_[g].alive) continue;
            const auto& n = groups_[g].names;
            if (std::find(n.begin(), n.end(), lowerName) != n.end()) return int(g);
        }
        return -1;
    }

    // A leaf that names an earlier declaration: a table reference without alias
    // whose name is the exposed name of a declared source.
    bool isReference(const TableRef& r) const {
        return r.kind == TableRef::Kind::Table && r.alias.empty() && findGroup(lowerAscii(r.name)) >= 0;
    }

    bool referencesDeclared(const TableRef& r) const {
        if (r.kind == TableRef::Kind::Join) return referencesDeclared(*r.left) || referencesDeclared(*r.right);
        return isReference(r);
    }

    // Returns the group that now holds the tree of r.
    int resolve(TableRefPtr r) {
        if (r->kind == TableRef::Kind::Join) {
            const std::size_t pos = r->pos;
            const int gl = resolve(std::move(r->left));
            const int gr = resolve(std::move(r->right));
            if (gl == gr)
                throw TranslateError(
                    "the join at position " + std::to_string(pos) + " joins sources that are already joined", pos);
            auto j = std::make_unique<TableRef>();
            j->kind = TableRef::Kind::Join;
            j->pos = pos;
            j->joinType = r->joinType;
            j->on = std::move(r->on);
            j->left = std::move(groups_[gl].tree);
            j->right = std::move(groups_[gr].tree);
            // The joins of several items meet in one tree: it may grow deeper than any of them.
            j->height = 1 + std::max({j->left->height, j->right->height, j->on ? j->on->height : 0});
            if (j->height > limits::kMaxTreeDepth)
                throw TranslateError("the statement is nested too deeply (more than " +
                                         std::to_string(limits::kMaxTreeDepth) + " levels) at position " +
                                         std::to_string(pos),
                                     pos);
            groups_[gl].tree = std::move(j);
            auto& names = groups_[gl].names;
            names.insert(names.end(), groups_[gr].names.begin(), groups_[gr].names.end());
            groups_[gr].alive = false;
            // Keep the merged tree where the earlier of the two declarations stood.
            if (gr < gl) std::swap(groups_[gl], groups_[gr]);
            return std::min(gl, gr);
        }
        if (isReference(*r)) return findGroup(lowerAscii(r->name));
        Group g;
        collectNames(*r, g.names);
        g.tree = std::move(r);
        groups_.push_back(std::move(g));
        return int(groups_.size() - 1);
    }
};

}  // namespace

void resolveJoinList(std::vector<TableRefPtr>& from) { JoinListResolver(from).run(); }

}  // namespace jetsql
