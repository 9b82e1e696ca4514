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

namespace engine {
namespace {

namespace fs = std::filesystem;

#define SLOWSHOT_PREFS_COLUMNS \
    "(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN ('int','float','string')), value NOT NULL)"
// IF NOT EXISTS: another process may create the table between our look at the schema and this.
constexpr const char* kCreateTable = "CREATE TABLE IF NOT EXISTS prefs" SLOWSHOT_PREFS_COLUMNS;
/// The declaration SQLite keeps for the table (it drops IF NOT EXISTS); a table made again below
/// keeps it with the name quoted, as SQLite's rename writes it.
constexpr const char* kTableSql = "CREATE TABLE prefs" SLOWSHOT_PREFS_COLUMNS;
constexpr const char* kRebuiltTableSql = "CREATE TABLE \"prefs\"" SLOWSHOT_PREFS_COLUMNS;
constexpr const char* kRebuild =
    "CREATE TABLE prefs_rebuilt" SLOWSHOT_PREFS_COLUMNS
    ";"
    "INSERT OR IGNORE INTO prefs_rebuilt(key, kind, value) SELECT key, kind, value FROM prefs "
    "WHERE key IS NOT NULL AND kind IN ('int','float','string') AND value IS NOT NULL;"
    "DROP TABLE prefs;"
    "ALTER TABLE prefs_rebuilt RENAME TO prefs;";
#undef SLOWSHOT_PREFS_COLUMNS
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, kind, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";

/// How long an open keeps trying while another process holds the file. Each statement waits up
/// to kBusyWaitMs inside SQLite; some lock states (another process switching the file to WAL,
/// recovering its -wal) answer busy at once, so the open itself is tried again after a pause.
constexpr auto kOpenPatience = std::chrono::seconds(4);
constexpr auto kOpenRetryPause = std::chrono::milliseconds(50);
constexpr int kBusyWaitMs = 1000;

bool IsBusy(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

/// Only these say the file itself is damaged or not a store; anything else (rights, a full disk,
/// a lock) says nothing about its content.
bool IsUnreadable(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool EqualsNoCase(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return i == a.size() && b[i] == '\0';
}

std::string ColumnString(sqlite3_stmt* stmt, int col) {
    const unsigned char* text = sqlite3_column_text(stmt, col);
    const int bytes = sqlite3_column_bytes(stmt, col);
    if (text == nullptr) return {};
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes));
}

// Runs one statement to completion, handing each row to `onRow`. Returns the SQLite code of the
// failure (or SQLITE_OK) and fills `problem` with the library's message.
template <typename OnRow>
int Run(sqlite3* db, const char* sql, std::string& problem, OnRow&& onRow) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        problem = sqlite3_errmsg(db);
        sqlite3_finalize(stmt);
        return rc;
    }
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) onRow(stmt);
    if (rc != SQLITE_DONE) problem = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int Run(sqlite3* db, const char* sql, std::string& problem) {
    return Run(db, sql, problem, [](sqlite3_stmt*) {});
}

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

/// Where SQLite puts the DROP for an object of `type`; empty for kinds it cannot drop.
const char* DropWord(const std::string& type) {
    if (type == "trigger") return "TRIGGER";
    if (type == "view") return "VIEW";
    if (type == "index") return "INDEX";
    if (type == "table") return "TABLE";
    return "";
}

