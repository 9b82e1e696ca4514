/*
 * Takes the game's events from any thread and gets each into the SQLite queue, from whose file a
 * separate uploader delivers them. Record puts an event at the back of m_pending, and
 * WritePendingLocked moves that list, oldest first, into m_queue; what cannot be written stays in
 * memory for the next try. m_mutex guards the shared state, and methods whose names end in Locked
 * expect the caller to hold it. Init opens the queue, settles the device and session ids and only
 * then starts the uploader, which is given the ids and path at that point. Shutdown flushes and
 * stops the uploader before it closes the queue.
 */
#include "services/analytics/AnalyticsClient.h"

#include <chrono>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/PrintableText.h"
#include "engine/core/Trace.h"
#include "services/analytics/Uploader.h"

namespace services::analytics {

namespace {

constexpr std::size_t kDropLogEvery = 1000;

// Wall-clock time, so it can jump when the system clock is set. Deadlines use the steady clock
// instead.
std::int64_t UnixMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// rfind with position 0 can match only at the very start. The test is case-sensitive and looks at
// the scheme alone, not at the host.
bool IsHttpUrl(const std::string& url) {
    return url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
}

// Scheme and host of a URL, for log lines: a path or query could carry a token.
std::string Origin(const std::string& url) {
    std::size_t hostStart = url.find("://");
    if (hostStart == std::string::npos) return "(not a URL)";
    hostStart += 3;
    // Without a path, query or fragment this is npos, and the authority runs to the end of the
    // string.
    std::size_t hostEnd = url.find_first_of("/?#", hostStart);
    std::string authority =
        url.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart);
    // Login details before the host may hold a password, so they are cut: `user:pw@host:8443`
    // becomes `host:8443`. The last '@' is taken, so that one inside the password leaves no part
    // of it behind.
    if (std::size_t at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
    return url.substr(0, hostStart) + authority;
}

// The caller picks the JSON type: nlohmann::json sorts the keys for the stored event, while
// ordered_json keeps the order of Properties for the trace. Starting from object() makes empty
// properties `{}` and not `null`.
template <typename Json>
Json ToJson(const Properties& properties) {
    Json out = Json::object();
    for (const auto& [key, value] : properties) {
        if (const auto* number = std::get_if<std::int64_t>(&value))
            out[key] = *number;
        else
            out[key] = std::get<std::string>(value);
    }
    return out;
}

}  // namespace

AnalyticsClient& AnalyticsClient::Instance() {
    // Statics die in reverse order of construction and the client may still log while it shuts
    // down at exit: make sure the log and the trace are built before it.
    engine::Log::Logger();
    engine::Trace::Enabled();
    static AnalyticsClient client;
    return client;
}

// libcurl is opened (and set up) by Init when it starts an uploader, on the main thread: a run
// that never uploads never loads it.
AnalyticsClient::AnalyticsClient(UploadPolicy policy) : m_policy(policy) {}

// May wait for the flush if a run is still open. After an explicit Shutdown, m_initialised is
// false and this returns without one.
AnalyticsClient::~AnalyticsClient() {
    Shutdown();
}

void AnalyticsClient::SetServerUrl(const std::string& url) {
    std::lock_guard lock(m_mutex);
    // A bad URL also wipes the one set before, so a later Init finds none and leaves upload off.
    // An empty URL passes as the way to turn it off.
    if (!url.empty() && !IsHttpUrl(url)) {
        engine::Log::Error("analytics: the server URL is not an http(s) URL; upload is off");
        m_serverUrl.clear();
        return;
    }
    if (m_initialised)
        engine::Log::Warning("analytics: the server URL changed after Init; it applies from the next Init");
    m_serverUrl = url;
}

void AnalyticsClient::SetLogging(bool enabled) {
    // The flag is atomic, so it needs no lock and can be switched while another thread is logging
    // an event.
    m_logging = enabled;
}

void AnalyticsClient::TrackSessionEvents(bool enabled) {
    std::lock_guard lock(m_mutex);
    m_trackSessions = enabled;
}

// Returns true only with the queue open. `quiet` silences just the final error line, because
// ReopenQueueLocked may come here with every event and would repeat it each time.
bool AnalyticsClient::OpenQueueLocked(const std::filesystem::path& path, bool quiet) {
    EventQueue::OpenResult result = m_queue.Open(path);
    if (result == EventQueue::OpenResult::Unreadable) {
        // Keep the old file for whoever wants to look at it, and start afresh. Its WAL goes with
        // it: replayed into a new file it would damage that one too.
        std::string reason = m_queue.LastError();
        std::filesystem::path aside = path;
        // The time in the name keeps a file set aside now from replacing one set aside earlier.
        aside += ".unreadable-" + std::to_string(UnixMs());
        std::error_code ec;
        std::filesystem::rename(path, aside, ec);
        std::error_code walError;
        std::filesystem::path wal = path;
        wal += "-wal";
        if (std::filesystem::exists(wal, walError)) {
            // SQLite looks for a WAL under the database's own name plus "-wal", so the kept copy
            // gets a matching name and can still be opened with its latest changes.
            std::filesystem::path walAside = aside;
            walAside += "-wal";
            std::filesystem::rename(wal, walAside, walError);
        }
        // The shm file is only an index over the WAL, which SQLite rebuilds when needed, so it is
        // removed and not kept.
        std::filesystem::path shm = path;
        shm += "-shm";
        std::filesystem::remove(shm, walError);
        if (ec) {
            engine::Log::Error("analytics: {} cannot be used ({}) nor moved aside ({})", path.string(),
                               reason, ec.message());
        } else {
            engine::Log::Error(
                "analytics: {} cannot be used ({}); it is kept as {} and a fresh queue replaces it",
                path.string(), reason, aside.string());
            // Reached only when the old file is out of the way. If the move failed, the result
            // stays Unreadable and the check below reports failure.
            result = m_queue.Open(path);
        }
    }
    if (result != EventQueue::OpenResult::Ok) {
        if (!quiet)
            engine::Log::Error(
                "analytics: cannot open the queue {} ({}); events are held in memory (the newest {}) and "
                "written "
                "to it once it can be opened",
                engine::PrintableText(path.string()), m_queue.LastError(), m_policy.queueLimit);
        return false;
    }
    return true;
}

void AnalyticsClient::StartUploaderLocked() {
    // Returning here leaves m_uploader null, which the rest of the class reads as upload being
    // off; events are still queued.
    if (m_apiKey.empty() || m_serverUrl.empty()) {
        engine::Log::Info("analytics: upload is off ({}); events stay queued in {}",
                          m_apiKey.empty() ? "no API key" : "no server URL",
                          engine::PrintableText(m_queuePath.string()));
        return;
    }
    // The path and the device id go into the configuration here, so both must be final before this
    // call.
    Uploader::Config config{m_queuePath, m_apiKey, m_serverUrl, m_deviceId, m_policy};
    m_uploader = std::make_unique<Uploader>(std::move(config), m_logging);
    // A checkpoint syncs the disk; the uploader's connection does it, off the game thread.
    m_queue.SetAutoCheckpoint(false);
    m_uploader->Start();
    engine::Log::Info("analytics: uploading to {}", Origin(m_serverUrl));
}

// A queue that could not be opened at Init (a full disk, a directory not yet there) is tried
// again with each event, so that what is held in memory reaches the file once it can.
bool AnalyticsClient::ReopenQueueLocked() {
    std::error_code ec;
    // A missing directory may be why the first open failed, so it is created again before each
    // try.
    std::filesystem::create_directories(m_queuePath.parent_path(), ec);
    if (ec || !OpenQueueLocked(m_queuePath, true)) return false;
    // The id in use since Init is offered to the queue, and a non-empty answer replaces it. This
    // comes before StartUploaderLocked, so that the uploader gets the id that is kept.
    const std::string stored = m_queue.DeviceId(m_deviceId);
    if (!stored.empty()) m_deviceId = stored;
    engine::Log::Info(
        "analytics: the queue {} can be used again; the {} event(s) held in memory are written to it",
        engine::PrintableText(m_queuePath.string()), m_pending.size());
    // The held events are not in the file yet: WritePendingLocked, the caller, appends them as
    // soon as this returns.
    StartUploaderLocked();
    return true;
}

bool AnalyticsClient::Init(const std::string& apiKey, const std::filesystem::path& dataDir) {
    bool trackSessions = false;
    bool opened = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_initialised) {
            engine::Log::Warning("analytics: Init called twice; the second call is ignored");
            return m_queue.IsOpen();
        }
        std::error_code ec;
        std::filesystem::create_directories(dataDir, ec);
        if (ec)
            engine::Log::Error("analytics: cannot create the data directory {} ({})", dataDir.string(),
                               ec.message());
        m_queuePath = dataDir / kQueueFileName;
        m_apiKey = apiKey;
        opened = OpenQueueLocked(m_queuePath, false);

