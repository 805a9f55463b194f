/*
 * Resolves names in a parsed statement against per-table column lists from a shared ColumnCache.
 * It marks bare names meaning an earlier select-list alias, ORDER BY terms on integer columns, and
 * LIKE terms a search table can serve. Each select core gets a Scope of its sources chained to the
 * enclosing query's scope, so subqueries see outer columns. The walk counts its own depth and
 * throws TranslateError past the tree limit.
 */
#include "Binder.h"
#include "AsciiCase.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "Translator.h"
#include "TreeLimits.h"

namespace jetsql {

using namespace ast;

namespace {

// One name the statement can use for rows: either a table with its integer and searchable lists,
// or a derived table whose columns are its query's output names and whose table field is empty.
struct Source {
    std::string name;                                                      // lower-case exposed name
    std::shared_ptr<const std::vector<std::string>> columns;               // lower-case
    std::shared_ptr<const std::vector<std::string>> integers = nullptr;    // lower-case; tables only
    std::string table = {};                                                // tables only: the table's name
    std::shared_ptr<const std::vector<std::string>> searchable = nullptr;  // lower-case; tables only
};

bool contains(const std::shared_ptr<const std::vector<std::string>>& names, const std::string& lname) {
    return names && std::find(names->begin(), names->end(), lname) != names->end();
}

struct Scope {
    std::vector<Source> sources;
    const Scope* parent = nullptr;
    // The column names of the sources, gathered once: a statement of many
    // names over many tables must not cost their product.
    std::unordered_set<std::string> names;

    void gatherNames() {
        for (const Source& src : sources) names.insert(src.columns->begin(), src.columns->end());
    }
    // Looks through this scope and every enclosing one, so a column an outer query's sources
    // supply counts here too.
    bool hasColumn(const std::string& lname) const {
        for (const Scope* s = this; s; s = s->parent)
            if (s->names.count(lname)) return true;
        return false;
    }
};

// A select list's aliases (lower case) and the first item that carries each.
struct SelectList {
    const SelectCore* core = nullptr;
    std::unordered_map<std::string, std::size_t> firstWithAlias;

    // emplace keeps the first index for a repeated alias: with items a AS x, b AS x, x maps to 0.
    explicit SelectList(const SelectCore& c) : core(&c) {
        for (std::size_t i = 0; i < c.items.size(); ++i)
            if (!c.items[i].alias.empty()) firstWithAlias.emplace(lowerAscii(c.items[i].alias), i);
    }
};

// The parser bounds the tree's height; an alias used as a value is walked
// where it is used, so the walk still counts its own depth.
constexpr int kMaxDepth = limits::kMaxTreeDepth;

class Binder {
public:
    explicit Binder(ColumnCache& columns) : columns_(columns) {}

    // Expressions of the statement itself are bound against its target table alone, under its
    // alias when given. A query part is bound separately, with no outer scope.
    void statement(Statement& st) {
        Scope scope;
        if (!st.table.empty()) {
            Source s;
            s.name = lowerAscii(st.tableAlias.empty() ? st.table : st.tableAlias);
            s.columns = columns_.columns(st.table);
            scope.sources.push_back(std::move(s));
        }
        scope.gatherNames();
        if (st.query) query(*st.query, nullptr);
        for (auto& row : st.rows)
            for (auto& e : row) expr(*e, scope, nullptr, 0);
        for (auto& a : st.assignments) expr(*a.value, scope, nullptr, 0);
        if (st.where) expr(*st.where, scope, nullptr, 0);
    }

private:
    ColumnCache& columns_;
    int depth_ = 0;

    // Output column names of a query (those of its first select).
    std::vector<std::string> outputColumns(const Query& q, const std::vector<Source>& coreSources) {
        std::vector<std::string> out;
        // Only the first select's items name the output. An item that is not aliased, a column or
        // a star adds no name.
        const SelectCore& c = q.cores.front();
        for (const SelectItem& it : c.items) {
            if (!it.alias.empty()) {
                out.push_back(lowerAscii(it.alias));
            } else if (it.expr->kind == ExprKind::Column) {
                out.push_back(lowerAscii(it.expr->text));
            } else if (it.expr->kind == ExprKind::Star) {
                // A star expands to the columns of every matching source, and t.* takes only the
                // source exposed as t. Example: * over a(x, y) and b(z) gives x, y, z.
                const std::string q = lowerAscii(it.expr->qualifier);
                for (const Source& s : coreSources)
                    if (q.empty() || s.name == q) out.insert(out.end(), s.columns->begin(), s.columns->end());
            }
        }
        return out;
    }

