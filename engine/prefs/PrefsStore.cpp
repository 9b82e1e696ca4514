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

#include "engine/core/Log.h"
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

}  // namespace

PrefsStore::~PrefsStore() {
    CloseHandle();
}

void PrefsStore::CloseHandle() {
    m_inTransaction = false;
    if (m_upsert != nullptr) {
        sqlite3_finalize(m_upsert);
        m_upsert = nullptr;
    }
    if (m_db != nullptr) {
        // Every write was committed when it returned; closing only checkpoints the WAL.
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
    }
    m_batchDepth = 0;
    CloseHandle();
    m_values.clear();
    m_path.clear();
    m_memoryNoted = false;
}

bool PrefsStore::Open(const fs::path& dataDir) {
    if (IsOpen()) Close();
    // Anything written before opening is newer than the file's content; it is saved once open.
    std::unordered_map<std::string, Value> pending = std::move(m_values);
    m_values.clear();
    m_path.clear();

    auto stayInMemory = [&] {
        m_values = std::move(pending);
        m_path.clear();
        m_memoryNoted = true;  // the failure was just logged; no second line on first use
        return false;
    };

    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec || !fs::is_directory(dataDir, ec)) {
        Log::Error("prefs: data directory '{}' cannot be used ({}); preferences are kept in memory only",
                   dataDir.string(), ec ? ec.message() : "not a directory");
        return stayInMemory();
    }

    const fs::path path = dataDir / kFileName;
    m_path = path;
    const bool existed = AnyExists(path);
    std::string problem;
    OpenOutcome outcome =
        existed && !LooksOpenable(path, problem) ? OpenOutcome::Unreadable : TryOpenFileWaiting(problem);
    if (outcome == OpenOutcome::Unreadable && AnyExists(path)) {
        if (!MoveAside(problem)) return stayInMemory();
        problem.clear();
        outcome = TryOpenFileWaiting(problem);
    }
    if (outcome == OpenOutcome::Busy) {
        Log::Error(
            "prefs: store '{}' is locked by another process ({}); it is left untouched and preferences are "
            "kept "
            "in memory only",
            path.string(), problem);
        return stayInMemory();
    }
    if (outcome != OpenOutcome::Ok) {
        Log::Error(
            "prefs: cannot use store '{}' ({}); it is left untouched and preferences are kept in memory only",
            path.string(), problem);
        return stayInMemory();
    }

    Log::Info("prefs: opened '{}' ({} keys)", path.string(), m_values.size());
    if (!pending.empty()) {
        Log::Info("prefs: saving {} value(s) written before the store was opened", pending.size());
        BeginBatch();
        for (const auto& [key, value] : pending) Write(key, value);
        EndBatch();
    }
    return true;
}

PrefsStore::OpenOutcome PrefsStore::TryOpenFileWaiting(std::string& problem) {
    const auto giveUp = std::chrono::steady_clock::now() + kOpenPatience;
    for (bool noted = false;; noted = true) {
        problem.clear();
        const OpenOutcome outcome = TryOpenFile(problem);
        if (outcome != OpenOutcome::Busy || std::chrono::steady_clock::now() >= giveUp) return outcome;
        if (!noted)
            Log::Info("prefs: '{}' is busy in another process ({}); waiting", m_path.string(), problem);
        std::this_thread::sleep_for(kOpenRetryPause);
    }
}

PrefsStore::OpenOutcome PrefsStore::TryOpenFile(std::string& problem) {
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
    sqlite3_busy_timeout(m_db, kBusyWaitMs);

    rc = CheckAndPrepare(problem);
    if (rc != SQLITE_OK) {
        CloseHandle();
        m_values.clear();
        return IsBusy(rc)         ? OpenOutcome::Busy
               : IsUnreadable(rc) ? OpenOutcome::Unreadable
                                  : OpenOutcome::Failed;
    }
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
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
    int otherObjects = 0;
    std::string prefsSql, others;
    rc = Run(m_db, "SELECT name, type, sql FROM sqlite_master WHERE substr(name, 1, 7) <> 'sqlite_'", problem,
             [&](sqlite3_stmt* s) {
                 if (ColumnString(s, 0) == "prefs") {
                     hasPrefs = true;
                     prefsSql = ColumnString(s, 2);
                 } else {
                     ++otherObjects;
                     others +=
                         (others.empty() ? "" : ", ") + ColumnString(s, 1) + " '" + ColumnString(s, 0) + "'";
                 }
             });
    if (rc != SQLITE_OK) return rc;
    if (!hasPrefs && otherObjects > 0) {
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
                     m_path.string(), mode);
    }
    rc = Run(m_db, "PRAGMA synchronous=FULL", problem);
    if (rc != SQLITE_OK) return rc;

    if (hasPrefs && otherObjects > 0) {
        Log::Warning("prefs: '{}' holds more than the game's table ({}); they are left as they are",
                     m_path.string(), others);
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
        m_path.string(), found.substr(0, 160), after, before);
    return SQLITE_OK;
}