        // The fresh UUID is only a proposal, and the id that the queue returns is the one used. An
        // empty result leads to the temporary id below.
        m_deviceId = opened ? m_queue.DeviceId(m_uuids.Next()) : std::string();
        if (opened && !m_queue.LastError().empty() && !m_deviceId.empty())
            engine::Log::Warning("analytics: {}", m_queue.LastError());
        if (m_deviceId.empty()) {
            m_deviceId = m_uuids.Next();
            if (opened)
                engine::Log::Error("analytics: cannot keep the device id ({}); this run uses a temporary one",
                                   m_queue.LastError());
        }
        // Both the session id and m_initialised must be set before WritePendingLocked: it stamps
        // the id on events logged before Init, and it retries a closed queue only when
        // initialised.
        m_sessionId = UnixMs();
        m_initialised = true;
        trackSessions = m_trackSessions;
        WritePendingLocked();

        if (!opened)
            engine::Log::Warning("analytics: upload is off until the queue can be opened");
        else
            StartUploaderLocked();
        if (m_logging)
            engine::Log::Debug("analytics: session {} started, {} events waiting", m_sessionId,
                               m_queue.Count());
    }
    // Record takes m_mutex, which is not recursive, so this waits until the block above has
    // released it. Events held from before Init are therefore handled ahead of the session start.
    if (trackSessions) Record(kSessionStart, {});
    return opened;
}

