#pragma once
// One import from a worksheet already read: the target's rules from the
// server, the plan, and, when every cell is sound, all statements in one
// server batch. Runs on any thread with a connection of its own.

#include "SheetImport.h"
#include "SheetReader.h"

#include "net/ServerError.h"

#include <functional>
#include <optional>

namespace platform {
class ServerConnection;
}

namespace sheetimport {

struct ImportOutcome {
    ImportPlan plan;
    bool stored = false;                                 // the server committed every statement
    bool cancelled = false;                              // stopped by the progress hook before anything was sent
    std::optional<platform::ServerError> serverFailure;  // nothing stored; item() names the statement
    std::optional<SheetReadError> mapFailure;            // the column map names no column of the table
};

class ImportJob {
public:
    struct Hooks {
        std::function<bool(int row, int rows)> progress;  // false cancels (only before sending)
        std::function<void()> sending;                    // the batch is about to go
    };
    static ImportOutcome run(platform::ServerConnection& connection, const QString& table, bool withId, bool keepRows,
                             const TAryTransInfo& map, const SheetTable& sheet, const Hooks& hooks = {});
};

}  // namespace sheetimport
