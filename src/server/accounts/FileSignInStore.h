#pragma once
// Sign-ins of a server whose account sets are files (one server per data
// root): live ones in memory, as fast as before, and each also kept in a
// database file of its own beside the registry (<root>/signins.db, mode
// 0600), so that a restarted server honours the tokens its tills and
// workstations still hold. The file is no account set and no client
// statement reaches it. A row holds the SHA-256 of the token, never the
// token; its last use is written again only when more than a minute old, so
// a request does not wait for the disk. Times in the file are the wall
// clock's (seconds since the epoch); in memory the steady clock's.
//
// A sign-in read back from the file by this process comes out marked
// restored until the caller confirms it against its account set (the user
// still there, the password unchanged). Wrong-password counts stay in memory.

#include <map>
#include <memory>
#include <mutex>

#include "MemorySignInStore.h"

namespace server {

class DbConnection;

class FileSignInStore final : public SignInStore {
public:
    explicit FileSignInStore(const std::string& path);
    ~FileSignInStore() override;

    void add(const std::string& key, const SignedInUser& user, Idle limit) override;
    std::optional<SignedInUser> use(const std::string& key, Idle limit, bool& restored) override;
    void confirm(const std::string& key, const SignedInUser& user) override;
    void setPasswordMark(const std::string& key, const std::string& mark) override;
    bool isLive(const std::string& key, Idle limit) override;
    void remove(const std::string& key) override;
    void removeUser(const std::string& account, int userId, const std::string& keepKey) override;
    std::vector<std::string> workstationsOn(const std::string& account, Idle limit) override;
    void removeIdle(Idle idle) override;

    std::chrono::milliseconds claimTry(const std::string& key, const WaitRule& waitFor) override;
    void clearFailures(const std::string& key) override;
    void forgetFailuresBefore(Idle quiet) override;

private:
    using Clock = std::chrono::steady_clock;
    struct Live {
        SignedInUser user;
        Clock::time_point lastUsed;
        Clock::time_point written;  // when the file last got its last use
        bool confirmed = true;
    };

    // The file's row, when not expired (an expired one is deleted).
    std::optional<SignedInUser> readKept(const std::string& key);
    void writeUse(const std::string& key, Idle limit);
    // The file, opened (and made) at its first use: the command-line tools
    // that make a ServerApi never touch it.
    DbConnection& file();

    // Lock order: fileMutex_ before mutex_. The file's writes wait for the
    // disk under fileMutex_ alone, so checks served from memory go on.
    std::mutex fileMutex_;
    const std::string path_;
    std::unique_ptr<DbConnection> db_;
    std::mutex mutex_;
    std::map<std::string, Live> live_;
    MemorySignInStore failures_;  // its wrong-password counts only
};

}  // namespace server
