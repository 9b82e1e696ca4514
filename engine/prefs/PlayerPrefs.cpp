/*
 * Forwards each call to one shared store, so fallback to memory, logging and durability are all
 * decided in PrefsStore.
 */
#include "engine/prefs/PlayerPrefs.h"

namespace engine {

PrefsStore& PlayerPrefs::Store() {
    // Built on first use, so values set before Open have a place to wait until Open saves them.
    static PrefsStore store;
    return store;
}

bool PlayerPrefs::Open(const std::filesystem::path& dataDir) {
    return Store().Open(dataDir);
}
void PlayerPrefs::Close() {
    // A batch still open is committed first, whatever its depth.
    Store().Close();
}
bool PlayerPrefs::HasKey(const std::string& key) {
    return Store().HasKey(key);
}
std::int32_t PlayerPrefs::GetInt(const std::string& key, std::int32_t def) {
    return Store().GetInt(key, def);
}
float PlayerPrefs::GetFloat(const std::string& key, float def) {
    return Store().GetFloat(key, def);
}
std::string PlayerPrefs::GetString(const std::string& key, std::string def) {
    return Store().GetString(key, std::move(def));
}
bool PlayerPrefs::SetInt(const std::string& key, std::int32_t value) {
    return Store().SetInt(key, value);
}
bool PlayerPrefs::SetFloat(const std::string& key, float value) {
    // NaN is refused with false, and the key keeps its previous value.
    return Store().SetFloat(key, value);
}
bool PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    return Store().SetString(key, value);
}

}  // namespace engine
