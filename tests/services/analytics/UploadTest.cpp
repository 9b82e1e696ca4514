// Upload against a server on loopback: the real collector, or a scripted one that injects answers.
// Every test counts insert ids at the server, so a lost or repeated event shows.

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <set>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "AnalyticsTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "services/analytics/AnalyticsClient.h"

namespace services::analytics {
namespace {

using test::FastPolicy;
using test::InsertIds;
using test::kApiKey;
using test::ReadLines;
using test::ScratchDir;
using test::ScriptedServer;
using tools::collector::CollectorServer;
using Reply = ScriptedServer::Reply;

// Logs `count` events named prefix0, prefix1, ... with no server, so they wait in the queue.
void QueueOffline(const ScratchDir& dir, int count, const std::string& prefix = "e",
                  const std::set<int>& bad = {}) {
    // No SetServerUrl call, so nothing is sent. The client is destroyed on return, and the next
    // client opened on the same directory finds these events waiting.
    AnalyticsClient client(FastPolicy());
    client.Init(kApiKey, dir.Path());
    // An index in `bad` changes the event's name but not its place in the queue, so scripts can
    // pick it out by event_type.
    for (int i = 0; i < count; ++i)
        client.LogEvent(bad.count(i) ? "bad" : prefix + std::to_string(i), {{"i", i}});
}

// A multiset keeps repeats, so count() shows how many events of a name were stored. An event
// without event_type makes at() throw and fails the test.
std::multiset<std::string> Names(const std::vector<nlohmann::json>& events) {
    std::multiset<std::string> names;
    for (const auto& e : events) names.insert(e.at("event_type").get<std::string>());
    return names;
}

// Each event stored once, and none even sent twice: the collector drops a repeated insert id
// from the file but counts it.
void ExpectEachOnce(const std::vector<nlohmann::json>& events, const CollectorServer::Stats& stats) {
    std::vector<std::string> ids = InsertIds(events);
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size()) << "an event stored twice";
    EXPECT_EQ(stats.duplicates, 0) << "an event sent again after it was delivered";
}

// Durability across a SIGKILL: the child gets no chance to flush or run destructors, so whatever
// reaches the collector later must already have been in the queue file when LogEvent returned.
TEST(AnalyticsUpload, EventsLoggedBeforeAKillArriveAfterRestart) {
    ScratchDir dir;
    constexpr int kEvents = 25;
    // Forked before this test starts a collector or a client, because the child inherits just the
    // calling thread and would be left with half of anything that runs on several.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // No server URL: everything stays in the queue file, then the process dies at once.
        AnalyticsClient client(FastPolicy());
        // _exit rather than a gtest assertion or return: the child must not carry on into the
        // parent's test run or its exit handlers. Codes 2 and 3 show up in the parent's message as
        // a failed Init or a raise that did not kill.
        if (!client.Init(kApiKey, dir.Path())) ::_exit(2);
        for (int i = 0; i < kEvents; ++i) client.LogEvent("killed" + std::to_string(i), {{"i", i}});
        ::raise(SIGKILL);
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;

    CollectorServer collector({0, dir.Path() / "out.jsonl", kApiKey, 0, 500, 20u << 20});
    ASSERT_TRUE(collector.Start());
    AnalyticsClient client(FastPolicy());
    client.SetServerUrl(collector.Url());
    // Init on the same directory picks up the dead process's queue; this client logs nothing
    // itself, so all 25 events come from the file.
    client.Init(kApiKey, dir.Path());
    ASSERT_TRUE(test::WaitFor([&] { return collector.GetStats().eventsStored >= kEvents; }));
    client.Shutdown();
    collector.Stop();

    auto events = ReadLines(dir.Path() / "out.jsonl");
    // The size must hold before the loop below indexes by position. That loop also pins the order:
    // event i of the file is the i-th one the child logged.
    ASSERT_EQ(events.size(), std::size_t(kEvents));
    ExpectEachOnce(events, collector.GetStats());
    for (int i = 0; i < kEvents; ++i)
        EXPECT_EQ(events[std::size_t(i)]["event_type"], "killed" + std::to_string(i));
    EXPECT_EQ(client.PendingCount(), -1) << "closed after Shutdown";
}

TEST(AnalyticsUpload, BatchCarriesEveryFieldTheServiceNeeds) {
    ScratchDir dir;
    CollectorServer collector({0, dir.Path() / "out.jsonl", kApiKey, 0, 500, 20u << 20});
    ASSERT_TRUE(collector.Start());
    AnalyticsClient client(FastPolicy());
    // The other tests pass the bare Url(), this one the address with the batch path already on it;
    // both forms must reach the collector.
    client.SetServerUrl(collector.Url() + "batch");
    client.Init(kApiKey, dir.Path());
    // The first two escapes are a valid two-byte é, while \xff can't occur in UTF-8. The JSON
    // library's default dump throws on such a byte, so the client has to deal with it before the
    // request is built.
    client.LogEvent("level_completed", {{"level_id", 6}, {"note", "caf\xc3\xa9 \xff"}});
    ASSERT_TRUE(test::WaitFor([&] { return collector.GetStats().eventsStored >= 1; }));
    // Taken while the client is open, to compare with what the collector wrote.
    std::string device = client.DeviceId();
    std::int64_t session = client.SessionId();
    client.Shutdown();
    collector.Stop();

    auto events = ReadLines(dir.Path() / "out.jsonl");
    ASSERT_EQ(events.size(), 1u);
    const auto& e = events[0];
    EXPECT_EQ(e["event_type"], "level_completed");
    EXPECT_EQ(e["device_id"], device);
    EXPECT_EQ(e["session_id"], session);
    EXPECT_TRUE(e["time"].is_number_integer());
    EXPECT_TRUE(e["insert_id"].is_string());
    EXPECT_EQ(e["event_properties"]["level_id"], 6);
    // A byte that is not UTF-8 is replaced, never a reason to throw or to lose the event.
    EXPECT_EQ(e["event_properties"]["note"].get<std::string>().rfind("caf\xc3\xa9 ", 0), 0u);
}

TEST(AnalyticsUpload, BatchesAreCappedAndSplitWhenTooLarge) {
    ScratchDir dir;
    constexpr int kEvents = 250;
    QueueOffline(dir, kEvents);
    // About 250 bytes an event: 100 events are far above the limit, 15 fit.
    CollectorServer collector({0, dir.Path() / "out.jsonl", kApiKey, 0, 500, 4500});
    // At 250 bytes an event, 50 events make 12500 bytes and 25 make 6250, both over 4500, while 12
    // make 3000 and pass. When full deliveries double the limit to 24, the 6000 bytes are refused
    // again and it drops back to 12.
    ASSERT_TRUE(collector.Start());
    engine::LogCapture log;
    AnalyticsClient client(FastPolicy());
    client.SetServerUrl(collector.Url());
    client.Init(kApiKey, dir.Path());
    ASSERT_TRUE(test::WaitFor([&] { return collector.GetStats().eventsStored >= kEvents; }));
    client.Shutdown();
    collector.Stop();

    auto events = ReadLines(dir.Path() / "out.jsonl");
    EXPECT_EQ(events.size(), std::size_t(kEvents));
    ExpectEachOnce(events, collector.GetStats());
    // The first and third halving must both be in the log: 100 to 50, then 25 to 12.
    EXPECT_TRUE(log.Contains("batches now hold at most 50")) << log.Text();
    EXPECT_TRUE(log.Contains("batches now hold at most 12")) << log.Text();
}

TEST(AnalyticsUpload, FullSizeBatchesHoldAHundredEvents) {
    ScratchDir dir;
    QueueOffline(dir, 230);
    // With a null script the server hands each request to the collector logic and still records
    // it, which is how the batch sizes can be read below.
    ScriptedServer server(dir.Path() / "out.jsonl", nullptr);
    AnalyticsClient client(FastPolicy());
    client.SetServerUrl(server.Url());
    client.Init(kApiKey, dir.Path());
    ASSERT_TRUE(test::WaitFor([&] { return server.Stats().eventsStored >= 230; }));
    client.Shutdown();
    std::vector<std::size_t> sizes;
    for (const auto& request : server.Requests()) {
        EXPECT_EQ(request["api_key"], kApiKey);
        sizes.push_back(request["events"].size());
    }
    // The exact list also rules out repeats: 230 events go as two full batches and a remainder,
    // with no fourth request.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{100, 100, 30}));
}

TEST(AnalyticsUpload, TransientFailuresAreRetriedWithGrowingWaits) {
    for (int code : {500, 503, 429}) {
        SCOPED_TRACE(code);
        ScratchDir dir;
        QueueOffline(dir, 40);
        ScriptedServer server(dir.Path() / "out.jsonl",
                              [code](const nlohmann::json&, int index) -> std::optional<Reply> {
                                  // Indexes 0 to 3 fail and the fifth request is stored, which is
                                  // why at least five arrivals are needed below.
                                  if (index < 4) return Reply{code, R"({"error":"busy"})"};
                                  return std::nullopt;
                              });
        UploadPolicy policy = FastPolicy();
        policy.backoffBase = std::chrono::milliseconds(40);
        // The cap stays far above the longest wait checked, 160 ms, so it can't flatten the
        // doubling.
        policy.backoffCap = std::chrono::milliseconds(1000);
        AnalyticsClient client(policy);
        client.SetServerUrl(server.Url());
        client.Init(kApiKey, dir.Path());
        ASSERT_TRUE(test::WaitFor([&] { return server.Stats().eventsStored >= 40; }));
        client.Shutdown();

        auto arrivals = server.Arrivals();
        ASSERT_GE(arrivals.size(), 5u);
        // Waits of at least 40, 80 and 160 ms: the base doubles per failure.
        for (std::size_t i = 1; i < 4; ++i) {
            auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(arrivals[i] - arrivals[i - 1]);
            // There is just a lower bound, because jitter and a slow machine can both lengthen a
            // gap. Times are taken at the server, so this measures the real pause between requests
            // and not what the client meant to do.
            EXPECT_GE(gap.count(), 40 << (i - 1)) << "wait before attempt " << i;
        }
        auto events = ReadLines(dir.Path() / "out.jsonl");
        EXPECT_EQ(events.size(), 40u);
        ExpectEachOnce(events, server.Stats());
    }
}

TEST(AnalyticsUpload, CollectorInjectedFailuresLoseAndRepeatNothing) {
    // The two codes take different paths: a 500 resends the batch after a wait, a 413 also shrinks
    // it. Neither may drop or duplicate an event.
    for (int code : {500, 413}) {
        SCOPED_TRACE(code);
        ScratchDir dir;
        constexpr int kEvents = 300;
        QueueOffline(dir, kEvents);
        // Here the collector itself fails some requests with `code`, instead of a script that
        // fails a fixed run at the start, so failures fall between deliveries too.
        CollectorServer collector({0, dir.Path() / "out.jsonl", kApiKey, 3, code, 20u << 20});
        ASSERT_TRUE(collector.Start());
        AnalyticsClient client(FastPolicy());
        client.SetServerUrl(collector.Url());
        client.Init(kApiKey, dir.Path());
        // Events logged while uploading join the same queue.
        for (int i = 0; i < 20; ++i) client.LogEvent("live" + std::to_string(i));
        ASSERT_TRUE(test::WaitFor([&] { return collector.GetStats().eventsStored >= kEvents + 20; }));
        client.Shutdown();
        collector.Stop();
        auto events = ReadLines(dir.Path() / "out.jsonl");
        EXPECT_EQ(events.size(), std::size_t(kEvents + 20));
        ExpectEachOnce(events, collector.GetStats());
        // Without this the test would also pass if no failure had been injected at all.
        EXPECT_GT(collector.GetStats().failedOnPurpose, 0);
    }
}

TEST(AnalyticsUpload, ABurstOf413sLosesNothingAndBatchesGrowBack) {
    ScratchDir dir;
    constexpr int kEvents = 700;
    QueueOffline(dir, kEvents);
    // The first nine requests are refused as too large, whatever they carry: the batch shrinks to
    // one event, which then gets two 413s of its own before the service recovers.
    ScriptedServer server(dir.Path() / "out.jsonl",
                          [](const nlohmann::json&, int index) -> std::optional<Reply> {
                              // The limit goes from 100 to 50, 25, 12, 6, 3 and 1, which uses up
                              // six of these answers. The remaining ones hit a lone event, and
                              // they must stay fewer than the policy's tooLargeTries or that event
                              // would be set aside.
                              if (index < 9) return Reply{413, R"({"code":413,"error":"payload too large"})"};
                              return std::nullopt;
                          });
    AnalyticsClient client(FastPolicy());
    client.SetServerUrl(server.Url());
    client.Init(kApiKey, dir.Path());
    ASSERT_TRUE(test::WaitFor([&] { return server.Stats().eventsStored >= kEvents; }))
        << "stored " << server.Stats().eventsStored << ", set aside " << client.RejectedCount();
    EXPECT_EQ(client.RejectedCount(), 0) << "a passing burst of 413s sets nothing aside";
    client.Shutdown();
    auto events = ReadLines(dir.Path() / "out.jsonl");
    EXPECT_EQ(events.size(), std::size_t(kEvents));
    ExpectEachOnce(events, server.Stats());
    auto requests = server.Requests();
    std::size_t largest = 0;
    // Starts after the refused requests, since the very first one already carried 100 events and
    // would satisfy the check without any growth.
    for (std::size_t i = 9; i < requests.size(); ++i)
        largest = std::max(largest, requests[i]["events"].size());
    // Three full deliveries double the limit, so climbing from 1 through 64 takes 3 *
    // (1+2+4+8+16+32+64) = 381 events. The 700 queued leave enough for full batches of 100
    // afterwards; a much smaller kEvents would break this check.
    EXPECT_EQ(largest, 100u) << "batches grow back to full size after deliveries";
}

TEST(AnalyticsUpload, AnEventThatKeepsGetting413IsSetAsideAfterSeveralTries) {
    ScratchDir dir;
    // Position 7 makes the client narrow down. Batches of 20 and 10 are refused, events 0 to 4
    // pass, 5 to 9 are refused, 5 and 6 pass, 7 and 8 are refused, and then 7 goes alone.
    QueueOffline(dir, 20, "e", {7});
    ScriptedServer server(dir.Path() / "out.jsonl",
                          [](const nlohmann::json& request, int) -> std::optional<Reply> {
                              // The refusal depends on the content and not on the index, so a
                              // batch is refused for as long as it holds the bad event, and its
                              // neighbours pass once they are separated from it.
                              for (const auto& e : request["events"])
                                  if (e["event_type"] == "bad") return Reply{413, ""};
                              return std::nullopt;
                          });
    UploadPolicy policy = FastPolicy();
    policy.backoffBase = std::chrono::milliseconds(10);
    AnalyticsClient client(policy);
    client.SetServerUrl(server.Url());
    client.Init(kApiKey, dir.Path());
    ASSERT_TRUE(
        test::WaitFor([&] { return client.RejectedCount() == 1 && server.Stats().eventsStored >= 19; }));
    client.Shutdown();
    auto events = ReadLines(dir.Path() / "out.jsonl");
    EXPECT_EQ(events.size(), 19u);
    EXPECT_EQ(Names(events).count("bad"), 0u);
    ExpectEachOnce(events, server.Stats());
    int alone = 0;
    std::vector<std::chrono::steady_clock::time_point> times;
    auto requests = server.Requests();
    auto arrivals = server.Arrivals();
    // Requests and arrivals are matched by index. Both were copied after Shutdown, so no request
    // of this client can slip in between the two copies. Larger batches that held the bad event
    // are skipped, as they count towards halving and not towards its tries.
    for (std::size_t i = 0; i < requests.size(); ++i)
        if (requests[i]["events"].size() == 1 && requests[i]["events"][0]["event_type"] == "bad") {
            ++alone;
            times.push_back(arrivals[i]);
        }
    // Compared with the policy's own value, so a change of tooLargeTries does not break the test.
    // The gaps that follow must be at least 10, 20, 40 ms and so on.
    EXPECT_EQ(alone, int(policy.tooLargeTries)) << "tried alone that many times before it is set aside";
    for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(times[i] - times[i - 1]).count(),
                  10 << (i - 1))
            << "with backoff between tries";
}

