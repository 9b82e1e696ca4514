/*
 * Builds what the analytics tests run against: private directories, quick upload timings, a
 * polling wait, readers for stored JSON lines and a loopback HTTP server. The server records each
 * request under a mutex and then offers it to the test's script. When the script gives no reply,
 * the raw body goes to the collector's Handle, which answers in its place. Tests can read copies
 * of the recordings while the server is still running.
 */
#include "AnalyticsTestSupport.h"

#include <unistd.h>
#include <atomic>
#include <fstream>

#include <httplib.h>

namespace services::analytics::test {

ScratchDir::ScratchDir() {
    static std::atomic<int> counter{0};
    // The process id keeps test processes that run at once apart, and the counter does the same
    // for directories within one process.
    m_path = std::filesystem::temp_directory_path() /
             ("slowshot-analytics-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // Process ids are reused, so a directory left by an earlier run may already have this name.
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ec);
}

UploadPolicy FastPolicy() {
    UploadPolicy p;
    p.backoffBase = std::chrono::milliseconds(20);
    p.backoffCap = std::chrono::milliseconds(200);
    p.batchDelay = std::chrono::milliseconds(0);
    p.connectTimeout = std::chrono::milliseconds(1000);
    p.requestTimeout = std::chrono::milliseconds(3000);
    return p;
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One last check counts a condition that came true during the final sleep.
    return done();
}

std::vector<nlohmann::json> ReadLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    return out;
}

std::vector<std::string> InsertIds(const std::vector<nlohmann::json>& events) {
    std::vector<std::string> ids;
    for (const auto& e : events) ids.push_back(e.at("insert_id").get<std::string>());
    return ids;
}

ScriptedServer::ScriptedServer(const std::filesystem::path& out, Script script)
    : m_collector(tools::collector::CollectorServer::Options{0, out, kApiKey, 0, 500, 20u << 20}),
      m_script(std::move(script)),
      m_server(std::make_unique<httplib::Server>()) {
    // The collector isn't started, so its output is opened by hand before a request can reach
    // Handle.
    m_collector.OpenOutput();
    m_server->set_tcp_nodelay(true);
    m_server->Post("/", [this](const httplib::Request& request, httplib::Response& response) {
        // With exceptions off, a body that isn't JSON becomes a discarded value and is still
        // recorded.
        nlohmann::json parsed = nlohmann::json::parse(request.body, nullptr, false);
        int index;
        {
            std::lock_guard lock(m_mutex);
            // The index is the size before the push, so it matches the request's place in both
            // Requests() and Arrivals().
            index = int(m_requests.size());
            m_requests.push_back(parsed);
            m_arrivals.push_back(std::chrono::steady_clock::now());
        }
        std::optional<Reply> reply = m_script ? m_script(parsed, index) : std::nullopt;
        if (!reply) reply = m_collector.Handle(request.body);
        response.status = reply->status;
        response.set_content(reply->body, "application/json");
    });
    m_port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    while (!m_server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ScriptedServer::~ScriptedServer() {
    // Stopping makes listen_after_bind return. Without it the join would wait forever.
    m_server->stop();
    m_thread.join();
}

std::string ScriptedServer::Url() const {
    return "http://127.0.0.1:" + std::to_string(m_port) + "/";
}

std::vector<nlohmann::json> ScriptedServer::Requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::vector<std::chrono::steady_clock::time_point> ScriptedServer::Arrivals() const {
    std::lock_guard lock(m_mutex);
    return m_arrivals;
}

}  // namespace services::analytics::test
