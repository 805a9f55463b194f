#include "PendingCommands.h"

namespace commands {

const std::vector<std::pair<QString, QString>>& pendingCommandList() {
    // Take an item out of this list in the change that registers its window.
    static const std::vector<std::pair<QString, QString>> items{
        {QStringLiteral("mnuFykz"), QStringLiteral("费用开支单")},
        {QStringLiteral("mnuQtsr"), QStringLiteral("其它收入单")},
    };
    return items;
}

}  // namespace commands
