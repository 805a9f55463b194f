/*
 * Runs a real server in a forked child and hands its port back to the parent through a pipe. The
 * child builds the account registry, API and HTTP front, and binds port 0 so that the system picks
 * a free port. It writes that port into the pipe, then serves until killed or, with
 * StopBy::Signal, until serveUntilSignalled returns, and leaves through _exit without returning.
 * The parent reads the port and may signal the child. It reaps the child in waitForExit, or else
 * kills and reaps it in the destructor.
 */
#include "ChildServer.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "accounts/AccountRegistry.h"
#include "api/ServerApi.h"
#include "http/HttpFront.h"
#include "http/StopSignals.h"

namespace {

[[noreturn]] void serveInChild(const std::string& root, const std::string& database, ChildServer::StopBy stopBy,
                               int threads, int portPipe) {
    int rc = 1;
    {
        server::AccountRegistry registry(root, database);
        server::ServerApi api(registry);
        server::HttpOptions options;
        options.port = 0;
        options.threads = threads;
        server::HttpFront front(api, options);
        const int port = front.bind();
        // Exit status 3 marks a failed pipe write; the parent then reads no port and keeps 0.
        if (write(portPipe, &port, sizeof port) != sizeof port) _exit(3);
        close(portPipe);
        if (stopBy == ChildServer::StopBy::Signal)
            server::serveUntilSignalled(front);
        else
            front.serve();
        rc = 0;
    }
    _exit(rc);
}

}  // namespace

ChildServer::ChildServer(const std::string& root, StopBy stopBy, int threads, const std::string& database) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        serveInChild(root, database, stopBy, threads, fds[1]);
    }
    // Once both write ends are closed, read returns short if the child exits without writing,
    // which leaves port 0. A failed fork leaves pid_ at -1 and skips the read.
    close(fds[1]);
    if (pid_ > 0 && read(fds[0], &port_, sizeof port_) != sizeof port_) port_ = 0;
    close(fds[0]);
}

ChildServer::~ChildServer() {
    // Nothing to do after a failed start, or once waitForExit has already reaped the child.
    if (pid_ <= 0 || reaped_) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

void ChildServer::signal(int sig) const {
    if (pid_ > 0 && !reaped_) kill(pid_, sig);
}

bool ChildServer::waitForExit(std::chrono::milliseconds within, int& status) {
    status = 0;
    if (pid_ <= 0 || reaped_) return reaped_;
    const auto deadline = std::chrono::steady_clock::now() + within;
    // Polls every 5 ms without blocking. Past the deadline the child is killed and reaped, and
    // status holds the result of that kill.
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            reaped_ = true;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    reaped_ = true;
    return true;
}