int PrefsStore::LoadRows(std::string& problem) {
    m_values.clear();
    int rc = Run(m_db, "SELECT key, kind, value FROM prefs", problem, [&](sqlite3_stmt* s) {
        std::string key = ColumnString(s, 0);
        const std::string kind = ColumnString(s, 1);
        const int type = sqlite3_column_type(s, 2);
        if (kind == "int" && type == SQLITE_INTEGER) {
            const sqlite3_int64 v = sqlite3_column_int64(s, 2);
            if (v >= std::numeric_limits<std::int32_t>::min() &&
                v <= std::numeric_limits<std::int32_t>::max()) {
                m_values[std::move(key)] = static_cast<std::int32_t>(v);
                return;
            }
        } else if (kind == "float" && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
            const double v = sqlite3_column_double(s, 2);
            if (std::isinf(v) || std::fabs(v) <= std::numeric_limits<float>::max()) {
                m_values[std::move(key)] = static_cast<float>(v);
                return;
            }
        } else if (kind == "string" && type == SQLITE_TEXT) {
            m_values[std::move(key)] = ColumnString(s, 2);
            return;
        }
        Log::Warning(
            "prefs: key '{}' in '{}' holds a value that is not a valid {}; it is ignored and reads "
            "give the default until the game writes it again",
            key, m_path.string(), kind);
    });
    if (rc != SQLITE_OK) m_values.clear();
    return rc;
}

bool PrefsStore::MoveAside(const std::string& problem) {
    CloseHandle();
    const std::string base =
        m_path.string() + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    fs::path target(base);
    for (int n = 2; AnyExists(target); ++n) target = fs::path(base + "-" + std::to_string(n));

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
                from.string(), problem, WithSuffix(target, suffix).string(), ec.message());
            return false;
        }
    }
    Log::Warning(
        "prefs: store '{}' is unusable ({}); it was moved aside to '{}' and a fresh store is started",
        m_path.string(), problem, target.string());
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
        Log::Error("prefs: NaN refused for key '{}'; it keeps its previous value", key);
        return false;
    }
    return Write(key, value);
}

bool PrefsStore::SetString(const std::string& key, const std::string& value) {
    return Write(key, value);
}

void PrefsStore::BeginBatch() {
    // The transaction itself starts with the batch's first write: a batch that writes nothing
    // costs nothing.
    if (m_batchDepth++ == 0) m_batchKeys.clear();
}

bool PrefsStore::EndBatch() {
    if (m_batchDepth == 0) {
        Log::Error("prefs: a batch was closed that was never opened");
        return false;
    }
    if (--m_batchDepth > 0) return true;
    bool saved = true;
    if (m_inTransaction) {
        saved = CommitTransaction();
        Trace::Emit("prefs_commit", {{"keys", m_batchKeys}, {"saved", saved}});
    }
    m_batchKeys.clear();
    return saved;
}

bool PrefsStore::BeginTransaction() {
    std::string problem;
    // IMMEDIATE takes the write lock now, so the batch cannot fail half-way for a lock.
    if (Run(m_db, "BEGIN IMMEDIATE", problem) != SQLITE_OK) {
        Log::Error("prefs: cannot start a transaction on '{}' ({}); each value is saved on its own",
                   m_path.string(), problem);
        return false;
    }
    m_inTransaction = true;
    return true;
}

bool PrefsStore::CommitTransaction() {
    Step(DiskStep::Kind::Commit, nullptr);
    m_inTransaction = false;
    std::string problem;
    if (Run(m_db, "COMMIT", problem) == SQLITE_OK) return true;
    Log::Error("prefs: could not commit to '{}' ({}); the values are kept in memory for this run",
               m_path.string(), problem);
    std::string ignored;
    Run(m_db, "ROLLBACK", ignored);
    return false;
}

void PrefsStore::Step(DiskStep::Kind kind, const std::string* key) const {
    if (m_stepHook) m_stepHook(DiskStep{kind, key});
}

bool PrefsStore::Write(const std::string& key, const Value& value) {
    const char* kind = KindName(value.index());
    bool saved = true;
    if (m_db != nullptr) {
        // Outside a batch a write is a commit of its own.
        const bool opened = !m_inTransaction && BeginTransaction();
        const bool single = opened && m_batchDepth == 0;
        Step(DiskStep::Kind::Write, &key);
        sqlite3_bind_text(m_upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_text(m_upsert, 2, kind, -1, SQLITE_STATIC);
        if (const auto* i = std::get_if<std::int32_t>(&value)) {
            sqlite3_bind_int(m_upsert, 3, *i);
        } else if (const auto* f = std::get_if<float>(&value)) {
            sqlite3_bind_double(m_upsert, 3, static_cast<double>(*f));
        } else {
            const std::string& s = std::get<std::string>(value);
            sqlite3_bind_text(m_upsert, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
        }
        const int rc = sqlite3_step(m_upsert);
        if (rc != SQLITE_DONE) {
            saved = false;
            Log::Error(
                "prefs: could not save key '{}' to '{}' ({}); the value is kept in memory for this run", key,
                m_path.string(), sqlite3_errmsg(m_db));
        }
        sqlite3_reset(m_upsert);
        sqlite3_clear_bindings(m_upsert);
        if (single && !CommitTransaction()) saved = false;
    } else {
        NoteMemoryUse();
    }
    if (m_batchDepth > 0) m_batchKeys.push_back(key);
    m_values[key] = value;

    nlohmann::ordered_json fields = {{"key", key}, {"kind", kind}};
    std::visit([&](const auto& v) { fields["value"] = v; }, value);
    Trace::Emit("prefs", fields);
    return saved;
}

}  // namespace engine
