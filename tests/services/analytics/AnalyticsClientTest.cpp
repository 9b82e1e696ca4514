// The client on its own: the queue file, ids, sessions, names, the bound, the trace. Upload
// behaviour against a server is in UploadTest.cpp.

#include "services/analytics/AnalyticsClient.h"

#include <fstream>
#include <set>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "AnalyticsTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "services/analytics/UuidGenerator.h"

namespace services::analytics {
namespace {

using test::FastPolicy;
using test::kApiKey;
using test::ScratchDir;

// Rows of the queue file, read with a connection of the test's own.
std::vector<std::vector<std::string>> Rows(const std::filesystem::path& db, const std::string& sql) {
    sqlite3* handle = nullptr;
    std::vector<std::vector<std::string>> rows;
    // Opened read-only, so a missing queue file is an error here and is not created by the act of
    // looking.
    if (sqlite3_open_v2(db.string().c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails, and it must still be closed.
        sqlite3_close(handle);
        ADD_FAILURE() << "cannot open " << db;
        return rows;
    }
    sqlite3_stmt* stmt = nullptr;
    // A failed prepare leaves `stmt` null, and finalising null does nothing, so both paths can
    // share the clean-up below.
    if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(handle);
    } else {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                // The text belongs to SQLite and is valid only until the next step, so it is
                // copied into the row. SQL NULL comes back as a null pointer and is stored as "",
                // which makes the two look alike to the tests.
                const unsigned char* text = sqlite3_column_text(stmt, c);
                row.push_back(text ? reinterpret_cast<const char*>(text) : "");
            }
            rows.push_back(row);
        }
    }
    // Statements are finalised before the connection is closed, because sqlite3_close refuses with
    // SQLITE_BUSY while one is outstanding.
    sqlite3_finalize(stmt);
    sqlite3_close(handle);
    return rows;
}

std::filesystem::path QueueFile(const ScratchDir& dir) {
    return dir.Path() / AnalyticsClient::kQueueFileName;
}

TEST(AnalyticsClient, EventIsInTheFileWhenLogEventReturns) {
    ScratchDir dir;
    AnalyticsClient client(FastPolicy());
    ASSERT_TRUE(client.Init(kApiKey, dir.Path()));
    client.LogEvent("level_started", {{"level_id", 6}});
    client.LogEvent("rewarded_started", {{"placement", "resurrection"}});

    // The client is still open, so a second connection can see the rows only if LogEvent committed
    // them before it returned.
    auto rows = Rows(QueueFile(dir),
                     "SELECT event_type, properties, session_id, insert_id, time FROM events ORDER BY id");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "level_started");
    // Compared as parsed JSON, so spacing in the stored text does not matter.
    EXPECT_EQ(nlohmann::json::parse(rows[0][1]), nlohmann::json({{"level_id", 6}}));
    EXPECT_EQ(nlohmann::json::parse(rows[1][1]), nlohmann::json({{"placement", "resurrection"}}));
    EXPECT_EQ(rows[0][2], std::to_string(client.SessionId()));
    EXPECT_TRUE(UuidGenerator::IsUuid(rows[0][3]));
    // Each event needs an insert id of its own, even within one session.
    EXPECT_NE(rows[0][3], rows[1][3]);
    // The event time and the session id are compared directly, so they must be on the same clock
    // and in the same unit.
    EXPECT_GE(std::stoll(rows[0][4]), client.SessionId());
    EXPECT_EQ(client.PendingCount(), 2);
}

// Two clients run one after the other on the same directory. The device id has to come back from
// the file, while the session id must grow.
TEST(AnalyticsClient, DeviceIdIsMadeOnceAndSessionsDiffer) {
    ScratchDir dir;
    std::string first;
    std::int64_t firstSession = 0;
    {
        // The inner scope destroys the first client before the second opens the same file.
        AnalyticsClient client(FastPolicy());
        client.Init(kApiKey, dir.Path());
        first = client.DeviceId();
        firstSession = client.SessionId();
    }
    // Gives the clock time to move on, as the session id of the second run is required to be
    // strictly greater.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    AnalyticsClient again(FastPolicy());
    again.Init(kApiKey, dir.Path());
    EXPECT_TRUE(UuidGenerator::IsUuid(first));
    // In a UUID's text the version digit follows 8 digits, a dash, 4 digits and another dash: 8 +
    // 1 + 4 + 1 = 14.
    EXPECT_EQ(first[14], '4') << "version 4";
    EXPECT_EQ(again.DeviceId(), first);
    EXPECT_GT(again.SessionId(), firstSession);
}

