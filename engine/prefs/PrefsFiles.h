#pragma once
// The store file on disk, before SQLite opens it: the names of the files that go with it (its
// -wal and -shm), what is there, whether SQLite may safely be let at it, and the free name a
// damaged file is moved aside to. Used by the store's open and recovery.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace engine::prefs_files {

/// How long an open keeps trying while another process holds the file. Each statement waits up
/// to kBusyWaitMs inside SQLite; some lock states (another process switching the file to WAL,
/// recovering its -wal) answer busy at once, so the open itself is tried again after a pause.
inline constexpr auto kOpenPatience = std::chrono::seconds(4);
inline constexpr auto kOpenRetryPause = std::chrono::milliseconds(50);
inline constexpr int kBusyWaitMs = 1000;

/// `p` with `suffix` after its name ("-wal", "-shm").
std::filesystem::path WithSuffix(const std::filesystem::path& p, const char* suffix);
/// The file, its -wal or its -shm exists.
bool AnyExists(const std::filesystem::path& p);
/// False, with `problem` set, when SQLite must not be let at the file: not a regular file, a
/// -wal without its database (SQLite would delete it), or a header that is not SQLite's.
bool LooksOpenable(const std::filesystem::path& path, std::string& problem);
/// The file's size; 0 when it is missing or cannot be read.
std::uintmax_t FileSizeOr0(const std::filesystem::path& p);
/// A name of the form `path`.corrupt-TIME or -N after it that no file (nor its -wal or -shm) has yet.
std::filesystem::path FreeAsideName(const std::filesystem::path& path);
/// `path` as an SQLite URI with `query`, every byte that is not plainly safe %-escaped.
std::string FileUri(const std::filesystem::path& path, const char* query);

}  // namespace engine::prefs_files
