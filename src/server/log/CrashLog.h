#pragma once
// A fatal signal in the server (a fault in its own code or a library's)
// leaves one line in the server log naming the request that was running on
// the faulting thread, written from the signal handler with write(2) alone.
// The signal then takes its course (the handler that was there before, or
// the default: the process ends).

#include <cstdint>
#include <string>
#include <string_view>

namespace server::crashlog {

// Opens `path` for appending and installs the handlers (SIGSEGV, SIGBUS,
// SIGILL, SIGFPE, SIGABRT) once per process; later calls only move the log
// to `path`.
void install(const std::string& path);
// After the log was rotated: the line goes to the new file at `path` (only
// when the handlers are installed).
void follow(const std::string& path);

// The request the calling thread serves while it lives; also gives the
// thread the alternate signal stack a stack overflow needs to be reported.
class RequestMark {
public:
    RequestMark(std::string_view path, std::string_view session, std::uint64_t call);
    ~RequestMark();
    RequestMark(const RequestMark&) = delete;
    RequestMark& operator=(const RequestMark&) = delete;
};

}  // namespace server::crashlog
