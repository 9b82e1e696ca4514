#include "engine/platform/DataDirLock.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "engine/core/PrintableText.h"

namespace engine {

DataDirLock::~DataDirLock() {
    Release();
}

DataDirLock::Result DataDirLock::Acquire(const std::filesystem::path& dir) {
    Release();
    m_problem.clear();
    const std::filesystem::path file = dir / kFileName;
    // O_CLOEXEC: a program the game starts must not inherit the directory.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
        // A lock file the user may not write (made by another account, or read-only on purpose)
        // still locks: flock needs only an open file, and reading is enough.
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) {
        m_problem = "cannot open '" + PrintableText(file.string()) + "': " + std::strerror(errno);
        return Result::Failed;
    }
    // flock belongs to the open file, not the process: a second lock from this process fails too,
    // and SQLite's own (fcntl) locks on the stores are not touched.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return Result::HeldElsewhere;
        m_problem = "cannot lock '" + PrintableText(file.string()) + "': " + std::strerror(error);
        return Result::Failed;
    }
    m_fd = fd;
    return Result::Locked;
}

void DataDirLock::Release() {
    if (m_fd < 0) return;
    ::close(m_fd);  // closing the only descriptor drops the lock
    m_fd = -1;
}

}  // namespace engine
