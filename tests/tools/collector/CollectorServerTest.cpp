/*
 * Exercises the collector from both sides: some cases post batches through a real HTTP client
 * after Start, others open only the output file and call Handle directly, which needs no socket.
 * Each case gets an empty directory of its own, so the answers, the counters and the lines in
 * out.jsonl can be compared exactly. Servers created within one case share that file, and that is
 * how memory across runs is tested.
 */
#include "tools/collector/CollectorServer.h"

#include <unistd.h>
#include <atomic>
#include <fstream>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

namespace tools::collector {
namespace {

using nlohmann::json;

class CollectorServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id separates test processes running at once, and the counter separates the
        // cases within one process. Clearing the directory first matters because a process id can
        // come round again, and leftover lines would be loaded as insert ids already seen.
        static std::atomic<int> counter{0};
        m_dir = std::filesystem::temp_directory_path() /
                ("slowshot-collector-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // Filled by position, so the order must match the struct: any free port, the file, the key, no
    // injected failures, fail code 500 and a 20 MiB body limit.
    CollectorServer::Options Options() const { return {0, m_dir / "out.jsonl", "key-1", 0, 500, 20u << 20}; }

    static json Event(const std::string& type, const std::string& insertId) {
        return {{"event_type", type}, {"device_id", "d"},      {"session_id", 1},
                {"time", 2},          {"insert_id", insertId}, {"event_properties", json::object()}};
    }
    static std::string Batch(const std::vector<json>& events, const std::string& key = "key-1") {
        json body = {{"api_key", key}, {"events", json::array()}};
        for (const json& e : events) body["events"].push_back(e);
        return body.dump();
    }
    // Reads the file afresh on each call. A file that does not exist gives an empty list, and a
    // line that is not JSON throws and so fails the test.
    std::vector<json> Stored() const {
        std::vector<json> lines;
        std::ifstream in(m_dir / "out.jsonl");
        for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
        return lines;
    }

    std::filesystem::path m_dir;
};

TEST_F(CollectorServerTest, StoresBatchesPostedOverHttpAndDropsRepeats) {
    CollectorServer server(Options());
    ASSERT_TRUE(server.Start());
    ASSERT_GT(server.Port(), 0);
    httplib::Client client("127.0.0.1", server.Port());
    auto first = client.Post("/", Batch({Event("a", "1"), Event("b", "2")}), "application/json");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 200);
    EXPECT_EQ(json::parse(first->body), json({{"code", 200}, {"events_ingested", 2}}));
    auto second = client.Post("/batch", Batch({Event("b", "2"), Event("c", "3")}), "application/json");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->status, 200);
    // The counters outlive Stop, so they can still be read below.
    server.Stop();

    std::vector<json> stored = Stored();
    ASSERT_EQ(stored.size(), 3u);
    // Objects compare by content, so the order in which the server wrote the keys does not matter.
    // Index 2 is "c" because the repeated "b" left no line.
    EXPECT_EQ(stored[2], Event("c", "3"));
    EXPECT_EQ(server.GetStats().duplicates, 1);

    // A new run over the same file still knows what it stored.
    CollectorServer again(Options());
    ASSERT_TRUE(again.Start());
    EXPECT_EQ(again.Handle(Batch({Event("a", "1")})).status, 200);
    // Counters start at zero in each server; only the insert ids carry over, through the file.
    EXPECT_EQ(again.GetStats().duplicates, 1);
    EXPECT_EQ(Stored().size(), 3u);
}

TEST_F(CollectorServerTest, ChecksTheKeyWhenGivenAndAlwaysWantsOne) {
    CollectorServer strict(Options());
    ASSERT_TRUE(strict.OpenOutput());
    // Three ways to fail: a wrong key, an empty key and no key at all.
    for (const std::string& body : {Batch({Event("a", "1")}, "key-2"), Batch({Event("a", "1")}, ""),
                                    json{{"events", json::array({Event("a", "1")})}}.dump()}) {
        CollectorServer::Reply reply = strict.Handle(body);
        EXPECT_EQ(reply.status, 401) << body;
        EXPECT_EQ(json::parse(reply.body)["error"], "invalid_api_key");
    }
    EXPECT_TRUE(Stored().empty());

    CollectorServer::Options open = Options();
    open.apiKey.clear();
    CollectorServer lenient(open);
    ASSERT_TRUE(lenient.OpenOutput());
    EXPECT_EQ(lenient.Handle(Batch({Event("a", "1")}, "whatever")).status, 200);
}