TEST(AnalyticsUpload, AKeyEchoedAcrossTheAnswerCutLeavesNoTraceInTheFile) {
    ScratchDir dir;
    QueueOffline(dir, 3, "e", {1});
    // The key starts 20 bytes before the 4,096 kept of the answer.
    ScriptedServer server(dir.Path() / "out.jsonl",
                          [](const nlohmann::json& request, int) -> std::optional<Reply> {
                              for (const auto& e : request["events"])
                                  if (e["event_type"] == "bad") {
                                      // The answer has to name the event by its real insert id, or
                                      // it would count as a failed request and no row would be
                                      // written to the rejected table.
                                      std::string body = R"({"code":400,"error":"invalid_events",)"
                                                         R"("rejected_insert_ids":[")" +
                                                         e["insert_id"].get<std::string>() + R"("],"pad":")";
                                      const std::string echo = R"(","echo":")";
                                      // The padding is worked out from what is already in the
                                      // body, as the insert id's length is not fixed here. The key
                                      // then begins at byte 4076, so 20 of its 32 characters fall
                                      // before the cut and 12 after it.
                                      body += std::string(4096 - 20 - body.size() - echo.size(), '.') + echo;
                                      // The long tail keeps the answer above 4096 bytes even after
                                      // the 32 character key shrinks to the 9 characters of "[api
                                      // key]". Without it the size check below would fail.
                                      body += request["api_key"].get<std::string>() + R"(","tail":")" +
                                              std::string(200, '.') + R"("})";
                                      return Reply{400, body};
                                  }
                              return std::nullopt;
                          });
    AnalyticsClient client(FastPolicy());
    client.SetServerUrl(server.Url());
    client.Init(kApiKey, dir.Path());
    ASSERT_TRUE(
        test::WaitFor([&] { return client.RejectedCount() == 1 && server.Stats().eventsStored >= 2; }));
    client.Shutdown();
    // Reads the queue file directly, after Shutdown, because the client gives out a count of
    // rejected events but the test needs the stored answer.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir.Path() / AnalyticsClient::kQueueFileName).string().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT answer FROM rejected", -1, &s, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    // Copied into a string at once: SQLite's text pointer is no longer valid after the statement
    // is finalized.
    const std::string answer = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    sqlite3_close(db);
    EXPECT_EQ(answer.size(), 4096u);
    // Byte 4068 is where the 8 characters of "echo":" start, right before the key, and the 9
    // characters of the replacement follow, 17 in all. Cutting first would leave 20 key characters
    // here that no longer match the whole key.
    EXPECT_EQ(answer.substr(4096 - 20 - 8, 17), R"("echo":"[api key])") << "redacted, then cut";
    // A prefix is searched for, since a cut through the key would leave its beginning and a search
    // for the full key would miss that.
    EXPECT_EQ(answer.find(kApiKey.substr(0, 8)), std::string::npos) << answer.substr(4000);
}

