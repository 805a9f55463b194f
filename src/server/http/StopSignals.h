#pragma once
// Serving until the process is told to stop (SIGINT, SIGTERM).

#include <functional>

namespace server {

class HttpFront;

// Blocks SIGINT and SIGTERM in the calling thread (and so in every thread it
// starts later), serves, and stops the front from one waiting thread when the
// first of them arrives; later ones stay blocked, so a second Ctrl+C cannot
// cut the stop short. Call before any other thread exists. Returns when the
// front has stopped. `started` runs once the signals are blocked, before
// serving: threads it starts leave the signals to the waiting thread too.
void serveUntilSignalled(HttpFront& front, const std::function<void()>& started = {});

}  // namespace server
