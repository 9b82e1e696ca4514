#pragma once
// One running game per data directory: an advisory lock on a file inside it, held for the life of
// the process. The operating system drops it when the process ends in any way, a kill included,
// so a crash never leaves the directory locked.

#include <filesystem>
#include <string>

namespace engine {

class DataDirLock {
public:
    /// Name of the lock file inside the data directory (it stays there; only the lock matters).
    static constexpr const char* kFileName = "slowshot.lock";

    DataDirLock() = default;
    /// Releases the lock.
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    enum class Result {
        Locked,         ///< this process now holds the directory
        HeldElsewhere,  ///< another process (or another lock in this one) holds it
        Failed          ///< the lock file cannot be made or locked; `Problem()` says why
    };
    /// Tries once, without waiting, to lock `dir` (which must exist).
    Result Acquire(const std::filesystem::path& dir);
    /// Releases the lock if held.
    void Release();
    bool Held() const { return m_fd >= 0; }
    /// Why the last Acquire failed.
    const std::string& Problem() const { return m_problem; }

private:
    int m_fd = -1;
    std::string m_problem;
};

}  // namespace engine
