#pragma once
// The preference store: typed values (32-bit int, float, string) per key, kept in SQLite so that
// every write is on disk before the call returns (inside a batch: when the batch ends, all of it
// at once). A store that is not open (never opened, or its file could not be used) keeps values
// in memory so the game still runs. One thread (the main thread) uses a store.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class PrefsStore {
public:
    /// Name of the store file inside the data directory.
    static constexpr const char* kFileName = "prefs.sqlite3";

    PrefsStore() = default;
    /// Closes the file; every value written is already on disk.
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    /// Opens (or creates) `dataDir`/prefs.sqlite3, creating the directory when missing. A file
    /// that is not a database, has another schema or fails its integrity check is renamed aside
    /// (kept, never deleted), logged, and a fresh store starts. A file another process holds is
    /// waited for a few seconds and never renamed; still held, the store works in memory. Values written
    /// while the store was not open are then saved into the file (they are newer than anything in it).
    /// Returns false when no file can be used; the store then keeps working in memory.
    bool Open(const std::filesystem::path& dataDir);
    /// Closes the file and forgets every value: the store is back to its unopened, empty state.
    void Close();
    /// True while values go to a file.
    bool IsOpen() const { return m_db != nullptr; }
    /// Full path of the open file; empty when in memory.
    const std::filesystem::path& FilePath() const { return m_path; }

    /// True when the key holds a value of any kind.
    bool HasKey(const std::string& key) const;
    /// The kinds of value a key can hold.
    enum class Kind { Int, Float, String };
    /// The kind of the key's value; empty when the key is missing.
    std::optional<Kind> KindOf(const std::string& key) const;
    /// Every key that holds a value, in no particular order.
    std::vector<std::string> Keys() const;
    /// The stored int, or `def` when the key is missing or holds another kind.
    std::int32_t GetInt(const std::string& key, std::int32_t def = 0) const;
    /// The stored float, or `def` when the key is missing or holds another kind.
    float GetFloat(const std::string& key, float def = 0.0f) const;
    /// The stored string, or `def` when the key is missing or holds another kind.
    std::string GetString(const std::string& key, std::string def = "") const;

    /// Each Set replaces the key's value and kind, and returns once the value is durable (inside a
    /// batch, reads see it at once and it becomes durable with the batch's commit). Returns
    /// false (with a log line) when it could not be saved; the value is then kept in memory for
    /// this run. SetFloat refuses NaN (SQLite cannot store it) and keeps the previous value.
    bool SetInt(const std::string& key, std::int32_t value);
    bool SetFloat(const std::string& key, float value);
    bool SetString(const std::string& key, const std::string& value);

    /// Opens a batch: the writes until the matching EndBatch reach the disk together, in one
    /// commit, or (after a crash or kill) not at all. Batches nest; only the outermost EndBatch
    /// commits. Reads see the batch's writes at once. Use PrefsBatch rather than calling these.
    void BeginBatch();
    /// Closes the batch opened last; the outermost one commits (false, logged, when it could not:
    /// the values are then kept in memory for this run).
    bool EndBatch();
    /// True while a batch is open.
    bool InBatch() const { return m_batchDepth > 0; }

    /// One step of the store on the file: a value written, or a commit that makes the writes
    /// since the last commit durable.
    struct DiskStep {
        enum class Kind { Write, Commit } kind;
        const std::string* key;  ///< the key written; null for a commit
    };
    /// Called just before each step touches the file (crash tests stop the process there).
    /// Empty: no call.
    void SetStepHook(std::function<void(const DiskStep&)> hook) { m_stepHook = std::move(hook); }

private:
    using Value = std::variant<std::int32_t, float, std::string>;

    /// Ok: the file is in use. Unreadable: SQLite or our check found it damaged or not ours; it
    /// is moved aside. Busy: another process holds it; it is never moved. Failed: it could not
    /// be used for another reason (rights, disk); it is left as it is.
    enum class OpenOutcome { Ok, Unreadable, Busy, Failed };

    OpenOutcome TryOpenFile(std::string& problem);
    int CheckAndPrepare(std::string& problem);
    int LoadRows(std::string& problem);
    int RebuildTable(const std::string& found, std::string& problem);
    void CloseHandle();
    bool MoveAside(const std::string& problem);
    OpenOutcome TryOpenFileWaiting(std::string& problem);
    bool Write(const std::string& key, const Value& value);
    // The one pair of edges where the file's content changes: every write happens between them,
    // and a change is durable once CommitTransaction returns true.
    bool BeginTransaction();
    bool CommitTransaction();
    void Step(DiskStep::Kind kind, const std::string* key) const;
    void NoteMemoryUse() const;

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_upsert = nullptr;
    std::filesystem::path m_path;
    std::unordered_map<std::string, Value> m_values;
    mutable bool m_memoryNoted = false;
    int m_batchDepth = 0;
    bool m_inTransaction = false;
    std::vector<std::string> m_batchKeys;  ///< keys written in the open batch, for the trace
    std::function<void(const DiskStep&)> m_stepHook;
};

}  // namespace engine
