// Preloaded into the game by the crash test (LD_PRELOAD) to make chosen writes to the preference
// store fail as a full disk does (ENOSPC), without touching the game's code:
//
//   SLOWSHOT_FAIL_STORE_WRITES=FIRST:COUNT
//
// counts the process's writes to files whose path holds "prefs.sqlite3" (the store, its -wal and
// -shm) from 1, and fails writes FIRST to FIRST + COUNT - 1. Every other write goes through.

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

std::atomic<long> g_storeWrites{0};

bool IsStoreFile(int fd) {
    char link[64];
    char target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0) return false;
    target[n] = '\0';
    return std::strstr(target, "prefs.sqlite3") != nullptr;
}

/// True when this write is one of those to fail.
bool ShouldFail(int fd) {
    static const char* pattern = std::getenv("SLOWSHOT_FAIL_STORE_WRITES");
    if (pattern == nullptr || !IsStoreFile(fd)) return false;
    long first = 0, count = 0;
    if (std::sscanf(pattern, "%ld:%ld", &first, &count) != 2) return false;
    const long n = ++g_storeWrites;
    return n >= first && n < first + count;
}

template <typename Fn>
Fn Next(const char* name) {
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size) {
    static auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
    if (ShouldFail(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return real(fd, data, size);
}

extern "C" ssize_t pwrite64(int fd, const void* data, size_t size, off64_t offset) {
    static auto real = Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    if (ShouldFail(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return real(fd, data, size, offset);
}