TEST(AnalyticsUpload, NamedRefusalsAreKeptAsideAndTheRestSentAgain) {
    ScratchDir dir;
    QueueOffline(dir, 30, "e", {4, 17});
    // Refuses events named "bad", naming them by insert id the first time and by index after.
    ScriptedServer server(dir.Path() / "out.jsonl",
                          [](const nlohmann::json& request, int index) -> std::optional<Reply> {
                              nlohmann::json ids = nlohmann::json::array(), indexes = nlohmann::json::array();
                              const auto& events = request["events"];
                              for (std::size_t i = 0; i < events.size(); ++i)
                                  if (events[i]["event_type"] == "bad") {
                                      ids.push_back(events[i]["insert_id"]);
                                      // The position within this request, not within the queue;
                                      // the client has to map it back to the batch it sent.
                                      indexes.push_back(i);
                                  }
                              // With no bad event left in the batch, the collector logic stores
                              // it.
                              if (ids.empty()) return std::nullopt;
                              nlohmann::json body = {{"code", 400}, {"error", "invalid_events"}};
                              if (index == 0)
                                  body["rejected_insert_ids"] = ids;
                              else
                                  body["rejected_indexes"] = indexes;
                              return Reply{400, body.dump()};
                          });
    AnalyticsClient client(FastPolicy());
    client.SetServerUrl(server.Url());
    client.Init(kApiKey, dir.Path());
    ASSERT_TRUE(test::WaitFor([&] { return server.Stats().eventsStored >= 28; }));
    // A second wait is needed because the server counts the events as stored before the client has
    // read the answer and cleared its queue. The counts are asked for before Shutdown, after which
    // PendingCount answers -1.
    ASSERT_TRUE(test::WaitFor([&] { return client.PendingCount() == 0; }));
    EXPECT_EQ(client.RejectedCount(), 2);
    client.Shutdown();

    auto events = ReadLines(dir.Path() / "out.jsonl");
    EXPECT_EQ(events.size(), 28u);
    EXPECT_EQ(Names(events).count("bad"), 0u);
    ExpectEachOnce(events, server.Stats());
    // A lambda called on the spot, so the database is closed again before the checks. Each row
    // becomes "type status answer", which lets one prefix check cover all three columns.
    auto rows = [&] {
        sqlite3* db = nullptr;
        sqlite3_open((dir.Path() / AnalyticsClient::kQueueFileName).string().c_str(), &db);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT event_type, status, answer FROM rejected", -1, &s, nullptr);
        std::vector<std::string> out;
        while (sqlite3_step(s) == SQLITE_ROW)
            out.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) + " " +
                          std::to_string(sqlite3_column_int(s, 1)) + " " +
                          reinterpret_cast<const char*>(sqlite3_column_text(s, 2)));
        sqlite3_finalize(s);
        sqlite3_close(db);
        return out;
    }();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].rfind("bad 400 {", 0), 0u) << rows[0];
}

