#include "PendingCommands.h"

namespace commands {

const std::vector<std::pair<QString, QString>>& pendingCommandList() {
    // Take an item out of this list in the change that registers its window.
    static const std::vector<std::pair<QString, QString>> items{};
    return items;
}

}  // namespace commands
