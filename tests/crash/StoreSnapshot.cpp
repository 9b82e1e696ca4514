/*
 * Reads a data directory through SQLite itself after a run has ended, and can set up a store for a
 * later run. ReadStore checks the integrity of the database files first, then copies the progress
 * keys into a StoreSnapshot. Problems with the files become text in the snapshot and are not
 * thrown, so the caller can report them beside the broken progress rules.
 */
#include "tests/crash/StoreSnapshot.h"

#include <sqlite3.h>
#include <nlohmann/json.hpp>

namespace crash {
namespace {

namespace fs = std::filesystem;

// Returns "ok" for a sound file, otherwise the first problem found or the reason the check could
// not run.
std::string IntegrityOf(const fs::path& file) {
    sqlite3* db = nullptr;
    // Write access lets SQLite roll back a journal that a killed process left behind. Without the
    // create flag, a missing file is an error instead of a new empty database.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // A failed open usually still hands back a handle, which carries the message and must be
        // closed. Closing a null one does nothing.
        std::string why = db ? sqlite3_errmsg(db) : "cannot open";
        sqlite3_close(db);
        return why;
    }
    std::string result = "no answer";
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        result = text ? reinterpret_cast<const char*>(text) : "";
    } else {
        result = sqlite3_errmsg(db);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return result;
}

}  // namespace

std::optional<int> StoreSnapshot::LayoutRoute() const {
    if (!ids) return std::nullopt;
    const nlohmann::json j = nlohmann::json::parse(*ids, nullptr, false);
    // Text that is not JSON, or has no integer WayId, counts as no route, so a damaged layout
    // cannot throw here.
    if (!j.is_object() || !j.contains("WayId") || !j["WayId"].is_number_integer()) return std::nullopt;
    return j["WayId"].get<int>();
}

std::string StoreSnapshot::Describe() const {
    auto show = [](const std::optional<int>& v) { return v ? std::to_string(*v) : std::string("missing"); };
    const std::optional<int> route = LayoutRoute();
    return "Level " + show(level) + ", LevelEnd " + show(levelEnd) + ", Coins " + show(coins) +
           ", layout route " + show(route);
}

StoreSnapshot ReadStore(const fs::path& dataDir) {
    StoreSnapshot snap;
    std::error_code ec;
    // With the error code given, a directory that cannot be opened yields an empty loop instead of
    // an exception.
    for (const auto& entry : fs::directory_iterator(dataDir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".corrupt-") != std::string::npos)
            snap.fileProblems.push_back("a store was moved aside: " + name);
        if (name.ends_with(".sqlite3")) {
            const std::string integrity = IntegrityOf(entry.path());
            if (integrity != "ok") snap.fileProblems.push_back(name + ": integrity_check says " + integrity);
        }
    }
    const fs::path prefs = dataDir / "prefs.sqlite3";
    // Leaves hasStore false, which ProgressHistory::Check reports as a broken rule.
    if (!fs::exists(prefs, ec)) return snap;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(prefs.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        snap.fileProblems.push_back("prefs.sqlite3 cannot be opened");
        sqlite3_close(db);
        return snap;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &stmt, nullptr) == SQLITE_OK) {
        // Preparing the query fails when the table is missing, so success shows that it exists
        // even with no rows in it.
        snap.hasStore = true;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            const std::string kind = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
            const int number = sqlite3_column_int(stmt, 2);
            if (key == "Ids" && kind == "string") {
                // The text belongs to SQLite and is valid only until the next step, so it is
                // copied into the string.
                snap.ids = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
            } else if (kind == "int") {
                if (key == "Level") snap.level = number;
                if (key == "LevelEnd") snap.levelEnd = number;
                if (key == "Coins") snap.coins = number;
            }
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return snap;
}

// The file and its prefs table must exist already, since neither is created here; the harness runs
// the game for one frame beforehand. Each key is saved by its own statement, so a failure partway
// leaves the earlier keys written.
bool WriteInts(const fs::path& dataDir, const std::vector<std::pair<std::string, int>>& keys,
               std::string& problem) {
    sqlite3* db = nullptr;
    const fs::path prefs = dataDir / "prefs.sqlite3";
    bool ok = sqlite3_open_v2(prefs.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    for (const auto& [key, value] : keys) {
        if (!ok) break;
        sqlite3_stmt* stmt = nullptr;
        ok = sqlite3_prepare_v2(
                 db,
                 "INSERT INTO prefs(key, kind, value) VALUES (?1, 'int', ?2) ON CONFLICT(key) DO "
                 "UPDATE SET kind = 'int', value = excluded.value",
                 -1, &stmt, nullptr) == SQLITE_OK;
        if (ok) {
            sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(stmt, 2, value);
            ok = sqlite3_step(stmt) == SQLITE_DONE;
        }
        sqlite3_finalize(stmt);
    }
    // The message has to be taken before the handle is closed.
    if (!ok) problem = db ? sqlite3_errmsg(db) : "cannot open the store";
    sqlite3_close(db);
    return ok;
}

}  // namespace crash