// Answers that arrive but say nothing of the events: a proxy's HTML page with a 400, a 400 naming
// events of another batch, and successes that do not confirm the batch. Each is a failed request:
// the whole batch is sent again with backoff, never halved, and nothing is set aside or lost.
TEST(AnalyticsUpload, AnswersThatSayNothingOfTheEventsAreRetriedAndLoseNone) {
    // Fewer than 100, so the whole queue fits in one batch and any halving would show as a shorter
    // request.
    constexpr int kEvents = 37;
    const std::vector<Reply> unclear = {
        {400, "<html><head><title>400 Bad Request</title></head><body>nginx</body></html>"},
        {400, ""},
        {400, R"({"code":400,"error":"bad request"})"},
        {400, R"({"code":400,"error":"invalid_events","rejected_insert_ids":["not-one-of-ours"]})"},
        {200, "<html><body>OK</body></html>"},
        {200, ""},
        {200, R"({"code":200})"},
        {200, R"({"code":200,"events_ingested":1})"},
        {204, ""},
    };
    ScratchDir dir;
    QueueOffline(dir, kEvents);
    ScriptedServer server(dir.Path() / "out.jsonl",
                          [&](const nlohmann::json&, int index) -> std::optional<Reply> {
                              // The answers are given in list order, one per request, and the
                              // tenth request is the first that gets stored.
                              if (index < int(unclear.size())) return unclear[std::size_t(index)];
                              return std::nullopt;
                          });
    engine::LogCapture log;
    AnalyticsClient client(FastPolicy());
    client.SetServerUrl(server.Url());
    client.Init(kApiKey, dir.Path());
    // Waits for the client's queue to empty. Had it taken one of the unconfirmed successes for a
    // delivery, the queue would empty too early and the checks on stored events and request count
    // would fail.
    ASSERT_TRUE(test::WaitFor([&] { return client.PendingCount() == 0; }))
        << "stored " << server.Stats().eventsStored << ", set aside " << client.RejectedCount();
    EXPECT_EQ(client.RejectedCount(), 0) << "nothing set aside on an answer that names nothing";
    client.Shutdown();

    auto events = ReadLines(dir.Path() / "out.jsonl");
    EXPECT_EQ(events.size(), std::size_t(kEvents)) << "none lost";
    ExpectEachOnce(events, server.Stats());
    const auto requests = server.Requests();
    // Nine unclear answers and one delivery make ten requests; any more or fewer means an answer
    // was misread.
    ASSERT_EQ(requests.size(), unclear.size() + 1);
    for (const auto& request : requests)
        EXPECT_EQ(InsertIds(request["events"]), InsertIds(requests.front()["events"]))
            << "the same whole batch each time";
    EXPECT_EQ(requests.front()["events"].size(), std::size_t(kEvents));
    // With backoff between the tries: a failed request, not a refusal to narrow down.
    const auto arrivals = server.Arrivals();
    // Only the first three gaps are checked, against 20, 40 and 80 ms.
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_GE(
            std::chrono::duration_cast<std::chrono::milliseconds>(arrivals[i] - arrivals[i - 1]).count(),
            20 << (i - 1))
            << "wait before attempt " << i;
    // The log line gives the status and what was wrong with the answer, so a proxy in the way can
    // be told from a real refusal.
    EXPECT_TRUE(log.Contains("upload failed (HTTP 400 naming no event)")) << log.Text();
}

