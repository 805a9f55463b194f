// Destruction of syntax trees by an explicit work list: a statement of tens of
// thousands of terms must not exhaust the stack while it is freed.
#include "Ast.h"

namespace jetsql::ast {

Expr::~Expr() {
    std::vector<ExprPtr> pending;
    for (auto& a : args)
        if (a) pending.push_back(std::move(a));
    while (!pending.empty()) {
        ExprPtr e = std::move(pending.back());
        pending.pop_back();
        for (auto& a : e->args)
            if (a) pending.push_back(std::move(a));
        // e now holds no arguments; its subquery (nesting is bounded by the
        // parser) is freed with it.
    }
}

TableRef::~TableRef() {
    std::vector<TableRefPtr> pending;
    if (left) pending.push_back(std::move(left));
    if (right) pending.push_back(std::move(right));
    while (!pending.empty()) {
        TableRefPtr r = std::move(pending.back());
        pending.pop_back();
        if (r->left) pending.push_back(std::move(r->left));
        if (r->right) pending.push_back(std::move(r->right));
    }
}

}  // namespace jetsql::ast
