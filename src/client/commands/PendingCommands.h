#pragma once
// The menu and navigation items whose windows are not built yet.

#include <QString>
#include <utility>
#include <vector>

namespace commands {

// Component name and caption of every item not yet available.
const std::vector<std::pair<QString, QString>>& pendingCommandList();

}  // namespace commands