// Only the public LogEvent asks this. The client's own '$' events call Record directly and so
// pass.
bool AnalyticsClient::AcceptName(const std::string& name) const {
    if (name.empty()) {
        engine::Log::Warning("analytics: an event with an empty name is refused");
        return false;
    }
    if (name.front() == '$') {
        engine::Log::Warning(
            "analytics: event name '{}' is refused: names starting with '$' belong to the SDK", name);
        return false;
    }
    return true;
}

void AnalyticsClient::LogEvent(const std::string& name) {
    LogEvent(name, Properties{});
}

void AnalyticsClient::LogEvent(const std::string& name, const Properties& properties) {
    if (AcceptName(name)) Record(name, properties);
}

void AnalyticsClient::Record(const std::string& name, const Properties& properties) {
    PendingEvent pending;
    pending.event.eventType = name;
    pending.event.timeMs = UnixMs();
    // With the default handler, dump throws on a string that is not valid UTF-8; `replace` puts
    // U+FFFD in place of the bad bytes. The text is built before the lock, to keep the locked part
    // short.
    pending.event.propertiesJson =
        ToJson<nlohmann::json>(properties).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    {
        std::lock_guard lock(m_mutex);
        // The generator is shared by all threads, so it is used only under the lock.
        pending.event.insertId = m_uuids.Next();
        pending.event.sessionId = m_sessionId;  // 0 before Init: filled in when written
        m_pending.push_back(std::move(pending));
        if (m_initialised)
            WritePendingLocked();
        else if (m_pending.size() == 1)
            engine::Log::Warning("analytics: events logged before Init are held in memory until Init");
        // Does nothing after a successful write, which empties the list. Otherwise the oldest go
        // first: with a limit of 3 and a fourth event added, the first is dropped and counted.
        while (m_pending.size() > m_policy.queueLimit) {
            m_pending.pop_front();
            ++m_droppedInRun;
        }
        // Done under the lock, so Shutdown cannot take the uploader away between the test and the
        // call.
        if (m_uploader) m_uploader->Notify();
        if (m_logging) engine::Log::Debug("analytics: queued '{}'", name);
    }
    // Outside the lock: a trace listener may call back into the client.
    if (engine::Trace::Enabled())
        engine::Trace::Emit("analytics",
                            {{"event", name}, {"properties", ToJson<nlohmann::ordered_json>(properties)}});
}

