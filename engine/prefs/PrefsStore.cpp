#include "engine/prefs/PrefsStore.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <system_error>
#include <thread>
#include <vector>

#include <sqlite3.h>
#include <sys/stat.h>

#include "engine/core/Log.h"
#include "engine/core/PrintableText.h"
#include "engine/core/Trace.h"
#include "engine/prefs/PrefsSchema.h"
#include "engine/prefs/SqliteRun.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using namespace prefs_sqlite;

constexpr const char* kUpsert =
    "INSERT INTO prefs(key, kind, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";

/// How long an open keeps trying while another process holds the file. Each statement waits up
/// to kBusyWaitMs inside SQLite; some lock states (another process switching the file to WAL,
/// recovering its -wal) answer busy at once, so the open itself is tried again after a pause.
constexpr auto kOpenPatience = std::chrono::seconds(4);
constexpr auto kOpenRetryPause = std::chrono::milliseconds(50);
constexpr int kBusyWaitMs = 1000;

fs::path WithSuffix(const fs::path& p, const char* suffix) {
    return fs::path(p.string() + suffix);
}

bool AnyExists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec) || fs::exists(WithSuffix(p, "-wal"), ec) ||
           fs::exists(WithSuffix(p, "-shm"), ec);
}

// Checks what SQLite would act on before it opens the files: it deletes a -wal whose main file
// holds less than a page (taking it for stale), which would lose what this store must keep.
bool LooksOpenable(const fs::path& path, std::string& problem) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    const bool mainExists = fs::exists(status);
    if (mainExists && !fs::is_regular_file(status)) {
        problem = "it is not a regular file";
        return false;
    }
    const std::uintmax_t mainSize = mainExists ? fs::file_size(path, ec) : 0;
    const fs::path wal = WithSuffix(path, "-wal");
    const std::uintmax_t walSize = fs::exists(wal, ec) ? fs::file_size(wal, ec) : 0;
    if (mainSize == 0) {
        if (walSize > 0) {
            problem = "a -wal file without its database";
            return false;
        }
        return true;  // a store that was created and never written
    }
    static constexpr char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                        'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    char header[sizeof kMagic] = {};
    std::ifstream in(path, std::ios::binary);
    if (!in.read(header, sizeof header) || std::memcmp(header, kMagic, sizeof kMagic) != 0) {
        problem = in ? "file is not a database" : "file is not a database (too short or unreadable)";
        return false;
    }
    return true;
}

const char* KindName(std::size_t index) {
    static constexpr const char* kNames[] = {"int", "float", "string"};
    return kNames[index];
}

std::uintmax_t FileSizeOr0(const fs::path& p) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(p, ec);
    return ec ? 0 : size;
}

/// A name of the form `base` or `base-N` that no file (nor its -wal or -shm) has yet.
fs::path FreeAsideName(const fs::path& path) {
    const std::string base =
        path.string() + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    fs::path target(base);
    for (int n = 2; AnyExists(target); ++n) target = fs::path(base + "-" + std::to_string(n));
    return target;
}

/// `path` as an SQLite URI with `query`: every byte that is not plainly safe is %-escaped, so
/// a '?' or '#' in a directory name cannot turn into a parameter.
std::string FileUri(const fs::path& path, const char* query) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const unsigned char c : path.string()) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-') {
            uri.push_back(static_cast<char>(c));
        } else {
            uri.push_back('%');
            uri.push_back(kHex[c >> 4]);
            uri.push_back(kHex[c & 0xf]);
        }
    }
    return uri + "?" + query;
}

}  // namespace

PrefsStore::~PrefsStore() {
    // The owner closes the store (Close saves what is held); a destructor at exit must not log.
    CloseHandle();
}

void PrefsStore::CloseHandle() {
    if (m_upsert != nullptr) {
        sqlite3_finalize(m_upsert);
        m_upsert = nullptr;
    }
    if (m_db != nullptr) {
        // Every commit is durable when it returns; closing only checkpoints the WAL.
        if (sqlite3_close(m_db) != SQLITE_OK) {
            Log::Warning("prefs: closing '{}' reported: {}", m_path.string(), sqlite3_errmsg(m_db));
            sqlite3_close_v2(m_db);
        }
        m_db = nullptr;
    }
}

