/*
 * Builds JSON lines and hands each one to the trace file, if open, and to the registered
 * listeners. The file, the listener table and the id counter share one mutex, while an atomic flag
 * lets callers skip the work without locking. Opening, closing, adding and removing all refresh
 * that flag.
 */
#include "engine/core/Trace.h"

#include <atomic>
#include <fstream>
#include <map>
#include <mutex>

#include <spdlog/spdlog.h>

#include "engine/core/Time.h"

namespace engine {
namespace {

struct TraceState {
    std::mutex mutex;
    std::ofstream file;
    std::map<int, Trace::Listener> listeners;
    int nextId = 1;
    std::atomic<bool> enabled{false};
    bool inEmit = false;  // a listener that logs must not recurse into the trace
};

TraceState& State() {
    static TraceState s;
    return s;
}

// Call with the mutex held, after any change to the file or the listeners.
void Refresh(TraceState& s) {
    s.enabled = s.file.is_open() || !s.listeners.empty();
}

}  // namespace

bool Trace::Open(const std::string& path) {
    TraceState& s = State();
    {
        std::lock_guard lock(s.mutex);
        // An ofstream that is already open fails to open again, so the previous trace is closed
        // first.
        s.file.close();
        s.file.open(path, std::ios::out | std::ios::trunc);
        Refresh(s);
        if (s.file.is_open()) return true;
    }
    // Logged outside the lock: the log feeds the trace.
    spdlog::error("trace: cannot open '{}' for writing; no trace is written", path);
    return false;
}

void Trace::Close() {
    TraceState& s = State();
    std::lock_guard lock(s.mutex);
    s.file.close();
    Refresh(s);
}

bool Trace::Enabled() {
    return State().enabled.load(std::memory_order_relaxed);
}

void Trace::Emit(const std::string& type, const nlohmann::ordered_json& fields) {
    TraceState& s = State();
    // A cheap early exit; the file is checked again under the lock because it may close in
    // between.
    if (!Enabled()) return;
    nlohmann::ordered_json line;
    line["t"] = Time::UnscaledNow();
    line["frame"] = Time::FrameCount();
    line["type"] = type;
    if (fields.is_object()) {
        // A field named like one of the three above replaces its value but keeps its place in the
        // line.
        for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
    }
    std::lock_guard lock(s.mutex);
    if (s.inEmit) return;
    s.inEmit = true;
    if (s.file.is_open()) {
        // Invalid UTF-8 is replaced, where the default handler would throw.
        s.file << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
        s.file.flush();
    }
    for (auto& [id, listener] : s.listeners) listener(line);
    s.inEmit = false;
}

void Trace::LogLine(const char* level, const std::string& text) {
    if (!Enabled()) return;
    Emit("log", {{"level", level}, {"text", text}});
}

int Trace::AddListener(Listener listener) {
    TraceState& s = State();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.listeners[id] = std::move(listener);
    Refresh(s);
    return id;
}

void Trace::RemoveListener(int id) {
    TraceState& s = State();
    std::lock_guard lock(s.mutex);
    s.listeners.erase(id);
    Refresh(s);
}

}  // namespace engine
