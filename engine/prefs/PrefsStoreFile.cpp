// The store's side that deals with the file as a whole: opening it (waiting a while for another
// process), checking it, recovering what can be recovered from a damaged one (a foreign -wal set
// aside alone, a damaged file moved aside whole, an unopenable one read without a lock) and
// attaching to it again after a failed commit. The values and their commits are in PrefsStore.cpp.

#include <chrono>
#include <cmath>
#include <limits>
#include <system_error>
#include <thread>

#include <sqlite3.h>
#include <sys/stat.h>

#include "engine/core/Log.h"
#include "engine/core/PrintableText.h"
#include "engine/prefs/PrefsFiles.h"
#include "engine/prefs/PrefsSchema.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/prefs/SqliteRun.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using namespace prefs_sqlite;
using namespace prefs_files;

constexpr const char* kUpsert =
    "INSERT INTO prefs(key, kind, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";

}  // namespace

bool PrefsStore::Open(const fs::path& dataDir) {
    if (IsOpen()) Close();
    // Anything written before opening is held: newer than the file's content, it is saved once open.
    m_dataDir = dataDir;
    m_path = dataDir / kFileName;
    m_detached = false;
    m_gaveUp = false;
    const std::string where = PrintableText(m_path.string());

    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec || !fs::is_directory(dataDir, ec)) {
        Log::Error(
            "prefs: data directory '{}' cannot be used ({}); preferences are kept in memory and saved once "
            "it "
            "can",
            PrintableText(dataDir.string()), ec ? ec.message() : "not a directory");
        m_memoryNoted = m_holdingNoted = true;  // the failure was just logged; no second line on use
        return false;
    }

    std::string problem;
    const OpenOutcome outcome = OpenFile(true, problem);
    if (outcome != OpenOutcome::Ok) {
        if (outcome == OpenOutcome::Busy)
            Log::Error(
                "prefs: store '{}' is locked by another process ({}); it is left untouched, and preferences "
                "are "
                "kept in memory and saved into it once it frees",
                where, PrintableText(problem));
        else
            Log::Error(
                "prefs: cannot use store '{}' ({}); it is left untouched, and preferences are kept in memory "
                "and "
                "saved into it once it can be used",
                where, PrintableText(problem));
        m_memoryNoted = m_holdingNoted = true;
        SeedFromUnopenableFile();
        return false;
    }
    Attach();
    Log::Info("prefs: opened '{}' ({} keys)", where, m_values.size());
    if (!m_unsaved.empty()) {
        Log::Info("prefs: saving {} value(s) written before the store was opened", m_unsaved.size());
        SaveHeld(true, true);
    }
    return true;
}

PrefsStore::OpenOutcome PrefsStore::OpenFile(bool wait, std::string& problem) {
    const int busyWaitMs = wait ? kBusyWaitMs : 0;
    auto tryOpen = [&] { return wait ? TryOpenFileWaiting(problem) : TryOpenFile(busyWaitMs, problem); };
    OpenOutcome outcome;
    if (AnyExists(m_path) && !LooksOpenable(m_path, problem)) {
        outcome = OpenOutcome::Unreadable;
    } else {
        outcome = tryOpen();
        if (outcome == OpenOutcome::Unreadable && FileSizeOr0(WithSuffix(m_path, "-wal")) > 0)
            outcome = TryWithoutForeignWal(busyWaitMs, problem);
    }
    if (outcome == OpenOutcome::Unreadable && AnyExists(m_path)) {
        if (!MoveAside(problem)) return OpenOutcome::Failed;
        problem.clear();
        outcome = tryOpen();
    }
    return outcome;
}

// A -wal replayed into a database it was not written for (left by another file of the same name,
// or copied in) makes a sound file read as damage. The database alone is tried before anything
// is moved: when it is sound, only the -wal goes aside and the player keeps the store.
PrefsStore::OpenOutcome PrefsStore::TryWithoutForeignWal(int busyWaitMs, std::string& problem) {
    const fs::path wal = WithSuffix(m_path, "-wal"), shm = WithSuffix(m_path, "-shm");
    const fs::path target = FreeAsideName(m_path);
    const fs::path walAside = WithSuffix(target, "-wal"), shmAside = WithSuffix(target, "-shm");
    std::error_code ec;
    fs::rename(wal, walAside, ec);
    if (ec) return OpenOutcome::Unreadable;
    const bool hadShm = fs::exists(shm, ec);
    if (hadShm) fs::rename(shm, shmAside, ec);
    std::string alone;
    const OpenOutcome outcome = ec ? OpenOutcome::Unreadable : TryOpenFile(busyWaitMs, alone);
    if (outcome == OpenOutcome::Ok) {
        Log::Warning(
            "prefs: the -wal beside '{}' does not belong to it ({}); it was moved aside to '{}' and the "
            "store "
            "is kept as its last checkpoint left it",
            PrintableText(m_path.string()), PrintableText(problem), PrintableText(walAside.string()));
        return outcome;
    }
    // Not the -wal alone: the set goes back together, to be moved aside whole.
    fs::remove(wal, ec);
    fs::remove(shm, ec);
    fs::rename(walAside, wal, ec);
    if (hadShm) fs::rename(shmAside, shm, ec);
    return OpenOutcome::Unreadable;
}

