// The preference store under any sequence of writes, reads and relaunches, with any values (every
// float bit pattern, every byte in strings) and with rows written into its file behind its back
// (any kind label, any SQLite value). Reads of a key give what was last written under that kind,
// or the default; a relaunch keeps every value written; nothing crashes.

#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <variant>

#include "engine/prefs/PlayerPrefs.h"
#include "tests/fuzz/FuzzInput.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

namespace fs = std::filesystem;
using engine::PlayerPrefs;
using Value = std::variant<std::int32_t, float, std::string>;

const char* const kKeys[] = {"Level",        "LevelEnd",    "Ids",         "IsContinue", "Coins",
                             "FirstSession", "AudioVolume", "VibrationIs", "k",          ""};

fs::path Dir() {
    // Memory-backed where the machine has it: every write is made durable.
    static const fs::path dir = [] {
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        return base / ("slowshot-fuzz-prefs-" + std::to_string(::getpid()));
    }();
    return dir;
}

std::string Key(fuzz::FuzzInput& in) {
    const std::uint8_t pick = in.Byte();
    if (pick < 240) return kKeys[pick % (sizeof kKeys / sizeof *kKeys)];
    return in.String(40);
}

bool Same(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0 || (a == b);
}

/// Writes one row straight into the file, as a damaged or hand-edited store would hold it.
void WriteBehindItsBack(fuzz::FuzzInput& in, const std::string& key) {
    sqlite3* db = nullptr;
    if (sqlite3_open((Dir() / engine::PrefsStore::kFileName).string().c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES (?1, ?2, ?3)", -1, &s,
                           nullptr) == SQLITE_OK) {
        static const char* const kinds[] = {"int", "float", "string"};
        sqlite3_bind_text(s, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, kinds[in.Byte() % 3], -1, SQLITE_STATIC);
        switch (in.Byte() % 5) {
            case 0:
                sqlite3_bind_int64(s, 3, in.Raw<std::int64_t>());
                break;
            case 1:
                sqlite3_bind_double(s, 3, in.Raw<double>());
                break;
            case 2: {
                const std::string text = in.String(64);
                sqlite3_bind_text(s, 3, text.data(), int(text.size()), SQLITE_TRANSIENT);
                break;
            }
            case 3: {
                const std::string blob = in.String(64);
                sqlite3_bind_blob(s, 3, blob.data(), int(blob.size()), SQLITE_TRANSIENT);
                break;
            }
            default:
                sqlite3_bind_null(s, 3);
                break;
        }
        sqlite3_step(s);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
}

}  // namespace

FUZZ_TARGET(const std::uint8_t* data, std::size_t size) {
    fs::remove_all(Dir());
    fs::create_directories(Dir());
    if (!PlayerPrefs::Open(Dir())) std::abort();
    fuzz::FuzzInput in(data, size);
    std::map<std::string, Value> written;  // what the game wrote and must read back
    for (int op = 0; op < 64 && !in.Empty(); ++op) {
        const std::string key = Key(in);
        switch (in.Byte() % 6) {
            case 0: {
                const auto v = in.Raw<std::int32_t>();
                if (PlayerPrefs::SetInt(key, v)) written[key] = v;
                break;
            }
            case 1: {
                const auto v = in.Raw<float>();
                // SQLite keeps no NaN (it stores NULL): such a value lives for the run only.
                if (PlayerPrefs::SetFloat(key, v) && !std::isnan(v))
                    written[key] = v;
                else
                    written.erase(key);
                break;
            }
            case 2: {
                const std::string v = in.String(200);
                if (PlayerPrefs::SetString(key, v)) written[key] = v;
                break;
            }
            case 3:
                WriteBehindItsBack(in, key);
                written.erase(key);
                [[fallthrough]];
            case 4:
                PlayerPrefs::Close();
                if (!PlayerPrefs::Open(Dir())) std::abort();
                break;
            default:
                break;
        }
        // Every read, of every kind, of the key just touched: the kind written reads back, the
        // others give their default.
        const std::int32_t i = PlayerPrefs::GetInt(key, -7);
        const float f = PlayerPrefs::GetFloat(key, -7.0f);
        const std::string s = PlayerPrefs::GetString(key, "-7");
        if (auto it = written.find(key); it != written.end()) {
            if (!PlayerPrefs::HasKey(key)) std::abort();
            if (auto* w = std::get_if<std::int32_t>(&it->second); w && (i != *w || f != -7.0f || s != "-7"))
                std::abort();
            if (auto* w = std::get_if<float>(&it->second); w && (!Same(f, *w) || i != -7 || s != "-7"))
                std::abort();
            if (auto* w = std::get_if<std::string>(&it->second); w && (s != *w || i != -7 || f != -7.0f))
                std::abort();
        }
    }
    // A relaunch keeps everything the game wrote.
    PlayerPrefs::Close();
    if (!PlayerPrefs::Open(Dir())) std::abort();
    for (const auto& [key, value] : written) {
        if (auto* w = std::get_if<std::int32_t>(&value); w && PlayerPrefs::GetInt(key, -7) != *w)
            std::abort();
        if (auto* w = std::get_if<float>(&value); w && !Same(PlayerPrefs::GetFloat(key, -7.0f), *w))
            std::abort();
        if (auto* w = std::get_if<std::string>(&value); w && PlayerPrefs::GetString(key, "-7") != *w)
            std::abort();
    }
    PlayerPrefs::Close();
    return 0;
}
