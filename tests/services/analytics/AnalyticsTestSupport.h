#pragma once
// Shared fixture pieces for the analytics tests: a scratch data directory, a policy with short
// waits, a server whose answers a test can script, and readers for what reached the collector.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/analytics/UploadPolicy.h"
#include "tools/collector/CollectorServer.h"

namespace httplib {
class Server;
}

namespace services::analytics::test {

inline const std::string kApiKey = "5f3c9a0e7b2d4c6e8f1a3b5c7d9e0f21";

/// A fresh directory under /tmp, removed at the end of the test.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

/// The shipping policy with waits cut to milliseconds.
UploadPolicy FastPolicy();

/// Polls `done` until it holds or `limit` passes.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20));

/// Every JSON line of `file`.
std::vector<nlohmann::json> ReadLines(const std::filesystem::path& file);

/// Insert ids of the stored events, in file order.
std::vector<std::string> InsertIds(const std::vector<nlohmann::json>& events);

/// An HTTP server on 127.0.0.1 whose script sees every parsed request first: it answers itself,
/// or returns nothing to let the real collector logic store the batch.
class ScriptedServer {
public:
    using Reply = tools::collector::CollectorServer::Reply;
    using Script = std::function<std::optional<Reply>(const nlohmann::json& request, int index)>;

    ScriptedServer(const std::filesystem::path& out, Script script);
    ~ScriptedServer();
    std::string Url() const;
    tools::collector::CollectorServer::Stats Stats() const { return m_collector.GetStats(); }
    /// Lets the collector take `request` as it would without a script; for a script that stores
    /// a batch and then answers something else, as a proxy in front of the service may.
    Reply Store(const nlohmann::json& request) { return m_collector.Handle(request.dump()); }
    /// Every request body, parsed, in arrival order.
    std::vector<nlohmann::json> Requests() const;
    std::vector<std::chrono::steady_clock::time_point> Arrivals() const;

private:
    tools::collector::CollectorServer m_collector;  // not started: used for its Handle only
    Script m_script;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::vector<nlohmann::json> m_requests;
    std::vector<std::chrono::steady_clock::time_point> m_arrivals;
};

}  // namespace services::analytics::test
