#pragma once
// A relay between a till and the test server that decides the fate of each
// call: passed on, its answer lost (the server did the work, the till waits in
// vain), or refused without reaching the server.

#include <httplib.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class AnswerRelay {
public:
    enum class Fate { Pass, LoseAnswer, Refuse };
    using Judge = std::function<Fate(const std::string& path, const std::string& body)>;

    // `lostFor`: how long a lost answer is held back (longer than the till waits).
    AnswerRelay(int upstreamPort, std::chrono::milliseconds lostFor) : m_upstream(upstreamPort), m_lostFor(lostFor) {
        m_relay.Post(R"(/v1/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            const Fate fate = judge(req.path, req.body);
            if (fate == Fate::Refuse) {
                res.status = 503;
                res.set_content(R"({"error":"relay refused","code":"resource"})", "application/json");
                return;
            }
            httplib::Client upstream("127.0.0.1", m_upstream);
            upstream.set_read_timeout(30, 0);
            httplib::Headers headers;
            for (const char* name : {"X-Session", "X-Token"})
                if (req.has_header(name)) headers.emplace(name, req.get_header_value(name));
            auto answer = upstream.Post(req.path, headers, req.body, "application/json");
            if (fate == Fate::LoseAnswer) std::this_thread::sleep_for(m_lostFor);
            res.status = answer ? answer->status : 502;
            res.set_content(answer ? answer->body : std::string(), "application/json");
        });
        m_port = m_relay.bind_to_any_port("127.0.0.1");
        m_serving = std::thread([this] { m_relay.listen_after_bind(); });
        while (!m_relay.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~AnswerRelay() {
        m_relay.stop();
        m_serving.join();
    }

    int port() const { return m_port; }
    void setJudge(Judge j) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_judge = std::move(j);
    }

private:
    Fate judge(const std::string& path, const std::string& body) {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_judge ? m_judge(path, body) : Fate::Pass;
    }

    int m_upstream;
    std::chrono::milliseconds m_lostFor;
    httplib::Server m_relay;
    int m_port = 0;
    std::thread m_serving;
    std::mutex m_lock;
    Judge m_judge;
};