void AnalyticsClient::WritePendingLocked() {
    // A closed queue is reopened only after Init and only when there is something to write; the
    // tests run in that order, so an idle call never touches the disk.
    if (!m_queue.IsOpen() && (!m_initialised || m_pending.empty() || !ReopenQueueLocked())) return;
    while (!m_pending.empty()) {
        QueuedEvent& event = m_pending.front().event;
        if (event.sessionId == 0) event.sessionId = m_sessionId;
        // No value means the write failed. The event leaves m_pending only after a success, so a
        // failed one stays at the front and the order is kept for the next call.
        std::optional<std::size_t> dropped = m_queue.Append(event, m_policy.queueLimit);
        if (!dropped) {
            // m_writeFailing limits this to one line for a run of failures, however many events
            // arrive meanwhile.
            if (!m_writeFailing)
                engine::Log::Error(
                    "analytics: cannot write to the queue ({}); events are held in memory meanwhile",
                    m_queue.LastError());
            m_writeFailing = true;
            return;
        }
        if (m_writeFailing) engine::Log::Info("analytics: the queue takes events again");
        m_writeFailing = false;
        m_pending.pop_front();
        if (*dropped > 0) {
            std::size_t before = m_droppedInRun;
            m_droppedInRun += *dropped;
            // Warns at the first drop and then whenever the total passes a multiple of 1000: going
            // from 999 to 1000 changes the quotient from 0 to 1 and logs, going from 1000 to 1001
            // does not.
            if (before == 0 || before / kDropLogEvery != m_droppedInRun / kDropLogEvery)
                engine::Log::Warning(
                    "analytics: the queue is full ({} events); {} oldest events dropped in this run",
                    m_policy.queueLimit, m_droppedInRun);
        }
    }
}

void AnalyticsClient::Shutdown() {
    bool trackSessions = false;
    {
        std::lock_guard lock(m_mutex);
        // Covers a second Shutdown as well as a client that never had an Init.
        if (!m_initialised) {
            if (!m_pending.empty())
                engine::Log::Warning("analytics: {} events logged without Init are lost", m_pending.size());
            m_pending.clear();
            return;
        }
        trackSessions = m_trackSessions;
    }
    // Recorded while the uploader is still in place, so the flush below can deliver the session
    // end too.
    if (trackSessions) Record(kSessionEnd, {});

    std::unique_ptr<Uploader> uploader;
    {
        std::lock_guard lock(m_mutex);
        // Taken out under the lock but flushed without it, so other threads can log events during
        // the wait. Those find no uploader and are just queued.
        uploader = std::move(m_uploader);
    }
    if (uploader) {
        bool drained = uploader->Flush(std::chrono::steady_clock::now() + m_policy.flushTimeout);
        uploader->Stop();
        if (!drained) engine::Log::Info("analytics: some events stay queued for the next run");
    }

    std::lock_guard lock(m_mutex);
    // A last try for what is held: the disk may have freed since the last event.
    WritePendingLocked();
    if (m_uploader) {
        // Opened only by that last try: what it holds stays queued for the next run.
        m_uploader->Stop();
        m_uploader.reset();
    }
    // With the uploader gone, its connection no longer does the checkpoints, so this one takes
    // them over again before it closes.
    m_queue.SetAutoCheckpoint(true);
    if (!m_pending.empty())
        engine::Log::Error("analytics: {} events could not be written to the queue and are lost",
                           m_pending.size());
    if (m_droppedInRun > 0)
        engine::Log::Warning("analytics: {} events were dropped in this run because the queue was full",
                             m_droppedInRun);
    if (m_logging) engine::Log::Debug("analytics: shut down, {} events waiting", m_queue.Count());
    m_pending.clear();
    m_queue.Close();
    // From here the client is as before Init: new events are held in memory with session id 0 and
    // get the id of the next session. The server URL stays set, but the key must be passed again.
    m_initialised = false;
    m_sessionId = 0;
    m_droppedInRun = 0;
    m_apiKey.clear();
}

std::int64_t AnalyticsClient::SessionId() const {
    std::lock_guard lock(m_mutex);
    return m_sessionId;
}

std::string AnalyticsClient::DeviceId() const {
    std::lock_guard lock(m_mutex);
    // m_deviceId keeps its old value after Shutdown, so m_initialised decides whether it is shown.
    return m_initialised ? m_deviceId : std::string();
}

std::int64_t AnalyticsClient::PendingCount() const {
    std::lock_guard lock(m_mutex);
    return m_queue.Count();
}

std::int64_t AnalyticsClient::RejectedCount() const {
    std::lock_guard lock(m_mutex);
    return m_queue.RejectedCount();
}

bool AnalyticsClient::UploadEnabled() const {
    std::lock_guard lock(m_mutex);
    // Turns false as soon as Shutdown takes the uploader, before its flush has ended.
    return m_uploader != nullptr;
}

bool AnalyticsClient::KeyRefused() const {
    std::lock_guard lock(m_mutex);
    // The uploader holds the answer, so this is false again once the uploader is gone.
    return m_uploader && m_uploader->KeyRefused();
}

}  // namespace services::analytics
