#include "StopSignals.h"

#include <pthread.h>
#include <signal.h>

#include <thread>

#include "HttpFront.h"

namespace server {

void serveUntilSignalled(HttpFront& front, const std::function<void()>& started) {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // The signal is taken by this thread only: no worker is ever interrupted
    // by it, and no thread is asked to wait for itself.
    std::thread waiter([&front, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        front.stop();
    });
    if (started) started();
    front.serve();
    // Serving ended without a signal (the socket failed): wake the waiter.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
}

}  // namespace server
