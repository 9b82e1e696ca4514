#pragma once
// The run trace: JSON lines, one object per line with at least "t" (unscaled seconds), "frame"
// and "type". Anything in the engine, services or game may emit; tests can listen in memory.

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

class Trace {
public:
    using Listener = std::function<void(const nlohmann::ordered_json&)>;

    /// Starts writing to `path` (truncated). Returns false and logs when it cannot be opened.
    static bool Open(const std::string& path);
    static void Close();
    /// True when a file or a listener would receive lines; callers may skip building them.
    static bool Enabled();
    /// Emits one line of `type` with the given fields; "t", "frame" and "type" come first.
    /// Safe from any thread.
    static void Emit(const std::string& type,
                     const nlohmann::ordered_json& fields = nlohmann::ordered_json::object());
    /// A log line (type "log"); called by the log itself.
    static void LogLine(const char* level, const std::string& text);
    /// Registers an in-memory listener; returns an id for RemoveListener.
    static int AddListener(Listener listener);
    static void RemoveListener(int id);
};

}  // namespace engine