    void sources(TableRef& r, const Scope* outer, std::vector<Source>& out) {
        switch (r.kind) {
        case TableRef::Kind::Table:
            out.push_back({lowerAscii(r.exposedName()), columns_.columns(r.name), columns_.integerColumns(r.name),
                           r.name, columns_.searchColumns(r.name)});
            break;
        case TableRef::Kind::Derived: {
            // A derived table's query sees the enclosing query's scope, not the sibling sources of
            // the same FROM.
            std::vector<Source> inner = query(*r.query, outer);
            out.push_back({lowerAscii(r.alias),
                           std::make_shared<const std::vector<std::string>>(outputColumns(*r.query, inner))});
            break;
        }
        case TableRef::Kind::Join:
            sources(*r.left, outer, out);
            sources(*r.right, outer, out);
            break;
        }
    }

    // Binds a query; returns the sources of its first select.
    std::vector<Source> query(Query& q, const Scope* outer) {
        std::vector<Source> first;
        for (std::size_t ci = 0; ci < q.cores.size(); ++ci) {
            SelectCore& c = q.cores[ci];
            Scope scope;
            scope.parent = outer;
            // All sources of the FROM are gathered before any ON condition is bound, so an ON term
            // may name a column of any source in the list.
            for (auto& r : c.from) sources(*r, outer, scope.sources);
            scope.gatherNames();
            for (auto& r : c.from) joinConditions(*r, scope);
            const SelectList list(c);
            // Each item passes its own index as self, so a bare name can use only the alias of an
            // item before it.
            for (std::size_t i = 0; i < c.items.size(); ++i) expr(*c.items[i].expr, scope, &list, i);
            if (c.where) expr(*c.where, scope, nullptr, 0);
            for (auto& g : c.groupBy) expr(*g, scope, nullptr, 0);
            if (c.having) expr(*c.having, scope, nullptr, 0);
            if (ci == 0) {
                for (auto& o : q.orderBy) {
                    expr(*o.expr, scope, nullptr, 0);
                    // Integer marking is done only for a single select; a UNION's ORDER BY is left
                    // unmarked.
                    if (q.cores.size() == 1) markIntegerColumn(*o.expr, scope, list);
                }
                first = std::move(scope.sources);
            }
        }
        return first;
    }

    // A sort term that names one integer column of the query's own tables.
    static void markIntegerColumn(Expr& e, const Scope& scope, const SelectList& items) {
        if (e.kind != ExprKind::Column || e.boundTo) return;
        const std::string lname = lowerAscii(e.text);
        const std::string q = lowerAscii(e.qualifier);
        // a bare name may mean a result column of that name
        if (q.empty() && items.firstWithAlias.count(lname)) return;
        const Source* found = nullptr;
        for (const Source& s : scope.sources) {
            // With a qualifier the source must be exposed under that name; a bare name matches
            // each source that has the column. A second match means ambiguous, and nothing is
            // marked.
            if (!q.empty() ? s.name != q : !contains(s.columns, lname)) continue;
            if (found) return;  // ambiguous
            found = &s;
        }
        e.integerColumn = found && contains(found->integers, lname);
    }

    void joinConditions(TableRef& r, const Scope& scope) {
        if (r.kind != TableRef::Kind::Join) return;
        joinConditions(*r.left, scope);
        joinConditions(*r.right, scope);
        expr(*r.on, scope, nullptr, 0);
    }

    // items/self: the select list whose earlier aliases a bare name may use.
    void expr(Expr& e, const Scope& scope, const SelectList* items, std::size_t self) {
        // Counts depth across nested expressions and subqueries alike. On overflow the counter is
        // put back before throwing, since the Leave guard is not yet in place.
        if (++depth_ > kMaxDepth) {
            --depth_;
            throw TranslateError("the statement is nested too deeply (at position " + std::to_string(e.pos) + ")",
                                 e.pos);
        }
        struct Leave {
            int& d;
            ~Leave() { --d; }
        } leave{depth_};
        if (e.kind == ExprKind::Column && e.qualifier.empty() && items) {
            const std::string lname = lowerAscii(e.text);
            // A bare name binds to an alias only when no column of this or any enclosing scope has
            // that name, so a real column wins.
            if (!scope.hasColumn(lname)) {
                const auto it = items->firstWithAlias.find(lname);
                if (it != items->firstWithAlias.end() && it->second < self)
                    e.boundTo = items->core->items[it->second].expr.get();
            }
        }
        for (auto& a : e.args) expr(*a, scope, items, self);
        if (e.query) query(*e.query, &scope);
        if (e.kind == ExprKind::Like && !e.negated) markSearchable(e, scope);
    }