void PrefsStore::Close() {
    if (m_batchDepth > 0) {
        // Closing inside a batch is a caller's slip; what was written is kept rather than lost.
        Log::Warning("prefs: the store is closed with a batch open; its writes are saved now");
        m_batchDepth = 1;
        EndBatch();
    } else if (!m_unsaved.empty() && !m_dataDir.empty() && !m_gaveUp) {
        SaveHeld(true, true);
    }
    if (!m_unsaved.empty() && !m_dataDir.empty())
        Log::Error("prefs: {} value(s) could not be saved to '{}' and are lost with this run",
                   m_unsaved.size(), PrintableText(m_path.string()));
    m_batchDepth = 0;
    CloseHandle();
    m_values.clear();
    m_fileValues.clear();
    m_unsaved.clear();
    m_path.clear();
    m_dataDir.clear();
    m_memoryNoted = false;
    m_holdingNoted = false;
    m_detached = false;
    m_gaveUp = false;
    m_nextRetry = {};
}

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

void PrefsStore::NoteMemoryUse() const {
    if (m_memoryNoted) return;
    m_memoryNoted = true;
    Log::Warning("prefs: the store is not open; preferences are kept in memory only and lost at exit");
}

bool PrefsStore::HasKey(const std::string& key) const {
    if (m_db == nullptr) NoteMemoryUse();
    return m_values.count(key) != 0;
}

std::optional<PrefsStore::Kind> PrefsStore::KindOf(const std::string& key) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return std::nullopt;
    return static_cast<Kind>(it->second.index());  // the variant's order is Kind's
}

std::vector<std::string> PrefsStore::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(m_values.size());
    for (const auto& [key, value] : m_values) keys.push_back(key);
    return keys;
}

std::int32_t PrefsStore::GetInt(const std::string& key, std::int32_t def) const {
    if (m_db == nullptr) NoteMemoryUse();
    auto it = m_values.find(key);
    if (it == m_values.end()) return def;
    const auto* v = std::get_if<std::int32_t>(&it->second);
    return v != nullptr ? *v : def;
}

float PrefsStore::GetFloat(const std::string& key, float def) const {
    if (m_db == nullptr) NoteMemoryUse();
    auto it = m_values.find(key);
    if (it == m_values.end()) return def;
    const auto* v = std::get_if<float>(&it->second);
    return v != nullptr ? *v : def;
}

std::string PrefsStore::GetString(const std::string& key, std::string def) const {
    if (m_db == nullptr) NoteMemoryUse();
    auto it = m_values.find(key);
    if (it == m_values.end()) return def;
    const auto* v = std::get_if<std::string>(&it->second);
    return v != nullptr ? *v : def;
}

bool PrefsStore::SetInt(const std::string& key, std::int32_t value) {
    return Write(key, value);
}

bool PrefsStore::SetFloat(const std::string& key, float value) {
    if (std::isnan(value)) {
        Log::Error("prefs: NaN refused for key '{}'; it keeps its previous value",
                   PrintableText(key, kQuotedValueMaxBytes));
        return false;
    }
    return Write(key, value);
}

bool PrefsStore::SetString(const std::string& key, const std::string& value) {
    return Write(key, value);
}

void PrefsStore::BeginBatch() {
    // Nothing touches the file until the batch ends: a batch that writes nothing costs nothing,
    // and no lock is held while the game decides what to store.
    if (m_batchDepth++ == 0) m_batchWrote = false;
}

bool PrefsStore::EndBatch() {
    if (m_batchDepth == 0) {
        Log::Error("prefs: a batch was closed that was never opened");
        return false;
    }
    if (--m_batchDepth > 0) return true;
    if (!m_batchWrote) return true;
    m_batchWrote = false;
    if (m_dataDir.empty()) {
        NoteMemoryUse();
        return false;
    }
    return SaveHeld(true, true);
}

void PrefsStore::RetryHeld() {
    if (m_unsaved.empty() || m_batchDepth > 0 || m_dataDir.empty() || m_gaveUp) return;
    const auto now = std::chrono::steady_clock::now();
    if (now < m_nextRetry) return;
    m_nextRetry = now + kRetryPause;
    SaveHeld(false, false);
}