// The service took the batch but the answer was lost on the way (a proxy's page in its place):
// the batch goes again and the service keeps one copy.
TEST(AnalyticsUpload, ABatchTakenButNotConfirmedIsSentAgainAndStoredOnce) {
    constexpr int kEvents = 20;
    ScratchDir dir;
    QueueOffline(dir, kEvents);
    // The script needs the server to call Store, but it is built as an argument of that server's
    // constructor. The pointer is filled in before the client exists, so no request can arrive
    // while it is null.
    ScriptedServer* self = nullptr;
    ScriptedServer server(dir.Path() / "out.jsonl",
                          [&](const nlohmann::json& request, int index) -> std::optional<Reply> {
                              if (index >= 3) return std::nullopt;
                              // The first of these calls stores the batch and the next two are
                              // repeats. The fourth request goes to the collector without the
                              // script and is the third repeat, hence 3 * 20 = 60 duplicates.
                              self->Store(request);
                              return Reply{200, "<html><body>Thank you</body></html>"};
                          });
    self = &server;
    AnalyticsClient client(FastPolicy());
    client.SetServerUrl(server.Url());
    client.Init(kApiKey, dir.Path());
    ASSERT_TRUE(test::WaitFor([&] { return client.PendingCount() == 0; }));
    EXPECT_EQ(client.RejectedCount(), 0);
    client.Shutdown();
    auto events = ReadLines(dir.Path() / "out.jsonl");
    // ExpectEachOnce does not fit here because it demands zero duplicates, and here resending is
    // the expected behaviour. What must hold is that the file has each id once.
    const std::vector<std::string> ids = InsertIds(events);
    EXPECT_EQ(ids.size(), std::size_t(kEvents));
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size()) << "an event stored twice";
    EXPECT_EQ(server.Stats().duplicates, 3 * kEvents) << "three repeats, each dropped by insert id";
}

