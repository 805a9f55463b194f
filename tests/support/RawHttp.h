#pragma once
// Bytes on a socket, for tests that play clients no library would be: slow,
// half-finished, from an address of their choosing, or reading nothing.

#include <chrono>
#include <string>

namespace rawhttp {

// A connection to the loopback port from a loopback address of the test's
// choosing (127.0.0.x), so that tests can play several client machines; -1
// when it cannot be made.
int connectTo(int port, const char* from = nullptr);
bool sendAll(int fd, const std::string& bytes);
// A POST with X-Session "raw" (and the extra header lines given, each ending in CRLF).
std::string request(const std::string& path, const std::string& body, const std::string& extraHeaders = {});

struct Answer {
    int status = 0;    // 0: the connection ended (or nothing came in time) before a whole answer
    std::string head;  // the status line and headers
    std::string body;
};
// Reads one answer from the socket; `pending` keeps bytes of later answers.
Answer readAnswer(int fd, std::string& pending, std::chrono::milliseconds within = std::chrono::seconds(20));
// True once the server has closed the connection (within the time given).
bool closedByServer(int fd, std::chrono::milliseconds within);

}  // namespace rawhttp
