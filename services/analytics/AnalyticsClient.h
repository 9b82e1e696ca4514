#pragma once
// The analytics SDK the game's manager drives. Every event is stored in a SQLite queue in the data
// directory before LogEvent returns; an uploader thread delivers the queue in batches to the
// configured endpoint. Nothing here throws or blocks on the network, and the API key is never
// written to a log line, the trace or the queue file.
//
// Order of use: the setters, then Init, then LogEvent any number of times, then Shutdown (the
// destructor calls it too). Init may follow a Shutdown again, starting a new session.

#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "services/analytics/EventQueue.h"
#include "services/analytics/Properties.h"
#include "services/analytics/UploadPolicy.h"
#include "services/analytics/UuidGenerator.h"

namespace services::analytics {

class Uploader;

class AnalyticsClient {
public:
    /// Name of the queue file in the data directory.
    static constexpr const char* kQueueFileName = "analytics.sqlite3";
    /// The automatic session events; the leading '$' keeps them apart from the game's names.
    static constexpr const char* kSessionStart = "$session_start";
    static constexpr const char* kSessionEnd = "$session_end";

    /// The shared client of the game, with the shipping policy. It lives until the process exits;
    /// call Shutdown before that to flush.
    static AnalyticsClient& Instance();

    /// A separate client (tests, tools); it shares nothing with Instance() but the log.
    explicit AnalyticsClient(UploadPolicy policy = {});
    /// Shuts down if still running.
    ~AnalyticsClient();
    AnalyticsClient(const AnalyticsClient&) = delete;
    AnalyticsClient& operator=(const AnalyticsClient&) = delete;

    /// Where batches are posted: an http(s) URL; empty turns upload off. Takes effect at the next
    /// Init (a call after Init is logged and kept for then).
    void SetServerUrl(const std::string& url);
    /// Diagnostic logging: debug lines about the queue and the upload (never the key). Any time.
    void SetLogging(bool enabled);
    /// Automatic session events: "$session_start" at Init, "$session_end" at Shutdown. Takes
    /// effect at the next Init. The session id (unix ms at Init) is sent either way.
    void TrackSessionEvents(bool enabled);

    /// Opens (or creates) the queue in `dataDir` and starts the uploader when both the key and
    /// the server URL are set; otherwise events stay queued and the log says upload is off. An
    /// unreadable queue file is moved aside, kept and replaced. Returns false, with a log line,
    /// when no queue can be opened: events are then held in memory (the newest `queueLimit`), the
    /// queue is tried again with each event, and once it opens they are written to it (one log
    /// line) and the uploader starts. A second Init before Shutdown is ignored with a log line.
    bool Init(const std::string& apiKey, const std::filesystem::path& dataDir);

    /// Queues an event with no properties. Names must be non-empty and must not start with '$'
    /// (refused with a log line). Events logged before Init are held in memory until it.
    /// Thread-safe; returns once the event is committed to the queue file.
    void LogEvent(const std::string& name);
    /// Queues an event with properties (integers or strings).
    void LogEvent(const std::string& name, const Properties& properties);

    /// Logs "$session_end" when tracking sessions, lets the uploader deliver for at most the
    /// policy's flush timeout (2 s), then stops it. What was not delivered stays queued for the
    /// next run. Safe to call more than once.
    void Shutdown();

    /// The session id of the current run (unix ms at Init); 0 before Init.
    std::int64_t SessionId() const;
    /// This installation's device id (kept in the queue file); empty before Init.
    std::string DeviceId() const;
    /// Events waiting in the queue file, or -1 when it cannot be read.
    std::int64_t PendingCount() const;
    /// Events the service refused and that are kept aside, or -1 when the file cannot be read.
    std::int64_t RejectedCount() const;
    /// True while an uploader runs (Init with a key and a URL, until Shutdown).
    bool UploadEnabled() const;
    /// True once the service refused the key in this run (upload stopped, events kept).
    bool KeyRefused() const;

private:
    struct PendingEvent {
        QueuedEvent event;
        bool hasSession = false;
    };
    void Record(const std::string& name, const Properties& properties);
    bool AcceptName(const std::string& name) const;
    void WritePendingLocked();
    bool OpenQueueLocked(const std::filesystem::path& path, bool quiet);
    bool ReopenQueueLocked();
    void StartUploaderLocked();

    UploadPolicy m_policy;
    mutable std::mutex m_mutex;
    std::string m_serverUrl;
    std::string m_apiKey;  ///< kept from Init for an uploader started once the queue opens; never logged
    std::atomic<bool> m_logging{false};
    bool m_trackSessions = false;
    bool m_initialised = false;
    std::int64_t m_sessionId = 0;
    std::string m_deviceId;
    std::filesystem::path m_queuePath;
    mutable EventQueue m_queue;
    UuidGenerator m_uuids;
    std::deque<PendingEvent> m_pending;  // not yet in the file: before Init, or after a write error
    std::size_t m_droppedInRun = 0;
    bool m_writeFailing = false;
    std::unique_ptr<Uploader> m_uploader;
};

}  // namespace services::analytics
