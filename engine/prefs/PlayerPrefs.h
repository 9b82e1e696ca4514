#pragma once
// The game's view of the preference store: static calls over one process-wide PrefsStore that
// the app opens at start. Main thread only.

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/prefs/PrefsStore.h"

namespace engine {

class PlayerPrefs {
public:
    /// Opens the process-wide store in `dataDir` (see PrefsStore::Open). Returns false when no
    /// file can be used; the calls below then work in memory for this run.
    static bool Open(const std::filesystem::path& dataDir);
    /// Closes the store and forgets its values (tests and shutdown).
    static void Close();

    /// True when the key holds a value of any kind.
    static bool HasKey(const std::string& key);
    /// The stored int, or `def` when missing or stored under another kind.
    static std::int32_t GetInt(const std::string& key, std::int32_t def = 0);
    /// The stored float, or `def` when missing or stored under another kind.
    static float GetFloat(const std::string& key, float def = 0.0f);
    /// The stored string, or `def` when missing or stored under another kind.
    static std::string GetString(const std::string& key, std::string def = "");
    /// Durable before returning (inside a PrefsBatch: with the batch's commit); false (logged)
    /// when the value could only be kept in memory.
    static bool SetInt(const std::string& key, std::int32_t value);
    static bool SetFloat(const std::string& key, float value);
    static bool SetString(const std::string& key, const std::string& value);

    /// The process-wide store itself.
    static PrefsStore& Store();
};

}  // namespace engine
