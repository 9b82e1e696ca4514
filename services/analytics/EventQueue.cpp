#include "services/analytics/EventQueue.h"

#include <chrono>
#include <thread>

#include <sqlite3.h>

#include "services/analytics/UuidGenerator.h"

namespace services::analytics {

namespace {

constexpr int kBusyTimeoutMs = 5000;
constexpr int kAutoCheckpointPages = 1000;  // SQLite's default

// The two connections (game thread, uploader) only hold the write lock for a short transaction.
// SQLite's own busy wait sleeps in steps of up to 100 ms, which the game thread would feel as a
// hitch; this one polls every 100 us for the first few milliseconds, then every millisecond.
int WaitForLock(void*, int attempt) {
    constexpr int kFinePolls = 50;
    if (attempt < kFinePolls) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        return 1;
    }
    if (attempt - kFinePolls > kBusyTimeoutMs) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
}

// Version 1 of the file. Waiting events leave the queue from its oldest end only (delivered
// batches, the bound, refusals inside the oldest batch), so their ids form one run and "the last
// `limit` ids" bounds the count without counting rows. Plain rowids are enough: a new id is above
// every id in the table, and the newest row is never dropped while the uploader holds a batch, so
// an id the uploader holds is never given to another event.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS events(
  id INTEGER PRIMARY KEY,
  insert_id TEXT NOT NULL,
  event_type TEXT NOT NULL,
  session_id INTEGER NOT NULL,
  time INTEGER NOT NULL,
  properties TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS rejected(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  insert_id TEXT NOT NULL,
  event_type TEXT NOT NULL,
  session_id INTEGER NOT NULL,
  time INTEGER NOT NULL,
  properties TEXT NOT NULL,
  status INTEGER NOT NULL,
  answer TEXT NOT NULL,
  rejected_at INTEGER NOT NULL);
PRAGMA user_version = 1;
)sql";

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void BindText(sqlite3_stmt* s, int index, const std::string& text) {
    sqlite3_bind_text(s, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

std::string ColumnText(sqlite3_stmt* s, int column) {
    const unsigned char* text = sqlite3_column_text(s, column);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              std::size_t(sqlite3_column_bytes(s, column)))
                : std::string();
}

}  // namespace

// A statement prepared for one use and finalized when it goes out of scope.
class EventQueue::Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        m_ok = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) == SQLITE_OK;
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool Ok() const { return m_ok; }
    sqlite3_stmt* Get() const { return m_stmt; }

private:
    sqlite3_stmt* m_stmt = nullptr;
    bool m_ok = false;
};

EventQueue::~EventQueue() {
    Close();
}

bool EventQueue::Fail(const char* what) {
    m_error = std::string(what) + ": " + (m_db ? sqlite3_errmsg(m_db) : "no database");
    return false;
}

bool EventQueue::Exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    m_error = message ? message : sqlite3_errmsg(m_db);
    sqlite3_free(message);
    return false;
}

EventQueue::OpenResult EventQueue::Open(const std::filesystem::path& path) {
    Close();
    m_error.clear();
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.string().c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
        Fail("cannot open");
        Close();
        return OpenResult::Failed;
    }
    sqlite3_busy_handler(m_db, &WaitForLock, nullptr);
    // A file that is not SQLite, or is damaged, shows itself on the first statement.
    // synchronous=NORMAL in WAL mode: a commit survives the process being killed; only a power cut
    // can lose the last commits. FULL would cost a disk sync on every event.
    bool ok =
        Exec("PRAGMA journal_mode=WAL;") && Exec("PRAGMA synchronous=NORMAL;") && Exec(kSchema) && Prepare();
    if (!ok) {
        int primary = sqlite3_errcode(m_db) & 0xff;
        Close();
        // A generic error here is a schema this code cannot use (a foreign or older file).
        bool unreadable = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_ERROR ||
                          primary == SQLITE_FORMAT;
        return unreadable ? OpenResult::Unreadable : OpenResult::Failed;
    }
    return OpenResult::Ok;
}

