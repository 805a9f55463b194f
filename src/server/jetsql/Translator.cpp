// Placeholder: passes statements through unchanged until the parser lands.
#include "Translator.h"

#include <cctype>
#include <mutex>
#include <unordered_map>

namespace jetsql {

struct Translator::Impl {
    std::shared_ptr<const Catalog> catalog;
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<const Translation>> cache;
};

Translator::Translator(std::shared_ptr<const Catalog> catalog) : d(std::make_unique<Impl>()) {
    d->catalog = std::move(catalog);
}
Translator::~Translator() = default;

std::shared_ptr<const Translation> Translator::translate(std::string_view jet) {
    auto t = std::make_shared<Translation>();
    t->sql = std::string(jet);
    std::string lower;
    for (char c : jet) lower += char(std::tolower(static_cast<unsigned char>(c)));
    auto firstWord = lower.substr(lower.find_first_not_of(" \t\r\n") == std::string::npos ? 0 : lower.find_first_not_of(" \t\r\n"));
    if (firstWord.rfind("insert", 0) == 0) t->kind = StatementKind::Insert;
    else if (firstWord.rfind("update", 0) == 0) t->kind = StatementKind::Update;
    else if (firstWord.rfind("delete", 0) == 0) t->kind = StatementKind::Delete;
    else if (firstWord.rfind("create", 0) == 0) t->kind = StatementKind::CreateTable;
    else if (firstWord.rfind("drop", 0) == 0) t->kind = StatementKind::DropTable;
    return t;
}

void Translator::clearCache() {
    std::lock_guard lock(d->mutex);
    d->cache.clear();
}

void registerFunctions(sqlite3*) {}

}  // namespace jetsql
