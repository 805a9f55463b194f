#pragma once
// A file the server writes on its way elsewhere (a backup being sent, an
// upload being restored): created empty with mode 0600 in the data root's
// staging folder, and removed with whatever the database engine left beside
// it (-wal, -shm, -journal) when it goes out of scope.

#include <string>

namespace server {

class StagingFile {
public:
    // Throws std::runtime_error when the file cannot be made.
    StagingFile(const std::string& folder, const std::string& prefix);
    ~StagingFile();
    StagingFile(const StagingFile&) = delete;
    StagingFile& operator=(const StagingFile&) = delete;

    const std::string& path() const { return path_; }
    // Appends bytes; false when the disk refuses them.
    bool write(const char* data, std::size_t size);
    void closeForWriting();
    // The file is someone else's to remove from now on.
    std::string release();

    // Removes a database file and the engine's files beside it.
    static void removeWithCompanions(const std::string& path);

private:
    std::string path_;
    int fd_ = -1;
    bool released_ = false;
};

}  // namespace server