TEST(AnalyticsUpload, RefusedKeyStopsUploadAndKeepsEverything) {
    struct Case {
        int status;
        const char* body;
    };
    // A 401 and a 403 are key refusals whatever the body, while a 400 becomes one through its
    // error text.
    for (const Case& c : {Case{401, R"({"error":"invalid_api_key"})"}, Case{403, ""},
                          Case{400, R"({"code":400,"error":"invalid_api_key"})"}}) {
        SCOPED_TRACE(c.status);
        ScratchDir dir;
        QueueOffline(dir, 10);
        ScriptedServer server(dir.Path() / "out.jsonl",
                              [&](const nlohmann::json&, int) -> std::optional<Reply> {
                                  return Reply{c.status, c.body};
                              });
        engine::LogCapture log;
        AnalyticsClient client(FastPolicy());
        client.SetServerUrl(server.Url());
        client.Init(kApiKey, dir.Path());
        ASSERT_TRUE(test::WaitFor([&] { return client.KeyRefused(); }));
        // Logging must go on working after the refusal: the event joins the 10 already queued,
        // which gives the 11 expected below.
        client.LogEvent("later");
        // That no request comes can't be polled for, so the test gives a wrongly continued upload
        // a fixed time to show itself.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(server.Requests().size(), 1u) << "no request after the key was refused";
        EXPECT_EQ(client.PendingCount(), 11);
        EXPECT_EQ(client.RejectedCount(), 0);
        client.Shutdown();
        // Counted rather than just looked for, so that a refused key does not fill the log.
        EXPECT_EQ(log.Count("refused the API key"), 1) << log.Text();
    }
}