bool EventQueue::Prepare() {
    auto prepare = [this](const char* sql, sqlite3_stmt** out) {
        if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr) == SQLITE_OK)
            return true;
        return Fail("cannot prepare the queue statements");
    };
    return prepare(
               "INSERT INTO events(insert_id, event_type, session_id, time, properties) VALUES (?, ?, ?, ?, "
               "?)",
               &m_insert) &&
           prepare("SELECT count(*) FROM events", &m_count) &&
           prepare("DELETE FROM events WHERE id <= ?", &m_trim) && prepare("BEGIN IMMEDIATE", &m_begin) &&
           prepare("COMMIT", &m_commit) && prepare("ROLLBACK", &m_rollback);
}

void EventQueue::Finalize() {
    for (sqlite3_stmt** s : {&m_insert, &m_count, &m_trim, &m_begin, &m_commit, &m_rollback}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
}

void EventQueue::Close() {
    Finalize();
    if (m_db) sqlite3_close_v2(m_db);
    m_db = nullptr;
}

bool EventQueue::Begin() {
    sqlite3_reset(m_begin);
    return sqlite3_step(m_begin) == SQLITE_DONE || Fail("cannot start a transaction");
}

bool EventQueue::Commit() {
    sqlite3_reset(m_commit);
    if (sqlite3_step(m_commit) == SQLITE_DONE) return true;
    Fail("cannot commit");
    Rollback();
    return false;
}

void EventQueue::Rollback() {
    if (sqlite3_get_autocommit(m_db)) return;
    sqlite3_reset(m_rollback);
    sqlite3_step(m_rollback);
}

std::string EventQueue::DeviceId(const std::string& fresh) {
    if (!m_db) return {};
    m_error.clear();
    {
        Statement read(m_db, "SELECT value FROM meta WHERE key = 'device_id'");
        if (!read.Ok()) return Fail("cannot read the device id"), std::string();
        if (sqlite3_step(read.Get()) == SQLITE_ROW) {
            std::string stored = ColumnText(read.Get(), 0);
            if (UuidGenerator::IsUuid(stored)) return stored;
            m_error = "the stored device id is not a UUID; a new one replaces it";
        }
    }
    Statement write(m_db, "INSERT OR REPLACE INTO meta(key, value) VALUES ('device_id', ?)");
    if (!write.Ok()) return Fail("cannot store the device id"), std::string();
    BindText(write.Get(), 1, fresh);
    if (sqlite3_step(write.Get()) != SQLITE_DONE) return Fail("cannot store the device id"), std::string();
    return fresh;
}

std::optional<std::size_t> EventQueue::Append(const QueuedEvent& event, std::size_t limit) {
    if (!m_db) return std::nullopt;
    if (!Begin()) return std::nullopt;
    sqlite3_reset(m_insert);
    BindText(m_insert, 1, event.insertId);
    BindText(m_insert, 2, event.eventType);
    sqlite3_bind_int64(m_insert, 3, event.sessionId);
    sqlite3_bind_int64(m_insert, 4, event.timeMs);
    BindText(m_insert, 5, event.propertiesJson);
    if (sqlite3_step(m_insert) != SQLITE_DONE) {
        Fail("cannot write the event");
        sqlite3_reset(m_insert);
        Rollback();
        return std::nullopt;
    }
    sqlite3_reset(m_insert);

    // Keep the newest `limit` ids; when nothing is that old this is a read-only index seek.
    std::size_t dropped = 0;
    sqlite3_reset(m_trim);
    sqlite3_bind_int64(m_trim, 1, sqlite3_last_insert_rowid(m_db) - std::int64_t(limit));
    if (sqlite3_step(m_trim) == SQLITE_DONE) {
        dropped = std::size_t(sqlite3_changes(m_db));
    } else {
        // The event itself is written; the bound is enforced again on the next write.
        Fail("cannot drop the oldest events");
    }
    sqlite3_reset(m_trim);
    if (!Commit()) return std::nullopt;
    return dropped;
}

std::optional<std::vector<StoredEvent>> EventQueue::Oldest(std::size_t count) {
    if (!m_db) return std::nullopt;
    Statement read(
        m_db,
        "SELECT id, insert_id, event_type, session_id, time, properties FROM events ORDER BY id LIMIT ?");
    if (!read.Ok()) return Fail("cannot read events"), std::nullopt;
    sqlite3_bind_int64(read.Get(), 1, std::int64_t(count));
    std::vector<StoredEvent> events;
    int rc;
    while ((rc = sqlite3_step(read.Get())) == SQLITE_ROW) {
        StoredEvent e;
        e.rowId = sqlite3_column_int64(read.Get(), 0);
        e.event.insertId = ColumnText(read.Get(), 1);
        e.event.eventType = ColumnText(read.Get(), 2);
        e.event.sessionId = sqlite3_column_int64(read.Get(), 3);
        e.event.timeMs = sqlite3_column_int64(read.Get(), 4);
        e.event.propertiesJson = ColumnText(read.Get(), 5);
        events.push_back(std::move(e));
    }
    if (rc != SQLITE_DONE) return Fail("cannot read events"), std::nullopt;
    return events;
}

bool EventQueue::Remove(const std::vector<std::int64_t>& rowIds) {
    if (!m_db) return false;
    if (!Begin()) return false;
    {
        Statement remove(m_db, "DELETE FROM events WHERE id = ?");
        if (!remove.Ok()) return Fail("cannot delete events"), Rollback(), false;
        for (std::int64_t id : rowIds) {
            sqlite3_reset(remove.Get());
            sqlite3_bind_int64(remove.Get(), 1, id);
            if (sqlite3_step(remove.Get()) != SQLITE_DONE)
                return Fail("cannot delete events"), Rollback(), false;
        }
    }
    return Commit();
}

bool EventQueue::SetAside(const std::vector<std::int64_t>& rowIds, int status, const std::string& answer,
                          std::size_t rejectedLimit) {
    if (!m_db) return false;
    if (!Begin()) return false;
    {
        Statement copy(
            m_db,
            "INSERT INTO rejected(insert_id, event_type, session_id, time, properties, status, answer, "
            "rejected_at) SELECT insert_id, event_type, session_id, time, properties, ?, ?, ? "
            "FROM events WHERE id = ?");
        Statement remove(m_db, "DELETE FROM events WHERE id = ?");
        Statement trim(m_db,
                       "DELETE FROM rejected WHERE id IN (SELECT id FROM rejected ORDER BY id "
                       "LIMIT max(0, (SELECT count(*) FROM rejected) - ?))");
        if (!copy.Ok() || !remove.Ok() || !trim.Ok())
            return Fail("cannot set events aside"), Rollback(), false;
        std::int64_t now = NowMs();
        for (std::int64_t id : rowIds) {
            sqlite3_reset(copy.Get());
            sqlite3_bind_int(copy.Get(), 1, status);
            BindText(copy.Get(), 2, answer);
            sqlite3_bind_int64(copy.Get(), 3, now);
            sqlite3_bind_int64(copy.Get(), 4, id);
            sqlite3_reset(remove.Get());
            sqlite3_bind_int64(remove.Get(), 1, id);
            if (sqlite3_step(copy.Get()) != SQLITE_DONE || sqlite3_step(remove.Get()) != SQLITE_DONE)
                return Fail("cannot set events aside"), Rollback(), false;
        }
        sqlite3_bind_int64(trim.Get(), 1, std::int64_t(rejectedLimit));
        if (sqlite3_step(trim.Get()) != SQLITE_DONE)
            return Fail("cannot trim rejected events"), Rollback(), false;
    }
    return Commit();
}

std::int64_t EventQueue::Count() {
    if (!m_db) return -1;
    sqlite3_reset(m_count);
    std::int64_t n = sqlite3_step(m_count) == SQLITE_ROW ? sqlite3_column_int64(m_count, 0) : -1;
    sqlite3_reset(m_count);
    return n;
}

void EventQueue::SetAutoCheckpoint(bool enabled) {
    if (m_db) sqlite3_wal_autocheckpoint(m_db, enabled ? kAutoCheckpointPages : 0);
}

void EventQueue::Checkpoint() {
    if (m_db) sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

std::int64_t EventQueue::RejectedCount() {
    if (!m_db) return -1;
    Statement count(m_db, "SELECT count(*) FROM rejected");
    if (!count.Ok() || sqlite3_step(count.Get()) != SQLITE_ROW) return -1;
    return sqlite3_column_int64(count.Get(), 0);
}

}  // namespace services::analytics
