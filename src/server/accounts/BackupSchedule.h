#pragma once
// Scheduled backups: every listed account set copied while the shop works,
// daily at a time or at an interval, into <folder>/<AccountNo>/, keeping the
// newest so many per set. A round that fails for any set is logged and tried
// again an hour later (or at the interval, when that is shorter).

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace server {

class AccountRegistry;
class ErrorLog;
class ServerStatus;

class BackupSchedule {
public:
    struct Plan {
        std::string at;                 // "HH:MM" local time, daily
        std::chrono::seconds every{0};  // instead of `at`
        int keep = 14;
        std::string folder;  // created when missing
    };

    BackupSchedule(AccountRegistry& registry, ErrorLog& log, std::shared_ptr<ServerStatus> status, Plan plan);
    ~BackupSchedule();
    BackupSchedule(const BackupSchedule&) = delete;
    BackupSchedule& operator=(const BackupSchedule&) = delete;

    // Starts the schedule's thread; stop() (or the destructor) ends it, a
    // round in progress first finishing the set it copies.
    void start();
    void stop();

    // One round now: true when every listed set was copied.
    bool runRound();

    // The next daily time `at` ("HH:MM") after `now`, in local time.
    static std::chrono::system_clock::time_point nextDaily(std::chrono::system_clock::time_point now,
                                                           const std::string& at);

private:
    void backupOne(const std::string& accountNo, const std::string& stamp);
    void prune(const std::string& folder, const std::string& accountNo);

    AccountRegistry& registry_;
    ErrorLog& log_;
    std::shared_ptr<ServerStatus> status_;
    Plan plan_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace server