TEST_F(CollectorServerTest, RefusesBadEventsByNameAndStoresNothingOfTheBatch) {
    CollectorServer server(Options());
    ASSERT_TRUE(server.OpenOutput());
    json noType = Event("x", "id-noType");
    // Each bad event breaks one rule and keeps its insert_id, so the answer can be matched to it
    // by name.
    noType.erase("event_type");
    json emptyType = Event("", "id-empty");
    json badTime = Event("t", "id-time");
    badTime["time"] = "yesterday";
    json badProperties = Event("p", "id-props");
    badProperties["event_properties"] = json::array();
    // The valid event at index 0 shows that one bad neighbour keeps the whole batch out of the
    // file.
    std::vector<json> events = {Event("ok", "id-ok"), noType, emptyType, 42, badTime, badProperties};

    CollectorServer::Reply reply = server.Handle(Batch(events));
    EXPECT_EQ(reply.status, 400);
    json answer = json::parse(reply.body);
    EXPECT_EQ(answer["error"], "invalid_events");
    EXPECT_EQ(answer["rejected_indexes"], json({1, 2, 3, 4, 5}));
    // Four ids against five indexes: the bare 42 at index 3 has no insert_id to report.
    EXPECT_EQ(answer["rejected_insert_ids"], json({"id-noType", "id-empty", "id-time", "id-props"}));
    EXPECT_EQ(answer["reasons"][0]["reason"], "missing event_type");
    EXPECT_TRUE(Stored().empty());
    EXPECT_EQ(server.GetStats().refusedEvents, 5);
}

TEST_F(CollectorServerTest, RefusesMalformedRequests) {
    CollectorServer server(Options());
    ASSERT_TRUE(server.OpenOutput());
    struct Case {
        std::string body;
        const char* error;
    };
    for (const Case& c :
         {Case{"{not json", "invalid_json"}, Case{"[1,2]", "invalid_json"},
          Case{json{{"api_key", "key-1"}}.dump(), "missing_events"},
          Case{json{{"api_key", "key-1"}, {"events", json::array()}}.dump(), "missing_events"}}) {
        CollectorServer::Reply reply = server.Handle(c.body);
        EXPECT_EQ(reply.status, 400) << c.body;
        EXPECT_EQ(json::parse(reply.body)["error"], c.error) << c.body;
    }
}

TEST_F(CollectorServerTest, FailsEveryNthRequestWithTheCodeAskedFor) {
    for (int code : {500, 413}) {
        CollectorServer::Options options = Options();
        options.failEvery = 3;
        options.failCode = code;
        CollectorServer server(options);
        ASSERT_TRUE(server.OpenOutput());
        std::vector<int> statuses;
        for (int i = 0; i < 7; ++i)
            statuses.push_back(
                server.Handle(Batch({Event("a", std::to_string(code) + "-" + std::to_string(i))})).status);
        // With failEvery at 3, requests 3 and 6 of the seven fail, hence two counted failures.
        EXPECT_EQ(statuses, (std::vector<int>{200, 200, code, 200, 200, code, 200}));
        EXPECT_EQ(server.GetStats().failedOnPurpose, 2);
    }
}

TEST_F(CollectorServerTest, AnswersTooLargeAboveTheBodyLimit) {
    CollectorServer::Options options = Options();
    // One event makes a body of 127 bytes and ten make 1000, so 300 falls between them. The test
    // has to go over HTTP because the limit is enforced by the HTTP server, not by Handle.
    options.maxBodyBytes = 300;
    CollectorServer server(options);
    ASSERT_TRUE(server.Start());
    httplib::Client client("127.0.0.1", server.Port());
    std::vector<json> many;
    for (int i = 0; i < 10; ++i) many.push_back(Event("a", std::to_string(i)));
    auto big = client.Post("/", Batch(many), "application/json");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->status, 413);
    auto small = client.Post("/", Batch({Event("a", "1")}), "application/json");
    ASSERT_TRUE(small);
    EXPECT_EQ(small->status, 200);
}

TEST_F(CollectorServerTest, StartFailsCleanlyWithoutFileOrPort) {
    CollectorServer::Options noFile = Options();
    // Opening a file for appending creates the file but not its parent directory, so this path
    // cannot be opened.
    noFile.outPath = m_dir / "missing-dir" / "out.jsonl";
    EXPECT_FALSE(CollectorServer(noFile).Start());

    CollectorServer first(Options());
    ASSERT_TRUE(first.Start());
    CollectorServer::Options samePort = Options();
    samePort.port = first.Port();
    CollectorServer second(samePort);
    EXPECT_FALSE(second.Start());

    CollectorServer::Options badCode = Options();
    // The code is checked even though failEvery is 0 here.
    badCode.failCode = 404;
    EXPECT_FALSE(CollectorServer(badCode).Start());
}

}  // namespace
}  // namespace tools::collector
