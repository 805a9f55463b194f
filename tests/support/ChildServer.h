#pragma once
// A real server in a forked child process, serving HTTP on a free loopback
// port over a given data root: for tests that kill or signal the server while
// clients write. Prepare the data root (an AccountRegistry on it) before any
// thread exists, then fork before the test starts threads of its own.

#include <sys/types.h>

#include <chrono>
#include <string>

class ChildServer {
public:
    enum class StopBy {
        Kill,    // serves until killed
        Signal,  // stops cleanly on SIGINT/SIGTERM, exit status 0
    };

    // `database`: the PostgreSQL database that holds the account sets (empty: files under root).
    explicit ChildServer(const std::string& root, StopBy stopBy = StopBy::Kill, int threads = 4,
                         const std::string& database = {});
    // Kills the child if it still runs and reaps it.
    ~ChildServer();
    ChildServer(const ChildServer&) = delete;
    ChildServer& operator=(const ChildServer&) = delete;

    pid_t pid() const { return pid_; }
    int port() const { return port_; }  // 0 when the child did not come up

    void signal(int sig) const;
    // Waits until the child ends; false (and the child killed) when it did not
    // end within the time. The exit status comes back in `status`.
    bool waitForExit(std::chrono::milliseconds within, int& status);

private:
    pid_t pid_ = -1;
    int port_ = 0;
    bool reaped_ = false;
};
