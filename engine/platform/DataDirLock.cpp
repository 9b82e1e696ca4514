#include "engine/platform/DataDirLock.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace engine {

DataDirLock::~DataDirLock() {
    Release();
}

DataDirLock::Result DataDirLock::Acquire(const std::filesystem::path& dir) {
    Release();
    m_problem.clear();
    const std::filesystem::path file = dir / kFileName;
    // O_CLOEXEC: a program the game starts must not inherit the directory.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        m_problem = "cannot open '" + file.string() + "': " + std::strerror(errno);
        return Result::Failed;
    }
    // flock belongs to the open file, not the process: a second lock from this process fails too,
    // and SQLite's own (fcntl) locks on the stores are not touched.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return Result::HeldElsewhere;
        m_problem = "cannot lock '" + file.string() + "': " + std::strerror(error);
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
