#pragma once
// The SQLite side of DbConnection: one connection to an account set's file,
// with the house settings (WAL, full synchronous commits, busy timeout, the
// translator's functions), a prepared-statement cache and client mode as an
// authorizer.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "CancelScope.h"
#include "DbConnection.h"

struct sqlite3;
struct sqlite3_stmt;

namespace server {

class WriteGate;

class SqliteDb final : public DbConnection {
public:
    // How long a writer waits for the database's write lock.
    static constexpr std::chrono::seconds kBusyTimeout{10};

    enum class Mode { ReadWrite, ReadOnly };
    // Opens (creating when allowed) a database and applies the house settings.
    explicit SqliteDb(const std::string& path, Mode mode = Mode::ReadWrite, bool create = false);
    // A connection someone else opened and closes (tools and tests that hold a
    // plain handle): used as it is, no settings applied, left open.
    struct Borrowed {};
    SqliteDb(sqlite3* handle, Borrowed);
    ~SqliteDb() override;

    // The SQLite failure of a call that returned `code` (an extended result code).
    static SqlError error(const std::string& message, int code);

    sqlite3* handle() const { return db_; }
    const std::string& path() const { return path_; }

    jetsql::Engine engine() const override;
    void exec(std::string_view sql) override;
    std::unique_ptr<DbStatement> prepare(std::string_view sql) override;
    std::unique_ptr<DbStatement> prepareOnce(std::string_view sql) override;
    long long changes() const override;

    void begin() override;
    void commit() override;
    void rollback() override;

    std::vector<std::string> tableNames() override;
    std::vector<DescribedColumn> describeColumns() override;
    void beginSnapshot() override;
    void run(EngineWork& work) override;

    void setDeadline(std::chrono::steady_clock::time_point deadline) override;
    void clearDeadline() override;
    bool deadlinePassed() const override { return deadlinePassed_; }

private:
    friend class SqliteStatement;
    sqlite3_stmt* compile(std::string_view sql);
    void giveBack(std::string key, sqlite3_stmt* stmt);
    static int onProgress(void* self);
    void leaveGate();

    sqlite3* db_ = nullptr;
    bool owned_ = true;
    std::string path_;
    std::chrono::steady_clock::time_point deadline_{};
    bool deadlinePassed_ = false;
    CancelScope::Watch cancel_;
    std::unordered_map<std::string, sqlite3_stmt*> cache_;
    std::shared_ptr<WriteGate> gate_;  // this server's writers to the file, in order of arrival
    bool inGate_ = false;
};

}  // namespace server
