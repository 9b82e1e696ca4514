#pragma once
// A local stand-in for the analytics service, for development, tests and benchmarks. It listens on
// 127.0.0.1 only and accepts the batch format the analytics client sends:
//
//   POST / or /batch   {"api_key": "...", "events": [{"event_type": "...", "device_id": "...",
//                       "session_id": 1, "time": 1, "insert_id": "...", "event_properties": {}}]}
//
// Answers:
//   200 {"code":200,"events_ingested":n}            every event accepted and appended to the file;
//                                                  n counts repeats too, so a batch sent again
//                                                  is confirmed whole
//   400 {"code":400,"error":"invalid_events","rejected_insert_ids":[...],"rejected_indexes":[...],
//        "reasons":[{"index":i,"reason":"..."}]}     nothing stored; the named events are bad
//   400 {"code":400,"error":"invalid_json"|"missing_events"}
//   401 {"code":401,"error":"invalid_api_key"}      missing key, or not the configured one
//   413                                            body above the size limit
//   the fail code (500 or 413)                     on every Nth request when told to fail
//
// An insert_id seen before (in this run or in the file from earlier runs) is accepted but not
// stored again, as the real service drops a retried duplicate.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>

namespace httplib {
class Server;
}

namespace tools::collector {

class CollectorServer {
public:
    struct Options {
        int port = 0;                          ///< 0 picks a free port (see Port())
        std::filesystem::path outPath;         ///< JSON lines, one accepted event a line, appended
        std::string apiKey;                    ///< empty: any non-empty key is accepted
        int failEvery = 0;                     ///< answer failCode on every Nth request; 0 never
        int failCode = 500;                    ///< 500 or 413
        std::size_t maxBodyBytes = 20u << 20;  ///< larger bodies get 413
    };

    struct Stats {
        std::int64_t requests = 0;
        std::int64_t eventsStored = 0;     ///< lines appended to the file
        std::int64_t duplicates = 0;       ///< accepted events whose insert_id was already stored
        std::int64_t refusedEvents = 0;    ///< events named in 400 answers
        std::int64_t failedOnPurpose = 0;  ///< requests answered with the fail code
        std::int64_t keyRefusals = 0;      ///< 401 answers
    };

    /// An HTTP answer: status and JSON body.
    struct Reply {
        int status = 200;
        std::string body;
    };

    explicit CollectorServer(Options options);
    /// Stops the server if it runs.
    ~CollectorServer();
    CollectorServer(const CollectorServer&) = delete;
    CollectorServer& operator=(const CollectorServer&) = delete;

    /// Opens the output file, binds 127.0.0.1 and serves on a thread of its own; returns once
    /// requests are accepted. False, with a log line, when the file or the port cannot be had.
    bool Start();
    /// Opens the output file (reading the insert ids already in it) without serving, for a caller
    /// that answers requests through Handle() on its own server. Start does this itself.
    bool OpenOutput();
    /// The bound port; 0 before Start.
    int Port() const { return m_port; }
    /// "http://127.0.0.1:<port>/".
    std::string Url() const;
    /// Stops serving and joins the thread; safe to call more than once.
    void Stop();
    Stats GetStats() const;

    /// Answers one request body as POST / would. Thread-safe; used by the HTTP handlers.
    Reply Handle(const std::string& body);

private:
    void LoadSeenInsertIds();

    Options m_options;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;

    mutable std::mutex m_mutex;
    std::ofstream m_out;
    std::unordered_set<std::string> m_seen;
    Stats m_stats;
};

}  // namespace tools::collector
