#pragma once
// The persistent event queue: one SQLite file (WAL) in the data directory holding the events not
// yet delivered, the events the service refused (kept aside, with its answer), and the device id
// of this installation. The client and the uploader each open their own EventQueue on the same
// file; one object must be used by one thread at a time. Every value reaches SQL as a bound
// parameter.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace services::analytics {

/// An event as it is written to the queue.
struct QueuedEvent {
    std::string insertId;
    std::string eventType;
    std::int64_t sessionId = 0;
    std::int64_t timeMs = 0;
    std::string propertiesJson;  ///< a JSON object
};

/// An event read back from the queue; `rowId` orders events oldest first.
struct StoredEvent {
    std::int64_t rowId = 0;
    QueuedEvent event;
};

class EventQueue {
public:
    enum class OpenResult {
        Ok,
        Unreadable,  ///< the file is not a queue this code can use (corrupt, foreign or old schema)
        Failed,      ///< the file cannot be opened or created at all
    };

    EventQueue() = default;
    ~EventQueue();
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    /// Opens the queue at `path`, creating file and tables when missing. On failure the queue
    /// stays closed and LastError() says why.
    OpenResult Open(const std::filesystem::path& path);
    void Close();
    bool IsOpen() const { return m_db != nullptr; }
    const std::string& LastError() const { return m_error; }

    /// The installation's device id, kept in the file; `fresh` is stored first when none (or an
    /// unusable one) is there. Empty when the file cannot be read or written.
    std::string DeviceId(const std::string& fresh);

    /// Writes one event durably (committed before it returns) and drops the oldest events so that
    /// at most `limit` wait. Returns how many were dropped, or nothing when the write failed.
    std::optional<std::size_t> Append(const QueuedEvent& event, std::size_t limit);
    /// Up to `count` events, oldest first; nothing on a read error.
    std::optional<std::vector<StoredEvent>> Oldest(std::size_t count);
    /// Deletes delivered events. False on a write error (nothing is deleted then).
    bool Remove(const std::vector<std::int64_t>& rowIds);
    /// Moves events into the rejected table with the service's `status` and `answer`, keeping at
    /// most `rejectedLimit` rejected events (oldest go first). False on a write error.
    bool SetAside(const std::vector<std::int64_t>& rowIds, int status, const std::string& answer,
                  std::size_t rejectedLimit);
    /// Events waiting to be delivered; -1 on a read error. Counts rows: for diagnostics, not for
    /// every event.
    std::int64_t Count();
    /// Whether commits on this connection copy the WAL back into the file once it is large (the
    /// default). The game thread turns it off while the uploader's connection does the copying.
    void SetAutoCheckpoint(bool enabled);
    /// Copies what it can of the WAL into the file now, without waiting for readers.
    void Checkpoint();
    /// Events kept aside; -1 on a read error.
    std::int64_t RejectedCount();

private:
    class Statement;
    bool Exec(const char* sql);
    bool Fail(const char* what);
    bool Prepare();
    void Finalize();
    bool Begin();
    bool Commit();
    void Rollback();

    sqlite3* m_db = nullptr;
    std::string m_error;
    sqlite3_stmt* m_insert = nullptr;
    sqlite3_stmt* m_count = nullptr;
    sqlite3_stmt* m_trim = nullptr;
    sqlite3_stmt* m_begin = nullptr;
    sqlite3_stmt* m_commit = nullptr;
    sqlite3_stmt* m_rollback = nullptr;
};

}  // namespace services::analytics