std::string QuotedName(const std::string& name) {
    std::string out = "\"";
    for (const char c : name) {
        out.push_back(c);
        if (c == '"') out.push_back('"');
    }
    return out + "\"";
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
    // Read-only checks first, so a file that is set aside is exactly what was found. The first
    // read of the header is where a file that is not a database shows up.
    std::string integrity;
    int rc = Run(m_db, "PRAGMA integrity_check", problem, [&](sqlite3_stmt* s) {
        if (integrity.empty()) integrity = ColumnString(s, 0);
    });
    if (rc != SQLITE_OK) return rc;
    if (integrity != "ok") {
        problem = "integrity check failed: " + integrity;
        return SQLITE_CORRUPT;
    }

    bool hasPrefs = false;
    std::string prefsSql, others;
    std::vector<std::string> drops;
    rc = Run(m_db, "SELECT name, type, sql FROM sqlite_master WHERE substr(name, 1, 7) <> 'sqlite_'", problem,
             [&](sqlite3_stmt* s) {
                 const std::string name = ColumnString(s, 0), type = ColumnString(s, 1);
                 if (name == "prefs" && type == "table") {
                     hasPrefs = true;
                     prefsSql = ColumnString(s, 2);
                     return;
                 }
                 others += (others.empty() ? "" : ", ") + type + " '" + name + "'";
                 // Triggers go first: one on a table dropped later would go with it, unnamed.
                 const std::string drop =
                     std::string("DROP ") + DropWord(type) + " IF EXISTS " + QuotedName(name);
                 if (type == "trigger")
                     drops.insert(drops.begin(), drop);
                 else
                     drops.push_back(drop);
             });
    if (rc != SQLITE_OK) return rc;
    if (!hasPrefs && !drops.empty()) {
        problem = "it is a database without a prefs table";
        return SQLITE_NOTADB;
    }
    if (hasPrefs) {
        struct Column {
            std::string name, type;
            bool notNull, pk;
        };
        std::vector<Column> columns;
        rc = Run(m_db, "PRAGMA table_info(prefs)", problem, [&](sqlite3_stmt* s) {
            columns.push_back({ColumnString(s, 1), ColumnString(s, 2), sqlite3_column_int(s, 3) != 0,
                               sqlite3_column_int(s, 5) != 0});
        });
        if (rc != SQLITE_OK) return rc;
        const bool matches = columns.size() == 3 &&  //
                             EqualsNoCase(columns[0].name, "key") && EqualsNoCase(columns[0].type, "TEXT") &&
                             columns[0].pk &&  //
                             EqualsNoCase(columns[1].name, "kind") && EqualsNoCase(columns[1].type, "TEXT") &&
                             columns[1].notNull && !columns[1].pk &&  //
                             EqualsNoCase(columns[2].name, "value") && columns[2].type.empty() &&
                             columns[2].notNull && !columns[2].pk;
        if (!matches) {
            problem = "its prefs table has another layout";
            return SQLITE_NOTADB;
        }
    }

    std::string mode;
    rc = Run(m_db, "PRAGMA journal_mode=WAL", problem, [&](sqlite3_stmt* s) { mode = ColumnString(s, 0); });
    if (rc != SQLITE_OK) return rc;
    if (!EqualsNoCase(mode, "wal")) {
        // Rollback journal with synchronous=FULL is still durable; only slower.
        Log::Warning("prefs: '{}' refused WAL mode (journal mode is '{}'); writes stay durable",
                     PrintableText(m_path.string()), mode);
    }
    rc = Run(m_db, "PRAGMA synchronous=FULL", problem);
    if (rc != SQLITE_OK) return rc;

    if (hasPrefs && !drops.empty()) {
        // Nothing but the game's table belongs in the file: a trigger could turn every save into a
        // silent no-op, an index or a view could refuse or slow the game's writes.
        rc = DropUndeclared(others, drops, problem);
        if (rc != SQLITE_OK) return rc;
    }
    if (hasPrefs && prefsSql != kTableSql && prefsSql != kRebuiltTableSql) {
        // The columns are right but the declaration is not ours (a damaged or edited schema: a
        // constraint that refuses the game's kinds would refuse every save). The table is made
        // again as the game declares it, keeping every row it can hold.
        rc = RebuildTable(prefsSql, problem);
        if (rc != SQLITE_OK) return rc;
    }
    if (!hasPrefs) {
        rc = Run(m_db, kCreateTable, problem);
        if (rc != SQLITE_OK) return rc;
    }

    rc = sqlite3_prepare_v3(m_db, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &m_upsert, nullptr);
    if (rc != SQLITE_OK) {
        problem = sqlite3_errmsg(m_db);
        return rc;
    }
    return LoadRows(problem);
}

int PrefsStore::DropUndeclared(const std::string& names, const std::vector<std::string>& drops,
                               std::string& problem) {
    int rc = Run(m_db, "BEGIN IMMEDIATE", problem);
    if (rc != SQLITE_OK) return IsBusy(rc) ? rc : SQLITE_CANTOPEN;
    std::string kept;
    for (const std::string& drop : drops) {
        std::string why;
        rc = Run(m_db, drop.c_str(), why);
        if (rc == SQLITE_OK) continue;
        if ((rc & 0xff) != SQLITE_ERROR) {
            // The disk or a lock, not the object: nothing is dropped and the open fails for now.
            problem = "cannot drop what the game does not declare: " + why;
            std::string ignored;
            Run(m_db, "ROLLBACK", ignored);
            return IsBusy(rc) ? rc : SQLITE_CANTOPEN;
        }
        kept += (kept.empty() ? "" : "; ") + why;  // e.g. a virtual table of a module we lack
    }
    rc = Run(m_db, "COMMIT", problem);
    if (rc != SQLITE_OK) {
        std::string ignored;
        Run(m_db, "ROLLBACK", ignored);
        return IsBusy(rc) ? rc : SQLITE_CANTOPEN;
    }
    Log::Warning("prefs: '{}' held objects the game does not declare ({}); they were dropped{}{}",
                 PrintableText(m_path.string()), PrintableText(names, 400),
                 kept.empty() ? "" : ", but for some that could not be: ", PrintableText(kept, 200));
    return SQLITE_OK;
}

int PrefsStore::RebuildTable(const std::string& found, std::string& problem) {
    int before = 0, after = 0;
    Run(m_db, "SELECT count(*) FROM prefs", problem,
        [&](sqlite3_stmt* s) { before = sqlite3_column_int(s, 0); });
    char* error = nullptr;
    int rc = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, &error);
    if (rc == SQLITE_OK) rc = sqlite3_exec(m_db, kRebuild, nullptr, nullptr, &error);
    if (rc == SQLITE_OK) rc = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        problem =
            std::string("its prefs table cannot be made again: ") + (error ? error : sqlite3_errstr(rc));
        sqlite3_free(error);
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        // Not a reason to move the file aside: the rows are still there and readable.
        return IsBusy(rc) ? rc : SQLITE_CANTOPEN;
    }
    Run(m_db, "SELECT count(*) FROM prefs", problem,
        [&](sqlite3_stmt* s) { after = sqlite3_column_int(s, 0); });
    Log::Warning(
        "prefs: '{}' declared its table otherwise ({}); it was made again as the game declares it, "
        "keeping {} of {} rows",
        PrintableText(m_path.string()), PrintableText(found, 160), after, before);
    return SQLITE_OK;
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
