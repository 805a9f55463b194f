/*
 * Writes one line to a log file and to stderr when the process takes a fatal signal, naming the
 * request the faulting thread was serving, then lets the signal take its course. install opens or
 * replaces the log descriptor and, once per process, installs the handler for the signals in
 * kSignals, keeping the actions it replaced in `previous`. follow re-points the same descriptor
 * number at a new path, so the handler never sees a closed number. A RequestMark lives for each
 * request on the serving thread: it fills the thread's mark text and flag, and makes sure the
 * thread has an alternate stack so the handler can still run after a stack overflow. The handler
 * itself uses only fixed buffers and write(2).
 */
#include "CrashLog.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace server::crashlog {

namespace {

// Indexed in step with `previous`: previous[i] holds the action that was in place for kSignals[i].
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr std::size_t kMarkBytes = 200;
constexpr std::size_t kAltStackBytes = 64u << 10;

// -1 while no log file is open; the handler then writes to stderr only.
std::atomic<int> logFd{-1};
struct sigaction previous[std::size(kSignals)];
std::once_flag installed;

// thread_local, so the handler, running on the faulting thread, reports that thread's request.
thread_local char requestText[kMarkBytes];
thread_local bool serving = false;

// The thread's alternate signal stack, made on its first request and given
// back when the thread ends.
struct AltStack {
    void* memory = nullptr;
    // The stack is disabled before it is unmapped, so a signal arriving in between cannot land on
    // freed memory.
    ~AltStack() {
        if (!memory) return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        munmap(memory, kAltStackBytes);
    }
    // Does nothing when the thread already has an enabled alternate stack. When mapping or
    // installing fails, the thread goes without one.
    void ensure() {
        if (memory) return;
        stack_t current{};
        if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;  // someone else's
        void* m = mmap(nullptr, kAltStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED) return;
        stack_t st{};
        st.ss_sp = m;
        st.ss_size = kAltStackBytes;
        if (sigaltstack(&st, nullptr) != 0) {
            munmap(m, kAltStackBytes);
            return;
        }
        memory = m;
    }
};
thread_local AltStack altStack;

// Only async-signal-safe work from here on: fixed buffers and write(2).
struct Line {
    // At most 511 bytes are filled and no terminator is written; `used` is the length passed to
    // write, and longer text is cut off.
    char text[512];
    std::size_t used = 0;
    void add(const char* s) {
        while (*s && used < sizeof text - 1) text[used++] = *s++;
    }
    // Digits are produced least significant first, zero-padded to `width`, then copied back in
    // reverse: number(7, 2) writes "07", and 0 writes "0".
    void number(unsigned long long n, int width = 0) {
        char digits[24];
        int k = 0;
        do {
            digits[k++] = char('0' + n % 10);
            n /= 10;
        } while (n && k < 24);
        while (k < width && k < 24) digits[k++] = '0';
        while (k > 0 && used < sizeof text - 1) text[used++] = digits[--k];
    }
};

// yyyy-mm-ddThh:mm:ssZ, as the log's other lines (days to a civil date
// without the C library, which may not be called here).
void addTimestamp(Line& line) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const long long secs = now.tv_sec;
    long long days = secs / 86400;
    const long long rest = secs % 86400;
    // Shifts day 0 to 0000-03-01 so each leap day falls at the end of a March-based year; 146097
    // days make one 400-year era. For secs = 0: days 719468, era 4, doe 135080, yoe 369, doy 306,
    // mp 10, d 1, m 1, y 1970, giving 1970-01-01.
    days += 719468;
    const long long era = days / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long d = doy - (153 * mp + 2) / 5 + 1;
    const long long m = mp < 10 ? mp + 3 : mp - 9;
    const long long y = yoe + era * 400 + (m <= 2);
    line.number(static_cast<unsigned long long>(y), 4);
    line.add("-");
    line.number(static_cast<unsigned long long>(m), 2);
    line.add("-");
    line.number(static_cast<unsigned long long>(d), 2);
    line.add("T");
    line.number(static_cast<unsigned long long>(rest / 3600), 2);
    line.add(":");
    line.number(static_cast<unsigned long long>(rest / 60 % 60), 2);
    line.add(":");
    line.number(static_cast<unsigned long long>(rest % 60), 2);
    line.add("Z");
}