// Both clients write to one file, so the rows build up: three from the tracked run and one from
// the untracked. The game's own "session_start" has no '$' and is stored beside the client's
// "$session_start" without clashing.
TEST(AnalyticsClient, SessionEventsBracketTheRunWhenTracked) {
    ScratchDir dir;
    {
        AnalyticsClient client(FastPolicy());
        // Set before Init, so that tracking is already on when the session opens.
        client.TrackSessionEvents(true);
        client.Init(kApiKey, dir.Path());
        client.LogEvent("session_start");
        client.Shutdown();
        // The one "$session_end" in the expected rows shows that the repeated call, and the
        // destructor after it, added nothing.
        client.Shutdown();  // a second call does nothing
    }
    {
        AnalyticsClient untracked(FastPolicy());
        untracked.Init(kApiKey, dir.Path());
        untracked.LogEvent("session_start");
    }
    auto rows = Rows(QueueFile(dir), "SELECT event_type FROM events ORDER BY id");
    std::vector<std::string> names;
    for (auto& r : rows) names.push_back(r[0]);
    EXPECT_EQ(names,
              (std::vector<std::string>{"$session_start", "session_start", "$session_end", "session_start"}));
}

TEST(AnalyticsClient, RefusesEmptyAndReservedNames) {
    ScratchDir dir;
    engine::LogCapture log;
    AnalyticsClient client(FastPolicy());
    client.Init(kApiKey, dir.Path());
    client.LogEvent("");
    // Names like this one are written by the client itself when it tracks sessions, so callers may
    // not log them.
    client.LogEvent("$session_start");
    EXPECT_EQ(client.PendingCount(), 0);
    EXPECT_TRUE(log.Contains("empty name")) << log.Text();
    EXPECT_TRUE(log.Contains("'$session_start' is refused")) << log.Text();
}

TEST(AnalyticsClient, EventsBeforeInitAreKeptUntilInit) {
    ScratchDir dir;
    AnalyticsClient client(FastPolicy());
    // There is no directory yet, so the event can only be held in memory. Once Init has run it is
    // in the file, under the session that Init began.
    client.LogEvent("early");
    client.Init(kApiKey, dir.Path());
    auto rows = Rows(QueueFile(dir), "SELECT event_type, session_id FROM events");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "early");
    EXPECT_EQ(rows[0][1], std::to_string(client.SessionId()));
}

TEST(AnalyticsClient, QueueBoundDropsTheOldestAndSaysSo) {
    ScratchDir dir;
    UploadPolicy policy = FastPolicy();
    policy.queueLimit = 5;
    engine::LogCapture log;
    {
        AnalyticsClient client(policy);
        client.Init(kApiKey, dir.Path());
        // Eight events against a limit of 5 push out 8 - 5 = 3, the oldest ones, e0 to e2. The
        // newest event is thus always accepted.
        for (int i = 0; i < 8; ++i) client.LogEvent("e" + std::to_string(i));
        EXPECT_EQ(client.PendingCount(), 5);
    }
    // Read after the client has been destroyed, so the order and the drop count are checked in
    // their final state.
    auto rows = Rows(QueueFile(dir), "SELECT event_type FROM events ORDER BY id");
    std::vector<std::string> names;
    for (auto& r : rows) names.push_back(r[0]);
    EXPECT_EQ(names, (std::vector<std::string>{"e3", "e4", "e5", "e6", "e7"}));
    EXPECT_TRUE(log.Contains("queue is full")) << log.Text();
    EXPECT_TRUE(log.Contains("3 events were dropped")) << log.Text();
}

// Each case lacks just one of the two things an upload needs. Events must still be stored, and the
// reason is logged once, not once per event.
TEST(AnalyticsClient, WithoutKeyOrUrlEventsStayQueuedAndTheLogSaysSoOnce) {
    struct Case {
        std::string key;
        std::string url;
        const char* reason;
    };
    for (const Case& c :
         {Case{"", "http://127.0.0.1:9/", "no API key"}, Case{kApiKey, "", "no server URL"}}) {
        SCOPED_TRACE(c.reason);
        // A new directory for each case, or the second row count would include the events of the
        // first.
        ScratchDir dir;
        engine::LogCapture log;
        AnalyticsClient client(FastPolicy());
        client.SetServerUrl(c.url);
        client.Init(c.key, dir.Path());
        client.LogEvent("a");
        client.LogEvent("b");
        EXPECT_FALSE(client.UploadEnabled());
        // Called before the log is counted, so that a repeat of the message on shutdown would be
        // caught too.
        client.Shutdown();
        EXPECT_EQ(log.Count("upload is off"), 1) << log.Text();
        EXPECT_TRUE(log.Contains(c.reason)) << log.Text();
        EXPECT_EQ(Rows(QueueFile(dir), "SELECT 1 FROM events").size(), 2u);
    }
}

TEST(AnalyticsClient, NonHttpServerUrlTurnsUploadOff) {
    ScratchDir dir;
    engine::LogCapture log;
    AnalyticsClient client(FastPolicy());
    // This is a well-formed URL, so it is the scheme that must get it refused.
    client.SetServerUrl("file:///etc/passwd");
    client.Init(kApiKey, dir.Path());
    EXPECT_FALSE(client.UploadEnabled());
    EXPECT_TRUE(log.Contains("not an http(s) URL")) << log.Text();
}

