#pragma once
// A network receipt printer for tests: listens on 127.0.0.1, answers the
// paper sensor query (DLE EOT 4) with the status it is given, and keeps the
// bytes of each connection as one job. Runs on a thread of its own, so that
// a till waiting on it is answered as by a real printer.

#include <QByteArray>
#include <QList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

class FakeReceiptPrinter {
public:
    // Listens on `port` (0: any free port).
    explicit FakeReceiptPrinter(quint16 port = 0, unsigned char paperStatus = 0x12) : m_status(paperStatus) {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listen, 4);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~FakeReceiptPrinter() {
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
    }

    quint16 port() const { return m_port; }
    QList<QByteArray> jobs() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_jobs;
    }
    // Waits until `n` jobs are complete (their connection closed).
    bool waitForJobs(int n, int ms = 5000) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            if (jobs().size() >= n) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // A port nobody listens on: a printer switched off.
    static quint16 deadPort() {
        FakeReceiptPrinter p;
        return p.port();
    }

private:
    void run() {
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int c = ::accept(m_listen, nullptr, nullptr);
            if (c < 0) continue;
            QByteArray job;
            char buf[4096];
            while (!m_stop) {
                pollfd q{c, POLLIN, 0};
                if (::poll(&q, 1, 50) <= 0) continue;
                const ssize_t n = ::read(c, buf, sizeof buf);
                if (n <= 0) break;
                job.append(buf, n);
                if (job.endsWith(QByteArray("\x10\x04\x04", 3))) (void)!::write(c, &m_status, 1);
            }
            ::close(c);
            std::lock_guard<std::mutex> lock(m_mutex);
            m_jobs.append(job);
        }
    }

    unsigned char m_status;
    int m_listen = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    QList<QByteArray> m_jobs;
};
