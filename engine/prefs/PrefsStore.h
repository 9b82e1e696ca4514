#pragma once
// The preference store: typed values (32-bit int, float, string) per key, kept in SQLite so that
// every write is on disk before the call returns (inside a batch: when the batch ends, all of it
// at once). What cannot be saved (a lock held elsewhere, a full disk, a file that cannot be
// opened) is held in memory and goes to the file whole with the next commit that can be made, so
// the file only ever holds complete batches, in order. One thread (the main thread) uses a store.
//
// PrefsStore.cpp holds the values, the batches and the commits; PrefsStoreFile.cpp opens, checks,
// recovers and reattaches the file (PrefsSchema checks its content, PrefsFiles its names on disk).

#include <chrono>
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
    /// (kept, never deleted), logged, and a fresh store starts; a -wal that does not belong to its
    /// database is renamed aside alone and the database kept. Objects in the file that the store
    /// does not declare (triggers, views, indexes, tables) are dropped and named in the log. A
    /// file another process holds is waited for a few seconds and never renamed. Values written
    /// while the store was not open are then saved into the file (they are newer than anything in
    /// it). Returns false when no file can be used: the store then works in memory, seeded with
    /// what can still be read from the file, and tries the file again at each commit.
    bool Open(const std::filesystem::path& dataDir);
    /// Makes a last attempt to save what is held in memory, closes the file and forgets every
    /// value: the store is back to its unopened, empty state.
    void Close();
    /// True while values go to a file.
    bool IsOpen() const { return m_db != nullptr; }
    /// Keys whose current value is not on disk yet (held after a failed commit, or while the
    /// store works in memory).
    std::size_t HeldCount() const { return m_unsaved.size(); }
    /// Tries once more, without waiting on another process, to save what is held; at most once
    /// per `kRetryPause` however often it is called. Cheap when nothing is held: call it once a
    /// frame so that held values reach the disk as soon as the lock or the disk frees.
    void RetryHeld();
    static constexpr std::chrono::milliseconds kRetryPause{1000};
    /// Full path of the open file; empty when in memory.
    const std::filesystem::path& FilePath() const { return m_db != nullptr ? m_path : m_noPath; }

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
    /// false (with a log line) when it could not be saved; the value is then held in memory and
    /// saved with the next commit that succeeds. SetFloat refuses NaN (SQLite cannot store it)
    /// and keeps the previous value.
    bool SetInt(const std::string& key, std::int32_t value);
    bool SetFloat(const std::string& key, float value);
    bool SetString(const std::string& key, const std::string& value);

    /// Opens a batch: the writes until the matching EndBatch reach the disk together, in one
    /// commit, or (after a crash or kill) not at all. Batches nest; only the outermost EndBatch
    /// commits. Reads see the batch's writes at once. Use PrefsBatch rather than calling these.
    void BeginBatch();
    /// Closes the batch opened last; the outermost one commits every held value with the batch's
    /// own, in one transaction (false, logged, when it could not: all of them are then held in
    /// memory, as one, for the next commit).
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
    /// Called after each commit that made values durable (a page writes its files back then).
    void SetCommitHook(std::function<void()> hook) { m_commitHook = std::move(hook); }

private:
    using Value = std::variant<std::int32_t, float, std::string>;

    /// Ok: the file is in use. Unreadable: SQLite or our check found it damaged or not ours; it
    /// is moved aside. Busy: another process holds it; it is never moved. Failed: it could not
    /// be used for another reason (rights, disk); it is left as it is.
    enum class OpenOutcome { Ok, Unreadable, Busy, Failed };

    using Values = std::unordered_map<std::string, Value>;

    OpenOutcome OpenFile(bool wait, std::string& problem);
    OpenOutcome TryOpenFile(int busyWaitMs, std::string& problem);
    OpenOutcome TryOpenFileWaiting(std::string& problem);
    OpenOutcome TryWithoutForeignWal(int busyWaitMs, std::string& problem);
    int CheckAndPrepare(std::string& problem);
    int LoadRows(std::string& problem);
    int ReadRows(sqlite3* db, Values& into, std::string& problem) const;
    void CloseHandle();
    bool MoveAside(const std::string& problem);
    void Attach();
    void SeedFromUnopenableFile();
    bool FileStillOurs();
    bool Reattach();
    bool Write(const std::string& key, const Value& value);
    void Hold(const std::string& key);
    // The one place where the file's content changes: every held value, in one transaction.
    bool SaveHeld(bool wait, bool traceFailure);
    bool WriteHeldInTransaction(int busyWaitMs, std::string& problem);
    void Step(DiskStep::Kind kind, const std::string* key) const;
    void NoteMemoryUse() const;

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_upsert = nullptr;
    std::filesystem::path m_dataDir;  ///< where the file belongs; empty before Open
    std::filesystem::path m_path;
    const std::filesystem::path m_noPath;
    std::uintmax_t m_fileDevice = 0, m_fileInode = 0;  ///< which file is open, to notice a replacement
    Values m_values;
    Values m_fileValues;                 ///< rows read by the open in progress
    std::vector<std::string> m_unsaved;  ///< keys whose value is not on disk yet, in the order written
    mutable bool m_memoryNoted = false;
    bool m_holdingNoted = false;  ///< the log already says values are held
    bool m_batchWrote = false;    ///< the open batch wrote a value
    /// The run could not read the file it was given and plays from a fresh start: its values must
    /// never be written over a file that holds the player's progress.
    bool m_detached = false;
    bool m_gaveUp = false;  ///< a detached run found the file holding progress: it stays in memory
    int m_batchDepth = 0;
    std::chrono::steady_clock::time_point m_nextRetry{};
    std::function<void(const DiskStep&)> m_stepHook;
    std::function<void()> m_commitHook;
};

}  // namespace engine
