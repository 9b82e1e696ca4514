/*
 * Takes event batches over HTTP and appends the accepted events to a JSON lines file, one event a
 * line. Start checks the options, opens the file, binds the port and then runs the HTTP loop on
 * its own thread; both routes lead to Handle, which does all checking and storing. A batch is
 * stored or refused as a whole, and events whose insert_id is already known are skipped without an
 * error. One mutex guards the output stream, the known ids and the counters, since handlers may
 * run on several threads.
 */
#include "tools/collector/CollectorServer.h"

#include <chrono>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace tools::collector {

namespace {

constexpr const char* kHost = "127.0.0.1";
// Upper bound for the waits in both Start and Stop, so neither polls forever if the loop never
// comes up.
constexpr auto kStartTimeout = std::chrono::seconds(5);

using Json = nlohmann::ordered_json;

// Bytes that are not valid UTF-8 are replaced when written out; the default handler would throw
// instead.
CollectorServer::Reply Answer(int status, Json body) {
    return {status, body.dump(-1, ' ', false, Json::error_handler_t::replace)};
}

CollectorServer::Reply Error(int status, const char* error) {
    return Answer(status, {{"code", status}, {"error", error}});
}

// Why one event cannot be stored, or nothing when it can.
const char* Problem(const Json& event) {
    if (!event.is_object()) return "not an object";
    auto type = event.find("event_type");
    if (type == event.end()) return "missing event_type";
    if (!type->is_string() || type->get_ref<const std::string&>().empty())
        return "event_type is not a non-empty string";
    if (auto id = event.find("insert_id"); id != event.end() && !id->is_string())
        return "insert_id is not a string";
    // A number written with a fraction, such as 2.0, parses as floating point and is refused.
    if (auto t = event.find("time"); t != event.end() && !t->is_number_integer())
        return "time is not an integer";
    if (auto s = event.find("session_id"); s != event.end() && !s->is_number_integer())
        return "session_id is not an integer";
    if (auto p = event.find("event_properties"); p != event.end() && !p->is_object())
        return "event_properties is not an object";
    return nullptr;
}

}  // namespace

CollectorServer::CollectorServer(Options options) : m_options(std::move(options)) {}

CollectorServer::~CollectorServer() {
    Stop();
}

std::string CollectorServer::Url() const {
    return "http://" + std::string(kHost) + ":" + std::to_string(m_port) + "/";
}

// Fills m_seen from earlier runs; a file that does not exist yet simply adds nothing. It takes no
// lock itself, because OpenOutput calls it with m_mutex held.
void CollectorServer::LoadSeenInsertIds() {
    std::ifstream in(m_options.outPath);
    std::string line;
    int lineNumber = 0;
    int bad = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (line.empty()) continue;
        // With exceptions turned off, broken text comes back as a discarded value, so one bad line
        // does not end the load.
        Json event = Json::parse(line, nullptr, false);
        auto id = event.is_object() ? event.find("insert_id") : event.end();
        if (event.is_discarded() || !event.is_object()) {
            // Only the first bad line is logged, so a damaged file does not flood the log.
            if (bad++ == 0)
                engine::Log::Warning("collector: {}:{}: not a JSON event; such lines are skipped",
                                     m_options.outPath.string(), lineNumber);
            continue;
        }
        if (id != event.end() && id->is_string()) m_seen.insert(id->get<std::string>());
    }
}

bool CollectorServer::OpenOutput() {
    std::lock_guard lock(m_mutex);
    // Makes a repeated call harmless: Start can follow an earlier OpenOutput without reading the
    // file again.
    if (m_out.is_open()) return true;
    LoadSeenInsertIds();
    m_out.open(m_options.outPath, std::ios::app);
    if (!m_out) {
        engine::Log::Error("collector: cannot open {} for appending", m_options.outPath.string());
        return false;
    }
    return true;
}

bool CollectorServer::Start() {
    if (m_server) return true;
    // Checked before anything is opened, so a refused configuration leaves no file behind.
    if (m_options.failEvery < 0 || (m_options.failCode != 500 && m_options.failCode != 413)) {
        engine::Log::Error("collector: the fail code must be 500 or 413 and --fail-every 0 or more");
        return false;
    }
    if (!OpenOutput()) return false;

    auto server = std::make_unique<httplib::Server>();
    // The library refuses larger bodies before the handler runs, so those requests never reach
    // Handle or its counters. A caller using Handle on its own server gets no size check from it.
    server->set_payload_max_length(m_options.maxBodyBytes);
    // Answers go out as headers then body; without this, Nagle waits for the client's delayed
    // ACK and every keep-alive request costs 40 ms.
    server->set_tcp_nodelay(true);
    // The library's default adds SO_REUSEPORT, which would let a second collector share the port
    // and split the batches between two files. Only SO_REUSEADDR, for quick restarts.
    server->set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        Reply reply = Handle(request.body);
        response.status = reply.status;
        response.set_content(reply.body, "application/json");
    };
    server->Post("/", handler);
    server->Post("/batch", handler);

    // Both ways of binding are brought to one result: the bound port, or a value of 0 or less on
    // failure. A requested 8080 gives 8080 if it can be bound and -1 if not.
    int port = m_options.port == 0 ? server->bind_to_any_port(kHost)
                                   : (server->bind_to_port(kHost, m_options.port) ? m_options.port : -1);
    if (port <= 0) {
        engine::Log::Error("collector: cannot listen on {}:{}", kHost, m_options.port);
        std::lock_guard lock(m_mutex);
        // Undoes OpenOutput, so a failed Start does not keep the file open.
        m_out.close();
        return false;
    }
    // Set only once the port is bound, since a non-null m_server is what Start and Stop take to
    // mean "started". It must also come before the thread, whose function reads it.
    m_server = std::move(server);
    m_port = port;
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // The socket already queues connections; waiting for the loop makes Stop reliable, since the
    // server ignores a stop before its loop runs.
    auto give_up = std::chrono::steady_clock::now() + kStartTimeout;
    while (!m_server->is_running() && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    engine::Log::Info("collector: listening on {}:{}, writing {}", kHost, m_port, m_options.outPath.string());
    return true;
}