    // A LIKE on a column that a search table covers (see Catalog::searchColumns).
    static void markSearchable(Expr& e, const Scope& scope) {
        const Expr& col = *e.args[0];
        if (col.kind != ExprKind::Column || col.boundTo) return;
        const std::string lname = lowerAscii(col.text);
        const std::string q = lowerAscii(col.qualifier);
        // Tries the nearest scope first and stops at the first scope holding a match. An ambiguous
        // match marks nothing and stops the search there.
        for (const Scope* s = &scope; s; s = s->parent) {
            const Source* found = nullptr;
            for (const Source& src : s->sources) {
                if (!q.empty() ? src.name != q : !contains(src.columns, lname)) continue;
                if (found) return;  // ambiguous
                found = &src;
            }
            if (!found) continue;
            // Marks only a real table whose search columns include this one and which has an id
            // column. A match that fails these tests still ends the search.
            if (!found->table.empty() && contains(found->searchable, lname) && contains(found->columns, "id")) {
                e.searchTable = found->table + Catalog::kSearchTableSuffix;
                e.searchOwner = found->name;
            }
            return;
        }
    }
};

}  // namespace

std::shared_ptr<const std::vector<std::string>> ColumnCache::columns(const std::string& table) {
    const std::string key = lowerAscii(table);
    {
        std::lock_guard lock(mutex_);
        auto it = tables_.find(key);
        // The hit check holds the lock, but a miss reads the catalog without it. Two threads may
        // then fetch the same table, and emplace keeps whichever list was stored first.
        if (it != tables_.end()) return it->second;
    }
    std::vector<std::string> cols;
    // With no catalog, or a table it does not know, an empty list is cached.
    if (catalog_ && catalog_->tableColumns(table, cols))
        for (auto& c : cols) c = lowerAscii(c);
    else
        cols.clear();
    auto shared = std::make_shared<const std::vector<std::string>>(std::move(cols));
    std::lock_guard lock(mutex_);
    // At 4096 entries the whole map is dropped, not one entry. Lists already handed out stay valid
    // through shared ownership.
    if (tables_.size() >= 4096) tables_.clear();  // names of tables that do not exist pile up otherwise
    tables_.emplace(key, shared);
    return shared;
}

std::shared_ptr<const std::vector<std::string>> ColumnCache::integerColumns(const std::string& table) {
    const std::string key = lowerAscii(table);
    {
        std::lock_guard lock(mutex_);
        auto it = integers_.find(key);
        if (it != integers_.end()) return it->second;
    }
    std::vector<std::string> cols;
    if (catalog_ && catalog_->integerColumns(table, cols))
        for (auto& c : cols) c = lowerAscii(c);
    else
        cols.clear();
    auto shared = std::make_shared<const std::vector<std::string>>(std::move(cols));
    std::lock_guard lock(mutex_);
    if (integers_.size() >= 4096) integers_.clear();
    integers_.emplace(key, shared);
    return shared;
}

std::shared_ptr<const std::vector<std::string>> ColumnCache::searchColumns(const std::string& table) {
    const std::string key = lowerAscii(table);
    {
        std::lock_guard lock(mutex_);
        auto it = searchable_.find(key);
        if (it != searchable_.end()) return it->second;
    }
    std::vector<std::string> cols;
    if (catalog_ && catalog_->searchColumns(table, cols))
        for (auto& c : cols) c = lowerAscii(c);
    else
        cols.clear();
    auto shared = std::make_shared<const std::vector<std::string>>(std::move(cols));
    std::lock_guard lock(mutex_);
    if (searchable_.size() >= 4096) searchable_.clear();
    searchable_.emplace(key, shared);
    return shared;
}

// Empties all three maps, so the next lookup of each table reads the catalog again; lists already
// returned stay with their holders.
void ColumnCache::clear() {
    std::lock_guard lock(mutex_);
    tables_.clear();
    integers_.clear();
    searchable_.clear();
}

// A fresh Binder per statement, so its depth counter starts at zero.
void bindStatement(Statement& st, ColumnCache& columns) { Binder(columns).statement(st); }

}  // namespace jetsql