// The listener keeps only lines of type "analytics" and expects exactly two, one for each
// LogEvent.
TEST(AnalyticsClient, EveryLoggedEventIsTraced) {
    ScratchDir dir;
    std::vector<nlohmann::ordered_json> lines;
    // Guards `lines` in case a trace line is raised on a thread other than the test's.
    std::mutex mutex;
    int listener = engine::Trace::AddListener([&](const nlohmann::ordered_json& line) {
        std::lock_guard lock(mutex);
        if (line.value("type", "") == "analytics") lines.push_back(line);
    });
    {
        AnalyticsClient client(FastPolicy());
        client.Init(kApiKey, dir.Path());
        client.LogEvent("level_failed", {{"level_id", 3}});
        client.LogEvent("banner_started");
    }
    // The listener refers to local variables, so it has to be removed before they go out of scope.
    engine::Trace::RemoveListener(listener);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "level_failed");
    EXPECT_EQ(lines[0]["properties"], nlohmann::ordered_json({{"level_id", 3}}));
    EXPECT_EQ(lines[1]["event"], "banner_started");
    // An event logged without properties is traced with an empty object, not null, so readers of
    // the trace can rely on the type.
    EXPECT_TRUE(lines[1]["properties"].is_object() && lines[1]["properties"].empty());
}

// A damaged queue must not stop analytics: Init still succeeds with a new file, and the old one is
// renamed, not deleted.
TEST(AnalyticsClient, UnreadableQueueFileIsKeptAsideAndReplaced) {
    ScratchDir dir;
    {
        // The stream closes at the end of this scope, so the junk is on disk before the client
        // opens it. 8192 bytes of 'x' lack the header that every SQLite database starts with.
        std::ofstream junk(QueueFile(dir), std::ios::binary);
        junk << std::string(8192, 'x');
    }
    engine::LogCapture log;
    AnalyticsClient client(FastPolicy());
    EXPECT_TRUE(client.Init(kApiKey, dir.Path()));
    client.LogEvent("after_repair");
    EXPECT_EQ(client.PendingCount(), 1);
    EXPECT_TRUE(log.Contains("kept as")) << log.Text();
    int asideFiles = 0;
    // The file set aside stays in the same directory and is recognised by ".unreadable-" in its
    // name. Exactly one is expected.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        if (entry.path().filename().string().find(".unreadable-") != std::string::npos) ++asideFiles;
    EXPECT_EQ(asideFiles, 1);
}

TEST(AnalyticsClient, AQueueThatCannotBeOpenedIsTriedAgainAndGetsWhatWasHeld) {
    ScratchDir dir;
    // The data directory is a plain file for a while: no queue can be made in it.
    const std::filesystem::path blocked = dir.Path() / "data";
    // The temporary stream creates the file and closes it within this statement, so nothing holds
    // it open when it is removed later.
    std::ofstream(blocked) << "in the way";
    engine::LogCapture log;
    AnalyticsClient client(FastPolicy());
    EXPECT_FALSE(client.Init("", blocked));
    client.LogEvent("level_started", {{"level_id", 3}});
    client.LogEvent("level_completed", {{"level_id", 3}});
    // -1 means that the count cannot be told because no queue is open, as distinct from 0, an open
    // and empty one.
    EXPECT_EQ(client.PendingCount(), -1);
    const auto before = log.Lines().size();

    // Only the plain file is removed. The client has to make the directory itself when it tries
    // again.
    std::filesystem::remove(blocked);
    // Logging is what sets off the new attempt; Init is not called a second time. The two held
    // events go in ahead of this one, which keeps the order in which they were logged.
    client.LogEvent("level_started", {{"level_id", 4}});
    auto rows = Rows(blocked / AnalyticsClient::kQueueFileName, "SELECT event_type FROM events ORDER BY id");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], "level_started");
    EXPECT_EQ(rows[1][0], "level_completed");
    EXPECT_EQ(log.Count("can be used again"), 1) << log.Text();
    EXPECT_LE(log.Lines().size(), before + 2) << log.Text();  // that line and the upload state
    client.Shutdown();
    EXPECT_FALSE(log.Contains("are lost")) << log.Text();
}

// Changes the stored id behind the client's back. An id is reused between runs only if it is a
// valid UUID; any other value is replaced and logged.
TEST(AnalyticsClient, ForeignDeviceIdIsReplaced) {
    ScratchDir dir;
    {
        // This run exists only to create the file and its `meta` table, which the update below
        // needs.
        AnalyticsClient client(FastPolicy());
        client.Init(kApiKey, dir.Path());
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QueueFile(dir).string().c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "UPDATE meta SET value = 'not-a-uuid' WHERE key = 'device_id'", nullptr, nullptr,
                 nullptr);
    // The test's connection is closed before the next client opens the file, so it cannot be
    // holding a lock.
    sqlite3_close(db);
    engine::LogCapture log;
    AnalyticsClient client(FastPolicy());
    client.Init(kApiKey, dir.Path());
    EXPECT_TRUE(UuidGenerator::IsUuid(client.DeviceId()));
    EXPECT_TRUE(log.Contains("device id")) << log.Text();
}

}  // namespace
}  // namespace services::analytics