void CollectorServer::Stop() {
    // Also the path for an object that only called OpenOutput; its file then stays open until the
    // stream is destroyed.
    if (!m_server) return;
    auto give_up = std::chrono::steady_clock::now() + kStartTimeout;
    while (!m_server->is_running() && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_server->stop();
    // The thread is still inside the server object until it is joined, so the reset has to come
    // after.
    if (m_thread.joinable()) m_thread.join();
    m_server.reset();
    // Locked only after the join: a handler still at work needs this mutex to finish, and holding
    // it earlier would leave both sides waiting.
    std::lock_guard lock(m_mutex);
    m_out.close();
}

CollectorServer::Stats CollectorServer::GetStats() const {
    std::lock_guard lock(m_mutex);
    return m_stats;
}

// Holds the mutex from start to end, so batches are handled one at a time and their lines never
// mix. The checks run in a fixed order: open file, injected failure, JSON, key, event list, then
// each event.
CollectorServer::Reply CollectorServer::Handle(const std::string& body) {
    std::lock_guard lock(m_mutex);
    ++m_stats.requests;
    if (!m_out.is_open()) return Error(500, "storage_failed");
    // Every request counts towards N, including ones refused later. The failure comes before
    // parsing, so nothing is stored or remembered and the same batch can be sent again.
    if (m_options.failEvery > 0 && m_stats.requests % m_options.failEvery == 0) {
        ++m_stats.failedOnPurpose;
        return Error(m_options.failCode,
                     m_options.failCode == 413 ? "payload_too_large" : "injected_failure");
    }

    Json request = Json::parse(body, nullptr, false);
    if (request.is_discarded() || !request.is_object()) return Error(400, "invalid_json");
    auto key = request.find("api_key");
    // The order matters: get_ref throws on a value that is not a string, so the type test must
    // come first.
    bool keyOk = key != request.end() && key->is_string() && !key->get_ref<const std::string&>().empty() &&
                 (m_options.apiKey.empty() || key->get_ref<const std::string&>() == m_options.apiKey);
    if (!keyOk) {
        ++m_stats.keyRefusals;
        engine::Log::Warning("collector: refused a batch with a missing or wrong API key");
        return Error(401, "invalid_api_key");
    }
    auto events = request.find("events");
    if (events == request.end() || !events->is_array() || events->empty())
        return Error(400, "missing_events");

    Json rejectedIds = Json::array();
    Json rejectedIndexes = Json::array();
    Json reasons = Json::array();
    // Goes through the whole batch instead of stopping at the first bad event, so the sender
    // learns of all of them in one answer.
    for (std::size_t i = 0; i < events->size(); ++i) {
        const Json& event = (*events)[i];
        if (const char* problem = Problem(event)) {
            rejectedIndexes.push_back(i);
            reasons.push_back({{"index", i}, {"reason", problem}});
            if (event.is_object())
                if (auto id = event.find("insert_id"); id != event.end() && id->is_string())
                    rejectedIds.push_back(*id);
        }
    }
    if (!rejectedIndexes.empty()) {
        m_stats.refusedEvents += std::int64_t(rejectedIndexes.size());
        engine::Log::Info("collector: refused {} of {} events", rejectedIndexes.size(), events->size());
        return Answer(400, {{"code", 400},
                            {"error", "invalid_events"},
                            {"rejected_insert_ids", rejectedIds},
                            {"rejected_indexes", rejectedIndexes},
                            {"reasons", reasons}});
    }

    std::string lines;
    std::vector<std::string> fresh;
    std::int64_t duplicates = 0;
    std::unordered_set<std::string> inBatch;
    for (const Json& event : *events) {
        auto id = event.find("insert_id");
        if (id != event.end()) {
            const std::string& insertId = id->get_ref<const std::string&>();
            // m_seen covers earlier batches and inBatch covers repeats within this one. With "a"
            // already stored, a batch of a, b, b writes one line and counts two duplicates. Events
            // without an insert_id skip this test and are always written.
            if (m_seen.count(insertId) || !inBatch.insert(insertId).second) {
                ++duplicates;
                continue;
            }
            fresh.push_back(insertId);
        }
        // Compact output escapes line breaks inside strings, so an event always takes exactly one
        // line, as LoadSeenInsertIds expects.
        lines += event.dump(-1, ' ', false, Json::error_handler_t::replace);
        lines += '\n';
    }
    m_out << lines;
    // Flushed before answering, so a write error shows up in this request's answer and not in a
    // later one.
    m_out.flush();
    if (!m_out) {
        // Without this the stream would stay in its failed state and refuse all later batches too.
        m_out.clear();
        engine::Log::Error("collector: cannot append to {}", m_options.outPath.string());
        return Error(500, "storage_failed");
    }
    // Ids are remembered only after the write succeeded; otherwise a retry after a 500 would be
    // dropped as a repeat.
    m_seen.insert(fresh.begin(), fresh.end());
    m_stats.duplicates += duplicates;
    m_stats.eventsStored += std::int64_t(events->size()) - duplicates;
    engine::Log::Debug("collector: stored {} events ({} repeated)", events->size() - std::size_t(duplicates),
                       duplicates);
    // Reports the full batch size, repeats included, so a client that resends a batch sees the
    // same answer as the first time.
    return Answer(200, {{"code", 200}, {"events_ingested", events->size()}});
}

}  // namespace tools::collector
