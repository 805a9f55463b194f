#pragma once
// What the health call tells about the running server beyond its requests:
// how long it has run and how the scheduled backups went.

#include <chrono>
#include <mutex>
#include <string>

namespace server {

class ServerStatus {
public:
    std::chrono::seconds uptime() const {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started_);
    }
    // A backup round ended at `when` (ISO time, UTC); `ok`: every set was copied.
    void backupRound(const std::string& when, bool ok) {
        std::lock_guard lock(mutex_);
        (ok ? lastBackup_ : lastFailure_) = when;
    }
    // The end of the last round that copied every set ("" when none yet).
    std::string lastBackup() const {
        std::lock_guard lock(mutex_);
        return lastBackup_;
    }
    // The end of the last round that failed ("" when none).
    std::string lastBackupFailure() const {
        std::lock_guard lock(mutex_);
        return lastFailure_;
    }

private:
    const std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    mutable std::mutex mutex_;
    std::string lastBackup_;
    std::string lastFailure_;
};

}  // namespace server
