/*
 * Sends a status line such as READY=1 as one datagram to the socket named by NOTIFY_SOCKET, and
 * quietly does nothing when the variable is missing or malformed or the socket cannot be made.
 */
#include "SystemdNotify.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace server {

void notifySystemd(const std::string& state) {
    const char* path = std::getenv("NOTIFY_SOCKET");
    if (path == nullptr || (path[0] != '/' && path[0] != '@')) return;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t length = std::strlen(path);
    // The path must fit sun_path.
    if (length >= sizeof address.sun_path) return;
    std::memcpy(address.sun_path, path, length);
    // A leading '@' names an abstract socket, whose address starts with a zero byte; the length
    // passed excludes any terminator.
    if (path[0] == '@') address.sun_path[0] = '\0';  // an abstract socket
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    ::sendto(fd, state.data(), state.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address),
             socklen_t(offsetof(sockaddr_un, sun_path) + length));
    ::close(fd);
}

}  // namespace server