void PrefsStore::Hold(const std::string& key) {
    for (const std::string& held : m_unsaved)
        if (held == key) return;
    m_unsaved.push_back(key);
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

bool PrefsStore::SaveHeld(bool wait, bool traceFailure) {
    if (m_unsaved.empty()) return true;
    const std::string where = PrintableText(m_path.string());
    if (m_db != nullptr && !FileStillOurs()) {
        Log::Warning(
            "prefs: store '{}' was removed or replaced while the game ran; it is made again with every value "
            "the game holds",
            where);
        CloseHandle();
        for (const auto& [key, value] : m_values) Hold(key);
        m_holdingNoted = true;
    }
    std::string problem;
    const bool attached = m_db != nullptr || Reattach();
    const bool saved = attached && WriteHeldInTransaction(wait ? kBusyWaitMs : 0, problem);
    if (saved || traceFailure) Trace::Emit("prefs_commit", {{"keys", m_unsaved}, {"saved", saved}});
    if (!saved) {
        if (!m_holdingNoted) {
            Log::Error(
                "prefs: could not save to '{}' ({}); the {} value(s) not saved are held in memory, all "
                "together, and saved with the next commit",
                where, attached ? PrintableText(problem) : "the file cannot be opened", m_unsaved.size());
            m_holdingNoted = true;
        }
        return false;
    }
    if (m_holdingNoted) {
        Log::Info("prefs: store '{}' takes values again; the {} value(s) held in memory are saved", where,
                  m_unsaved.size());
        m_holdingNoted = false;
    }
    m_memoryNoted = false;
    m_unsaved.clear();
    if (m_commitHook) m_commitHook();
    return true;
}

bool PrefsStore::WriteHeldInTransaction(int busyWaitMs, std::string& problem) {
    sqlite3_busy_timeout(m_db, busyWaitMs);
    // IMMEDIATE takes the write lock now, so the transaction cannot fail half-way for a lock.
    bool ok = Run(m_db, "BEGIN IMMEDIATE", problem) == SQLITE_OK;
    for (std::size_t i = 0; ok && i < m_unsaved.size(); ++i) {
        const std::string& key = m_unsaved[i];
        const Value& value = m_values[key];
        Step(DiskStep::Kind::Write, &key);
        sqlite3_bind_text(m_upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_text(m_upsert, 2, KindName(value.index()), -1, SQLITE_STATIC);
        if (const auto* n = std::get_if<std::int32_t>(&value)) {
            sqlite3_bind_int(m_upsert, 3, *n);
        } else if (const auto* f = std::get_if<float>(&value)) {
            sqlite3_bind_double(m_upsert, 3, static_cast<double>(*f));
        } else {
            const std::string& text = std::get<std::string>(value);
            sqlite3_bind_text(m_upsert, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        }
        if (sqlite3_step(m_upsert) != SQLITE_DONE) {
            problem = sqlite3_errmsg(m_db);
            ok = false;
        }
        sqlite3_reset(m_upsert);
        sqlite3_clear_bindings(m_upsert);
    }
    if (ok) {
        Step(DiskStep::Kind::Commit, nullptr);
        ok = Run(m_db, "COMMIT", problem) == SQLITE_OK;
    }
    if (!ok && !sqlite3_get_autocommit(m_db)) {
        std::string ignored;
        Run(m_db, "ROLLBACK", ignored);
    }
    sqlite3_busy_timeout(m_db, kBusyWaitMs);
    return ok;
}

void PrefsStore::Step(DiskStep::Kind kind, const std::string* key) const {
    if (m_stepHook) m_stepHook(DiskStep{kind, key});
}

bool PrefsStore::Write(const std::string& key, const Value& value) {
    m_values[key] = value;
    Hold(key);
    nlohmann::ordered_json fields = {{"key", key}, {"kind", KindName(value.index())}};
    std::visit([&](const auto& v) { fields["value"] = v; }, value);
    Trace::Emit("prefs", fields);
    if (m_batchDepth > 0) {
        m_batchWrote = true;
        return true;  // durable with the batch
    }
    if (m_dataDir.empty()) {
        NoteMemoryUse();
        return false;
    }
    return SaveHeld(true, true);
}

}  // namespace engine