PrefsStore::OpenOutcome PrefsStore::TryOpenFileWaiting(std::string& problem) {
    const auto giveUp = std::chrono::steady_clock::now() + kOpenPatience;
    for (bool noted = false;; noted = true) {
        problem.clear();
        const OpenOutcome outcome = TryOpenFile(kBusyWaitMs, problem);
        if (outcome != OpenOutcome::Busy || std::chrono::steady_clock::now() >= giveUp) return outcome;
        if (!noted)
            Log::Info("prefs: '{}' is busy in another process ({}); waiting", PrintableText(m_path.string()),
                      problem);
        std::this_thread::sleep_for(kOpenRetryPause);
    }
}

PrefsStore::OpenOutcome PrefsStore::TryOpenFile(int busyWaitMs, std::string& problem) {
    int rc =
        sqlite3_open_v2(m_path.string().c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        problem = m_db != nullptr ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
        CloseHandle();
        return IsBusy(rc)         ? OpenOutcome::Busy
               : IsUnreadable(rc) ? OpenOutcome::Unreadable
                                  : OpenOutcome::Failed;
    }
    sqlite3_extended_result_codes(m_db, 1);
    // While the file is on trial, closing must not fold its -wal into it: a file set aside stays
    // exactly as it was found.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // A short wait rides out another process's brief lock instead of failing the open.
    sqlite3_busy_timeout(m_db, busyWaitMs);

    rc = CheckAndPrepare(problem);
    if (rc != SQLITE_OK) {
        CloseHandle();
        m_fileValues.clear();
        return IsBusy(rc)         ? OpenOutcome::Busy
               : IsUnreadable(rc) ? OpenOutcome::Unreadable
                                  : OpenOutcome::Failed;
    }
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    sqlite3_busy_timeout(m_db, kBusyWaitMs);
    return OpenOutcome::Ok;
}

int PrefsStore::CheckAndPrepare(std::string& problem) {
    int rc = PrefsSchema::Prepare(m_db, PrintableText(m_path.string()), problem);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_prepare_v3(m_db, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &m_upsert, nullptr);
    if (rc != SQLITE_OK) {
        problem = sqlite3_errmsg(m_db);
        return rc;
    }
    return LoadRows(problem);
}

int PrefsStore::LoadRows(std::string& problem) {
    return ReadRows(m_db, m_fileValues, problem);
}

int PrefsStore::ReadRows(sqlite3* db, Values& into, std::string& problem) const {
    into.clear();
    int rc = Run(db, "SELECT key, kind, value FROM prefs", problem, [&](sqlite3_stmt* s) {
        std::string key = ColumnString(s, 0);
        const std::string kind = ColumnString(s, 1);
        const int type = sqlite3_column_type(s, 2);
        if (kind == "int" && type == SQLITE_INTEGER) {
            const sqlite3_int64 v = sqlite3_column_int64(s, 2);
            if (v >= std::numeric_limits<std::int32_t>::min() &&
                v <= std::numeric_limits<std::int32_t>::max()) {
                into[std::move(key)] = static_cast<std::int32_t>(v);
                return;
            }
        } else if (kind == "float" && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
            const double v = sqlite3_column_double(s, 2);
            if (std::isinf(v) || std::fabs(v) <= std::numeric_limits<float>::max()) {
                into[std::move(key)] = static_cast<float>(v);
                return;
            }
        } else if (kind == "string" && type == SQLITE_TEXT) {
            into[std::move(key)] = ColumnString(s, 2);
            return;
        }
        Log::Warning(
            "prefs: key '{}' in '{}' holds a value that is not a valid {}; it is ignored and reads "
            "give the default until the game writes it again",
            PrintableText(key, kQuotedValueMaxBytes), PrintableText(m_path.string()),
            PrintableText(kind, kQuotedValueMaxBytes));
    });
    if (rc != SQLITE_OK) into.clear();
    return rc;
}

