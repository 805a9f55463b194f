/*
 * A process-wide sink behind g_mutex receives server notes; an empty sink sends them to standard
 * error.
 */
#include "ServerNotes.h"

#include <iostream>
#include <mutex>

namespace server {

namespace {
std::mutex g_mutex;
std::function<void(const std::string&)> g_sink;
}  // namespace

void setServerNotes(std::function<void(const std::string&)> sink) {
    std::lock_guard lock(g_mutex);
    g_sink = std::move(sink);
}

void serverNote(const std::string& text) {
    std::function<void(const std::string&)> sink;
    {
        std::lock_guard lock(g_mutex);
        // The sink is copied under the lock and called outside it, so a slow sink blocks no other
        // thread.
        sink = g_sink;
    }
    if (sink)
        sink(text);
    else
        std::cerr << "shopdesk-server: " << text << "\n";
}

}  // namespace server