const char* signalName(int sig) {
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

void onFatalSignal(int sig, siginfo_t* info, void* context) {
    // write may change errno. The interrupted code gets back the value it had.
    const int savedErrno = errno;
    Line line;
    addTimestamp(line);
    line.add(" fatal ");
    line.add(signalName(sig));
    line.add(" (");
    line.number(static_cast<unsigned long long>(sig));
    line.add(") ");
    // `serving` is false on threads with no live RequestMark.
    if (serving) {
        line.add("while serving ");
        line.add(requestText);
    } else {
        line.add("outside any request");
    }
    line.add("; the server stops\n");
    const int fd = logFd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        [[maybe_unused]] const auto n = ::write(fd, line.text, line.used);
    }
    [[maybe_unused]] const auto e = ::write(STDERR_FILENO, line.text, line.used);

    // The signal takes its course: the handler that was there before us
    // (a sanitizer's report, say), or the default action.
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        if (kSignals[i] != sig) continue;
        const struct sigaction& before = previous[i];
        // The previous action runs only when it was a real function: an SA_SIGINFO handler with
        // its full arguments, or a plain handler other than default or ignore.
        if ((before.sa_flags & SA_SIGINFO) && before.sa_sigaction) {
            before.sa_sigaction(sig, info, context);
        } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN && before.sa_handler) {
            before.sa_handler(sig);
        }
    }
    // Restores the default action, so the repeated fault or the re-raise below ends the process
    // instead of coming back here.
    signal(sig, SIG_DFL);
    errno = savedErrno;
    // A fault repeats on return and now ends the process; a signal sent by
    // someone is sent again.
    if (!info || info->si_code <= 0) raise(sig);
}

}  // namespace

void follow(const std::string& path) {
    // Does nothing until install has opened a log file.
    if (logFd.load() < 0 || path.empty()) return;
    // Appending, owner-only, and not inherited across exec.
    const int fresh = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fresh < 0) return;
    ::dup2(fresh, logFd.load());  // the handler may be using the old number this moment
    ::close(fresh);
}

void install(const std::string& path) {
    // The first file opened becomes logFd. Later paths are moved onto that same number with dup2.
    // A failed open leaves the current file, or stderr alone, in place.
    if (!path.empty()) {
        const int fresh = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fresh >= 0) {
            const int old = logFd.load();
            if (old >= 0) {
                ::dup2(fresh, old);  // the handler may be using the old number this moment
                ::close(fresh);
            } else {
                logFd.store(fresh);
            }
        }
    }
    // Handlers are installed on the first call only, even when the path is empty or could not be
    // opened.
    std::call_once(installed, [] {
        for (std::size_t i = 0; i < std::size(kSignals); ++i) {
            struct sigaction sa {};
            sa.sa_sigaction = onFatalSignal;
            // SA_ONSTACK runs the handler on the thread's alternate stack when it has one.
            sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
            sigemptyset(&sa.sa_mask);
            sigaction(kSignals[i], &sa, &previous[i]);
        }
    });
}

RequestMark::RequestMark(std::string_view path, std::string_view session, std::uint64_t call) {
    altStack.ensure();
    // Client texts shown as printable ASCII only, and short.
    std::size_t used = 0;
    // Client text keeps only printable ASCII other than space; every other byte, space included,
    // becomes '?'. Each piece is capped at `most` bytes and the whole at kMarkBytes - 1, leaving
    // room for the terminator.
    auto add = [&used](std::string_view s, std::size_t most, bool fromClient) {
        for (std::size_t k = 0; k < s.size() && k < most && used + 1 < kMarkBytes; ++k) {
            const char c = s[k];
            requestText[used++] = !fromClient || (c > ' ' && c < 127) ? c : '?';
        }
    };
    add(path, 60, true);
    add(" session=", 16, false);
    // Example: path "/api/x", empty session, call 7 gives "/api/x session=- call=7".
    add(session.empty() ? std::string_view("-") : session, 64, true);
    add(" call=", 8, false);
    add(std::to_string(call), 24, false);
    requestText[used] = '\0';
    // Set only after the text is complete and terminated.
    serving = true;
}

// Only the flag is cleared; the text stays until the next mark overwrites it.
RequestMark::~RequestMark() { serving = false; }

}  // namespace server::crashlog