void PrefsStore::Attach() {
    // What the file holds, with this run's values that are not on disk yet over it.
    Values merged = std::move(m_fileValues);
    m_fileValues.clear();
    for (const std::string& key : m_unsaved) merged[key] = m_values[key];
    m_values = std::move(merged);
    struct stat st {};
    if (::stat(m_path.c_str(), &st) == 0) {
        m_fileDevice = static_cast<std::uintmax_t>(st.st_dev);
        m_fileInode = static_cast<std::uintmax_t>(st.st_ino);
    }
}

// The file exists but cannot be opened for writing (a full disk, a lock held for long). When its
// database is complete on its own (no -wal with changes beside it), it is read without taking a
// lock or writing anything, so that the run goes on from the player's progress and what it saves
// later is the next step from there. Otherwise the run starts fresh and is kept from ever
// writing its fresh-start values over that progress.
void PrefsStore::SeedFromUnopenableFile() {
    const std::string where = PrintableText(m_path.string());
    if (FileSizeOr0(m_path) == 0) return;  // nothing stored yet: nothing to overwrite
    m_detached = true;
    if (FileSizeOr0(WithSuffix(m_path, "-wal")) > 0) {
        Log::Warning(
            "prefs: '{}' has changes in its -wal that cannot be read now; this run starts from a fresh store "
            "and will not write over it",
            where);
        return;
    }
    sqlite3* db = nullptr;
    const std::string uri = FileUri(m_path, "immutable=1");
    std::string problem;
    int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    Values read;
    if (rc == SQLITE_OK)
        rc = ReadRows(db, read, problem);
    else
        problem = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    if (rc != SQLITE_OK) {
        Log::Warning(
            "prefs: '{}' cannot be read either ({}); this run starts from a fresh store and will not write "
            "over it",
            where, PrintableText(problem));
        return;
    }
    for (auto& [key, value] : read) m_values.try_emplace(key, std::move(value));
    m_detached = false;
    Log::Info("prefs: read {} value(s) from '{}' without opening it for writing; this run goes on from them",
              read.size(), where);
}

bool PrefsStore::MoveAside(const std::string& problem) {
    CloseHandle();
    const fs::path target = FreeAsideName(m_path);
    // The main file first; its -wal and -shm follow under the same new name, so the set stays
    // openable for inspection. A -wal left behind must never meet a fresh file, so any failed
    // rename keeps the store in memory instead.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const fs::path from = WithSuffix(m_path, suffix);
        std::error_code ec;
        if (!fs::exists(from, ec)) continue;
        fs::rename(from, WithSuffix(target, suffix), ec);
        if (ec) {
            Log::Error(
                "prefs: store '{}' is unusable ({}) and could not be moved aside to '{}' ({}); it is left "
                "untouched and preferences are kept in memory only",
                PrintableText(from.string()), PrintableText(problem),
                PrintableText(WithSuffix(target, suffix).string()), ec.message());
            return false;
        }
    }
    Log::Warning(
        "prefs: store '{}' is unusable ({}); it was moved aside to '{}' and a fresh store is started",
        PrintableText(m_path.string()), PrintableText(problem), PrintableText(target.string()));
    return true;
}

bool PrefsStore::FileStillOurs() {
    struct stat st {};
    return ::stat(m_path.c_str(), &st) == 0 && static_cast<std::uintmax_t>(st.st_dev) == m_fileDevice &&
           static_cast<std::uintmax_t>(st.st_ino) == m_fileInode;
}

bool PrefsStore::Reattach() {
    if (m_gaveUp) return false;
    std::error_code ec;
    fs::create_directories(m_dataDir, ec);
    if (ec) return false;
    std::string problem;
    // Never the long wait of a launch: a commit is on the game's thread.
    if (OpenFile(false, problem) != OpenOutcome::Ok) return false;
    if (m_detached && !m_fileValues.empty()) {
        Log::Error(
            "prefs: store '{}' can be opened now, but this run could not read it at the start and plays from "
            "a fresh store; so as not to overwrite the progress it holds, this run's values stay in memory",
            PrintableText(m_path.string()));
        CloseHandle();
        m_fileValues.clear();
        m_gaveUp = true;
        return false;
    }
    m_detached = false;
    Attach();
    return true;
}

}  // namespace engine
