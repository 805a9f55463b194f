#pragma once
// One import from a worksheet already read: the target's rules from the
// server, the plan, and, when every cell is sound, all statements in one
// server batch, each run of statements that share a text sent as that text
// once with the rows' values. Runs on any thread with a connection of its own.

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
    std::optional<platform::ServerError> serverFailure;  // nothing stored
    int failedStatement = -1;                            // the statement of the plan the server refused, if named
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
