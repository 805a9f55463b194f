// Jet statement -> syntax tree -> bound tree -> engine text, cached by statement text.
#include "Translator.h"

#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "Binder.h"
#include "Parser.h"
#include "PostgresEmitter.h"
#include "SqliteEmitter.h"

namespace jetsql {

namespace {

constexpr std::size_t kMaxCached = 20000;

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// The first table a FROM clause reads, looking into derived tables and joins.
std::string firstTable(const ast::TableRef& r) {
    switch (r.kind) {
    case ast::TableRef::Kind::Table: return r.name;
    case ast::TableRef::Kind::Join: return firstTable(*r.left);
    case ast::TableRef::Kind::Derived: {
        const auto& from = r.query->cores.front().from;
        return from.empty() ? std::string() : firstTable(*from.front());
    }
    }
    return {};
}

StatementKind kindOf(ast::StatementKind k) {
    switch (k) {
    case ast::StatementKind::Select: return StatementKind::Select;
    case ast::StatementKind::Insert: return StatementKind::Insert;
    case ast::StatementKind::Update: return StatementKind::Update;
    case ast::StatementKind::Delete: return StatementKind::Delete;
    case ast::StatementKind::CreateTable: return StatementKind::CreateTable;
    case ast::StatementKind::DropTable: return StatementKind::DropTable;
    }
    return StatementKind::Select;
}

}  // namespace

struct Translator::Impl {
    std::shared_ptr<const Catalog> catalog;
    Engine engine = Engine::Sqlite;
    std::unique_ptr<ColumnCache> columns;
    std::shared_mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<const Translation>, TextHash, std::equal_to<>> cache;
};

Translator::Translator(std::shared_ptr<const Catalog> catalog, Engine engine) : d(std::make_unique<Impl>()) {
    d->catalog = std::move(catalog);
    d->engine = engine;
    d->columns = std::make_unique<ColumnCache>(d->catalog.get());
}
Translator::~Translator() = default;

std::shared_ptr<const Translation> Translator::translate(std::string_view jet) {
    {
        std::shared_lock lock(d->mutex);
        auto it = d->cache.find(jet);
        if (it != d->cache.end()) return it->second;
    }
    ast::Statement st = parseStatement(jet);
    bindStatement(st, *d->columns);
    auto t = std::make_shared<Translation>();
    t->kind = kindOf(st.kind);
    const std::size_t maxBytes = 4 * jet.size() + (1u << 20);
    t->sql = d->engine == Engine::Postgres ? emitPostgres(st, maxBytes) : emitSqlite(st, maxBytes);
    if (st.kind == ast::StatementKind::Select) {
        const auto& from = st.query->cores.front().from;
        if (!from.empty()) t->targetTable = firstTable(*from.front());
    } else {
        t->targetTable = st.table;
    }
    std::unique_lock lock(d->mutex);
    if (d->cache.size() >= kMaxCached) d->cache.clear();
    d->cache.emplace(std::string(jet), t);
    return t;
}

void Translator::clearCache() {
    std::unique_lock lock(d->mutex);
    d->cache.clear();
    d->columns->clear();
}

}  // namespace jetsql
