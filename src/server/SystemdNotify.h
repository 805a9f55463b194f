#pragma once
// Tells systemd how the service stands (a unit of Type=notify): READY=1 once
// the server listens, STOPPING=1 when it begins to stop. Does nothing when
// the server was not started by systemd (no NOTIFY_SOCKET).

#include <string>

namespace server {

void notifySystemd(const std::string& state);

}  // namespace server