TEST(AnalyticsUpload, CollectorRefusesAWrongKey) {
    ScratchDir dir;
    QueueOffline(dir, 3);
    CollectorServer collector({0, dir.Path() / "out.jsonl", kApiKey, 0, 500, 20u << 20});
    ASSERT_TRUE(collector.Start());
    // Neither object is stopped by hand. The client is declared after the collector and so is
    // destroyed first, while its server still exists.
    AnalyticsClient client(FastPolicy());
    client.SetServerUrl(collector.Url());
    client.Init("00000000000000000000000000000000", dir.Path());
    ASSERT_TRUE(test::WaitFor([&] { return client.KeyRefused(); }));
    EXPECT_EQ(client.PendingCount(), 3);
    // One refusal has to be enough: the client must not ask again with the same key.
    EXPECT_EQ(collector.GetStats().keyRefusals, 1);
}

TEST(AnalyticsUpload, ApiKeyNeverReachesTheLogTheTraceOrTheFile) {
    ScratchDir dir;
    QueueOffline(dir, 12, "e", {5});
    // A careless service that echoes the request back in every error.
    ScriptedServer server(dir.Path() / "out.jsonl",
                          [](const nlohmann::json& request, int index) -> std::optional<Reply> {
                              // The request body holds the key, so these 500s bring it back on the
                              // retry path, and the 400 further down brings it back on the path
                              // that stores the answer with the rejected event.
                              if (index < 2) return Reply{500, request.dump()};
                              for (const auto& e : request["events"])
                                  if (e["event_type"] == "bad") {
                                      nlohmann::json echo = request;
                                      echo["rejected_insert_ids"] = {e["insert_id"]};
                                      return Reply{400, echo.dump()};
                                  }
                              return std::nullopt;
                          });
    engine::LogCapture log;
    std::string traced;
    std::mutex traceMutex;
    int listener = engine::Trace::AddListener([&](const nlohmann::ordered_json& line) {
        // Trace lines may come from the uploading thread as well as from this one, so the string
        // is guarded, also when it is read below.
        std::lock_guard lock(traceMutex);
        traced += line.dump() + "\n";
    });
    AnalyticsClient client(FastPolicy());
    // Turned on so that there is output to search; a silent client would pass without proving
    // anything. The check for "analytics: sending" confirms that it took effect.
    client.SetLogging(true);
    client.TrackSessionEvents(true);
    client.SetServerUrl(server.Url());
    client.Init(kApiKey, dir.Path());
    client.LogEvent("level_started", {{"level_id", 3}});
    // Of the 12 queued events 11 can be stored, and level_started makes 12, so the thirteenth has
    // to come from session tracking.
    ASSERT_TRUE(test::WaitFor([&] { return server.Stats().eventsStored >= 13; }));
    client.Shutdown();
    // The listener refers to local variables, so it has to be gone before they are.
    engine::Trace::RemoveListener(listener);

    EXPECT_TRUE(log.Contains("analytics: sending")) << "diagnostic logging is on";
    EXPECT_FALSE(log.Contains(kApiKey)) << log.Text();
    std::lock_guard lock(traceMutex);
    EXPECT_FALSE(traced.empty());
    EXPECT_EQ(traced.find(kApiKey), std::string::npos);
    // Goes through the whole directory instead of the queue file alone, so anything SQLite leaves
    // beside it is searched too. out.jsonl is skipped because the server side writes it.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        if (entry.path().filename() == "out.jsonl") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find(kApiKey), std::string::npos) << entry.path();
    }
}

