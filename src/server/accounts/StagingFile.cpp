/*
 * Makes a uniquely named empty file, open only to the server's user, in an owner-only folder,
 * appends bytes to it through a raw descriptor, and on destruction closes it and deletes it with
 * its engine companions unless release() handed it on.
 */
#include "StagingFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QUuid>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace server {

StagingFile::StagingFile(const std::string& folder, const std::string& prefix) {
    if (!QDir().mkpath(QString::fromStdString(folder)))
        throw std::runtime_error("cannot create the staging folder " + folder);
    QFile::setPermissions(QString::fromStdString(folder), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A fresh random name per file, with O_EXCL below, fails rather than reopening an existing
    // file.
    path_ = folder + "/" + prefix + "-" + QUuid::createUuid().toString(QUuid::Id128).toStdString() + ".db";
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ < 0) throw std::runtime_error("cannot create " + path_ + ": " + std::strerror(errno));
}

StagingFile::~StagingFile() {
    closeForWriting();
    if (!released_) removeWithCompanions(path_);
}

bool StagingFile::write(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size);
        // Short writes resume where they stopped; a write returning zero counts as failure, so the
        // loop cannot spin.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

void StagingFile::closeForWriting() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::string StagingFile::release() {
    closeForWriting();
    released_ = true;
    return path_;
}

void StagingFile::removeWithCompanions(const std::string& path) {
    // The empty suffix removes the file itself.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(QString::fromStdString(path + suffix));
}

}  // namespace server
