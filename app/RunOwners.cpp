#include "app/RunOwners.h"

#include "engine/core/Trace.h"
#include "engine/platform/Vibration.h"
#include "engine/prefs/PlayerPrefs.h"

namespace app {

TraceFile::~TraceFile() {
    if (m_open) engine::Trace::Close();
}

bool TraceFile::Open(const std::string& path) {
    m_open = engine::Trace::Open(path);
    return m_open;
}

OpenStore::~OpenStore() {
    if (m_open) engine::PlayerPrefs::Close();
}

bool OpenStore::Open(const std::filesystem::path& dataDir) {
    // Closed even when no file could be used: the values kept in memory are forgotten too.
    m_open = true;
    return engine::PlayerPrefs::Open(dataDir);
}

Platform::~Platform() {
    // The motor is opened through the backend's SDL on first use: it goes before the backend.
    engine::Vibration::Shutdown();
    if (m_backend) m_backend->Shutdown();
}

}  // namespace app
