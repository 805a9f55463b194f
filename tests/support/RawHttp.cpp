/*
 * Speaks HTTP over plain sockets: connectTo opens a loopback connection, request formats a POST,
 * sendAll writes it, and readAnswer or closedByServer wait for the reply with poll under a
 * deadline. readAnswer keeps bytes past one answer in the caller's pending buffer, so pipelined
 * answers are read one at a time.
 */
#include "RawHttp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace rawhttp {

int connectTo(int port, const char* from) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (from) {
        sockaddr_in source{};
        source.sin_family = AF_INET;
        inet_pton(AF_INET, from, &source.sin_addr);
        // A source bound before connect is the address the server sees as the client's; the
        // destination is always 127.0.0.1.
        if (::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) {
            ::close(fd);
            return -1;
        }
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE.
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

std::string request(const std::string& path, const std::string& body, const std::string& extraHeaders) {
    return "POST " + path + " HTTP/1.1\r\nHost: x\r\nX-Session: raw\r\nContent-Type: application/json\r\n" +
           extraHeaders + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

Answer readAnswer(int fd, std::string& pending, std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    auto fill = [&] {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        // The time left is recomputed on each fill, so all waits together stay within `within`; a
        // timeout, poll error or closed connection ends the read with status 0.
        if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0) return false;
        char piece[4096];
        const ssize_t n = ::recv(fd, piece, sizeof piece, 0);
        if (n <= 0) return false;
        pending.append(piece, std::size_t(n));
        return true;
    };
    std::size_t end;
    while ((end = pending.find("\r\n\r\n")) == std::string::npos)
        if (!fill()) return {};
    Answer a;
    // Offset 9 skips "HTTP/1.1 ", so "HTTP/1.1 404 Not Found" gives 404.
    a.status = std::atoi(pending.c_str() + 9);
    const std::size_t length = pending.find("Content-Length: ");
    // A Content-Length found past the header block belongs to a later answer and is ignored;
    // without one the body is empty.
    const std::size_t size = length < end ? std::size_t(std::atoll(pending.c_str() + length + 16)) : 0;
    while (pending.size() < end + 4 + size)
        if (!fill()) return {};
    // head keeps the CRLF ending the last header line but not the blank line.
    a.head = pending.substr(0, end + 2);
    a.body = pending.substr(end + 4, size);
    pending.erase(0, end + 4 + size);
    return a;
}

bool closedByServer(int fd, std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    char piece[4096];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0) return false;
        const ssize_t n = ::recv(fd, piece, sizeof piece, 0);
        // Data still arriving is discarded; a zero or error from recv counts as closed.
        if (n <= 0) return true;
    }
}

}  // namespace rawhttp
