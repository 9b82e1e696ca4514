#pragma once
// Owners of what one run of the game opens beside the engine. Each undoes its own opening when it
// goes, so a run that stops half-way (a locked data directory, a missing script, no window) still
// closes exactly what it had opened, in the reverse order of the members that hold them.

#include <filesystem>
#include <memory>
#include <string>

#include "engine/platform/PlatformBackend.h"

namespace app {

/// The JSON-lines trace file; closed when the owner goes.
class TraceFile {
public:
    TraceFile() = default;
    ~TraceFile();
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    /// Opens `path` for the trace; false when it cannot be written.
    bool Open(const std::string& path);

private:
    bool m_open = false;
};

/// The player's store (PlayerPrefs) on the data directory; closed when the owner goes.
class OpenStore {
public:
    OpenStore() = default;
    ~OpenStore();
    OpenStore(const OpenStore&) = delete;
    OpenStore& operator=(const OpenStore&) = delete;

    /// Opens the store in `dataDir`; false leaves it in memory for the run (the log says why).
    bool Open(const std::filesystem::path& dataDir);

private:
    bool m_open = false;
};

/// The platform of the run: the backend once made, and the vibration motor it may have opened.
/// Both are shut down when the owner goes, the motor first.
class Platform {
public:
    Platform() = default;
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    void Set(std::unique_ptr<engine::PlatformBackend> backend) { m_backend = std::move(backend); }
    engine::PlatformBackend* Backend() const { return m_backend.get(); }

private:
    std::unique_ptr<engine::PlatformBackend> m_backend;
};

}  // namespace app