TEST(AnalyticsUpload, ShutdownGivesUpOnAServerThatNeverAnswers) {
    // A socket that accepts connections (the kernel does) but never answers.
    int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, so the kernel picks a free one at bind, and getsockname reads it back
    // for the URL.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The kernel completes connections for a listening socket without any accept call, so the
    // client connects, sends its request and then waits.
    ASSERT_EQ(::listen(sock, 16), 0);
    socklen_t length = sizeof address;
    ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);

    ScratchDir dir;
    UploadPolicy policy = FastPolicy();
    // The request may take 60 s but the flush 300 ms. A Shutdown that sat out the request would
    // miss the 5 s bound by far, while a slow machine still has room.
    policy.requestTimeout = std::chrono::milliseconds(60000);
    policy.flushTimeout = std::chrono::milliseconds(300);
    AnalyticsClient client(policy);
    client.SetServerUrl("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/");
    client.Init(kApiKey, dir.Path());
    client.LogEvent("stuck");
    auto start = std::chrono::steady_clock::now();
    client.Shutdown();
    auto took = std::chrono::steady_clock::now() - start;
    ::close(sock);
    EXPECT_LT(took, std::chrono::seconds(5)) << "the request in flight must be abandoned";

    // No server URL is set, so this client can't send the event and the count shows what the first
    // one left in the file.
    AnalyticsClient next(FastPolicy());
    next.Init(kApiKey, dir.Path());
    EXPECT_EQ(next.PendingCount(), 1) << "the undelivered event waits for the next run";
}

}  // namespace
}  // namespace services::analytics
