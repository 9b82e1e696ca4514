#include "engine/core/Trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/PrintableText.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

// The trace file, written a whole line at a time: a line that cannot be written whole is taken
// back (the file cut to the lines before it), the file closed and one line logged, and the run
// goes on without it.
class TraceFile {
public:
    bool IsOpen() const { return m_fd >= 0; }
    bool Open(const std::string& path) {
        Close();
        m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        m_path = path;
        m_written = 0;
        return m_fd >= 0;
    }
    void Close() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }
    /// Writes `line` whole; on failure the reason, with the file closed and whole lines kept.
    std::optional<std::string> Write(const std::string& line) {
        std::size_t done = 0;
        while (done < line.size()) {
            const ssize_t n = ::write(m_fd, line.data() + done, line.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                std::string why = n < 0 ? std::strerror(errno) : "nothing was written";
                // Take back the part of this line that did reach the file (a disk that filled up
                // mid-line); a device such as /dev/full holds nothing anyway.
                if (done > 0 && ::ftruncate(m_fd, static_cast<off_t>(m_written)) != 0)
                    why += "; the cut line could not be taken back";
                Close();
                return why;
            }
            done += static_cast<std::size_t>(n);
        }
        m_written += done;
        return std::nullopt;
    }
    const std::string& Path() const { return m_path; }

private:
    int m_fd = -1;
    std::string m_path;
    std::uintmax_t m_written = 0;
};

struct TraceState {
    std::mutex mutex;
    TraceFile file;
    std::map<int, Trace::Listener> listeners;
    int nextId = 1;
    std::atomic<bool> enabled{false};
    bool inEmit = false;  // a listener that logs must not recurse into the trace
    // A failed write is said once, through the log; a line that failed while the log itself was
    // writing (its sink is locked then) is said at the next chance outside it.
    std::string failure;
    std::atomic<bool> failurePending{false};
};

// Inside a log sink's call of the trace: the log cannot be written from here.
thread_local int t_inLogLine = 0;

TraceState& State() {
    static TraceState s;
    return s;
}

void Refresh(TraceState& s) {
    s.enabled = s.file.IsOpen() || !s.listeners.empty();
}

void ReportFailure(TraceState& s) {
    if (t_inLogLine > 0 || !s.failurePending.load()) return;
    std::string text;
    {
        std::lock_guard lock(s.mutex);
        if (!s.failurePending.exchange(false)) return;
        text.swap(s.failure);
    }
    Log::Error("{}", text);
}

}  // namespace

bool Trace::Open(const std::string& path) {
    TraceState& s = State();
    {
        std::lock_guard lock(s.mutex);
        s.file.Open(path);
        Refresh(s);
        if (s.file.IsOpen()) return true;
    }
    // Logged outside the lock: the log feeds the trace.
    Log::Error("trace: cannot open '{}' for writing; no trace is written", PrintableText(path));
    return false;
}

void Trace::Close() {
    TraceState& s = State();
    {
        std::lock_guard lock(s.mutex);
        s.file.Close();
        Refresh(s);
    }
    ReportFailure(s);
}

bool Trace::Enabled() {
    return State().enabled.load(std::memory_order_relaxed);
}

void Trace::Emit(const std::string& type, const nlohmann::ordered_json& fields) {
    TraceState& s = State();
    ReportFailure(s);
    if (!Enabled()) return;
    nlohmann::ordered_json line;
    line["t"] = Time::UnscaledNow();
    line["frame"] = Time::FrameCount();
    line["type"] = type;
    if (fields.is_object()) {
        for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
    }
    {
        std::lock_guard lock(s.mutex);
        if (s.inEmit) return;
        s.inEmit = true;
        if (s.file.IsOpen()) {
            const std::optional<std::string> failed = s.file.Write(
                line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + '\n');
            if (failed) {
                s.failure = "trace: writing '" + PrintableText(s.file.Path()) + "' failed (" + *failed +
                            "); the trace ends at its last whole line and the run goes on";
                s.failurePending = true;
                Refresh(s);
            }
        }
        for (auto& [id, listener] : s.listeners) listener(line);
        s.inEmit = false;
    }
    // Logged outside the lock (the log feeds the trace), once: the file is closed by now.
    ReportFailure(s);
}

void Trace::LogLine(const char* level, const std::string& text) {
    if (!Enabled()) return;
    ++t_inLogLine;
    Emit("log", {{"level", level}, {"text", text}});
    --t_inLogLine;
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
