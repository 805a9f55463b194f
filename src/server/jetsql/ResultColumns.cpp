#include "ResultColumns.h"

#include <string>

#include "AsciiCase.h"

namespace jetsql {

using namespace ast;

namespace {

// A source of a select: a table of the catalog or a derived table.
struct Source {
    std::string name;                   // lower-case exposed name
    std::vector<ResultColumn> columns;  // names as declared or written
    bool known = true;                  // false: a table the catalog does not know
};

class Describer {
public:
    explicit Describer(const Catalog* catalog) : catalog_(catalog) {}

    // A compound select is named by its first select; as a derived table its
    // columns show those of its last select (SQLite's rule for declared
    // types), as the result of the statement those of its first.
    bool query(const Query& q, std::vector<ResultColumn>& out, bool derived = false) {
        if (!core(q.cores.front(), out)) return false;
        if (!derived || q.cores.size() == 1) return true;
        std::vector<ResultColumn> last;
        const bool same = core(q.cores.back(), last) && last.size() == out.size();
        for (std::size_t i = 0; i < out.size(); ++i) {
            out[i].table = same ? last[i].table : std::string();
            out[i].column = same ? last[i].column : std::string();
        }
        return true;
    }

private:
    const Catalog* catalog_;

    bool core(const SelectCore& c, std::vector<ResultColumn>& out) {
        std::vector<Source> sources;
        for (const auto& r : c.from)
            if (!add(*r, sources)) return false;
        int unnamed = 1000;
        for (const SelectItem& it : c.items) {
            const Expr& e = *it.expr;
            if (e.kind == ExprKind::Star) {
                const std::string q = lowerAscii(e.qualifier);
                for (const Source& s : sources) {
                    if (!q.empty() && s.name != q) continue;
                    if (!s.known) return false;
                    out.insert(out.end(), s.columns.begin(), s.columns.end());
                }
                continue;
            }
            ResultColumn col;
            const ResultColumn* shown = column(e, sources);
            if (shown) col = *shown;
            if (!it.alias.empty()) {
                col.name = it.alias;
            } else if (e.kind == ExprKind::Column) {
                if (!shown) col.name = e.text;
            } else {
                col.name = "Expr" + std::to_string(unnamed++);
            }
            out.push_back(std::move(col));
        }
        return true;
    }

    bool add(const TableRef& r, std::vector<Source>& out) {
        switch (r.kind) {
        case TableRef::Kind::Table: {
            Source s;
            s.name = lowerAscii(r.exposedName());
            std::vector<std::string> names;
            s.known = catalog_ && catalog_->tableColumns(r.name, names);
            for (auto& n : names) s.columns.push_back({n, r.name, n});
            out.push_back(std::move(s));
            return true;
        }
        case TableRef::Kind::Derived: {
            Source s;
            s.name = lowerAscii(r.alias);
            if (!query(*r.query, s.columns, true)) return false;
            out.push_back(std::move(s));
            return true;
        }
        case TableRef::Kind::Join: return add(*r.left, out) && add(*r.right, out);
        }
        return false;
    }

    // The source column an item shows unchanged, or nullptr.
    static const ResultColumn* column(const Expr& item, const std::vector<Source>& sources) {
        const Expr* e = &item;
        while (e->boundTo) e = e->boundTo;
        if (e->kind != ExprKind::Column) return nullptr;
        const std::string q = lowerAscii(e->qualifier);
        const std::string n = lowerAscii(e->text);
        for (const Source& s : sources) {
            if (!q.empty() && s.name != q) continue;
            for (const ResultColumn& c : s.columns)
                if (lowerAscii(c.name) == n) return &c;
        }
        return nullptr;
    }
};

}  // namespace

std::vector<ResultColumn> resultColumns(const Query& q, const Catalog* catalog) {
    std::vector<ResultColumn> out;
    if (!Describer(catalog).query(q, out)) out.clear();
    return out;
}

}  // namespace jetsql
