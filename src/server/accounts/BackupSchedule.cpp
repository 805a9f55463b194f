/*
 * A worker thread waits until the plan's next time comes, either daily at `at` or every `every`,
 * then runs a round that copies each listed account set through AccountRegistry::backup into
 * `<folder>/<AccountNo>/` and prunes older copies. Each round reports its outcome to ServerStatus
 * and the error log. A failed round sets the next try earlier. stop() sets stopping_ under mutex_
 * and wakes the thread. The thread sees the flag while waiting, and runRound checks it between
 * sets, so a copy in progress is finished first.
 */
#include "BackupSchedule.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTime>
#include <algorithm>

#include "AccountRegistry.h"
#include "ServerStatus.h"
#include "log/ErrorLog.h"

namespace server {

namespace {

// The longest wait before a failed round is tried again; a shorter interval in the plan wins over
// it.
constexpr std::chrono::hours kRetry{1};
// Shared by the names backupOne gives and the pattern prune matches, so the two must stay alike.
constexpr const char* kSuffix = ".db";

QString qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

BackupSchedule::BackupSchedule(AccountRegistry& registry, ErrorLog& log, std::shared_ptr<ServerStatus> status,
                               Plan plan)
    : registry_(registry), log_(log), status_(std::move(status)), plan_(std::move(plan)) {}

BackupSchedule::~BackupSchedule() { stop(); }

std::chrono::system_clock::time_point BackupSchedule::nextDaily(std::chrono::system_clock::time_point now,
                                                                const std::string& at) {
    // Fractions of a second are dropped; the date and time are read in local time.
    const QDateTime current =
        QDateTime::fromSecsSinceEpoch(std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count());
    QDateTime next(current.date(), QTime::fromString(qs(at), QStringLiteral("HH:mm")));
    // A time already reached today, or equal to now, moves to tomorrow: at 14:30 with "02:00" the
    // result is 02:00 the next day, and with "15:00" it is 15:00 today.
    if (next <= current) next = next.addDays(1);
    return std::chrono::system_clock::time_point(std::chrono::seconds(next.toSecsSinceEpoch()));
}

void BackupSchedule::start() {
    thread_ = std::thread([this] {
        using clock = std::chrono::system_clock;
        const auto planned = [this] {
            return plan_.every.count() > 0 ? clock::now() + plan_.every : nextDaily(clock::now(), plan_.at);
        };
        auto next = planned();
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            // The predicate makes wait_until return true only when stop() set stopping_, so the
            // loop ends without running a round; a timeout returns false and the round runs.
            if (wake_.wait_until(lock, next, [this] { return stopping_; })) break;
            // Released for the round so that stop() can take the mutex and set the flag while
            // copies run.
            lock.unlock();
            const bool ok = runRound();
            lock.lock();
            const auto retry = clock::now() + (plan_.every.count() > 0 ? std::min<clock::duration>(plan_.every, kRetry)
                                                                       : clock::duration(kRetry));
            // After a failure the earlier of the two times wins. Daily at 02:00 failing at 02:05
            // gives a retry at 03:05, not tomorrow 02:00. With a ten-minute interval both are ten
            // minutes away.
            next = ok ? planned() : std::min(retry, planned());
        }
    });
}

void BackupSchedule::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // A second stop() (the destructor after an explicit one) finds the thread already joined.
    if (thread_.joinable()) thread_.join();
}

bool BackupSchedule::runRound() {
    // Taken once, so every set copied in this round carries the same fixed-width stamp, which
    // prune's pattern and sort rely on.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    bool ok = true;
    std::vector<std::string> sets;
    try {
        // When the list cannot be read, `sets` stays empty and the round is reported as failed, 0
        // of 0.
        sets = registry_.listed();
    } catch (const std::exception& e) {
        log_.note(std::string("backup failed: cannot read the list of account sets: ") + e.what());
        ok = false;
    }
    int done = 0;
    for (const std::string& no : sets) {
        {
            std::lock_guard lock(mutex_);
            // A stopping round returns without a report to ServerStatus or the log.
            if (stopping_) return false;
        }
        try {
            backupOne(no, stamp.toStdString());
            ++done;
        } catch (const std::exception& e) {
            log_.note("backup failed: account set " + no + ": " + e.what());
            ok = false;
        }
    }
    const std::string when = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString();
    status_->backupRound(when, ok);
    log_.note("backup round " + std::string(ok ? "done" : "failed") + ": " + std::to_string(done) + " of " +
              std::to_string(sets.size()) + " account sets copied to " + plan_.folder +
              (ok ? std::string() : std::string(" (tried again within the hour)")));
    return ok;
}

// The copy is written under a temporary name and renamed once whole, so a
// backup that is seen is never a half-written one.
void BackupSchedule::backupOne(const std::string& accountNo, const std::string& stamp) {
    const QString folder = QDir(qs(plan_.folder)).filePath(qs(accountNo));
    if (!QDir().mkpath(folder)) throw std::runtime_error("cannot make the folder " + folder.toStdString());
    QString name = qs(accountNo + "-" + stamp);
    // A name already taken (two rounds in one second) gets "-2", then "-3", and so on.
    for (int n = 2; QFile::exists(QDir(folder).filePath(name + QLatin1String(kSuffix))); ++n)
        name = qs(accountNo + "-" + stamp + "-" + std::to_string(n));
    const QString target = QDir(folder).filePath(name + QLatin1String(kSuffix));
    const QString part = target + QStringLiteral(".part");
    // A `.part` left by an earlier failed copy is cleared before the new one is written.
    QFile::remove(part);
    try {
        registry_.backup(accountNo, part.toStdString());
    } catch (...) {
        QFile::remove(part);
        throw;
    }
    if (!QFile::rename(part, target)) {
        QFile::remove(part);
        throw std::runtime_error("cannot name the copy " + target.toStdString());
    }
    // Pruning runs only after the new copy has its final name, so a failed copy never costs an old
    // one.
    prune(folder.toStdString(), accountNo);
}

// Only files named as this schedule names them are counted and removed.
void BackupSchedule::prune(const std::string& folder, const std::string& accountNo) {
    QDir dir(qs(folder));
    // Matches the account number, a dash, eight characters, a dash, six characters, then anything
    // up to ".db"; the question marks are escaped so that the compiler does not read them as
    // trigraphs.
    QStringList copies =
        dir.entryList({qs(accountNo) + QStringLiteral("-\?\?\?\?\?\?\?\?-\?\?\?\?\?\?*") + QLatin1String(kSuffix)},
                      QDir::Files, QDir::Name);
    // Names sort by time: the stamp is fixed-width, a same-second copy follows with "-2".
    std::sort(copies.begin(), copies.end(),
              [](const QString& a, const QString& b) { return a.left(a.size() - 3) < b.left(b.size() - 3); });
    // Removes from the oldest until `keep` remain: with keep 14 and 16 copies, the first two go.
    for (qsizetype i = 0; i + plan_.keep < copies.size(); ++i) dir.remove(copies.at(i));
}

}  // namespace server
