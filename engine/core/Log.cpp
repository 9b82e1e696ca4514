/*
 * Routes each log line through one spdlog logger to two sinks: the stderr console and a fan-out
 * sink that copies it into the registered captures and then into the trace. The logger and its
 * sinks live in one function-local static, built on first use. A capture registers itself in its
 * constructor and unregisters in its destructor, so its address stays in the sink's list only
 * while it lives.
 */
#include "engine/core/Log.h"

#include <algorithm>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include "engine/core/Trace.h"

namespace engine {

// LogCapture befriends this named class because the sink sits in an unnamed namespace, which the
// header cannot name.
class CaptureSinkAccess {
public:
    static void Add(LogCapture& c, Log::Level level, std::string text) { c.Add(level, std::move(text)); }
};

namespace {

Log::Level FromSpd(spdlog::level::level_enum l) {
    switch (l) {
        case spdlog::level::trace:
        case spdlog::level::debug:
            return Log::Level::Debug;
        case spdlog::level::info:
            return Log::Level::Info;
        case spdlog::level::warn:
            return Log::Level::Warning;
        // Takes err and also critical, which has no level of its own in Log.
        default:
            return Log::Level::Error;
    }
}

// Forwards log lines to the live captures and to the trace.
class FanOutSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    void AddCapture(LogCapture* c) {
        std::lock_guard lock(m_captureMutex);
        m_captures.push_back(c);
    }
    void RemoveCapture(LogCapture* c) {
        std::lock_guard lock(m_captureMutex);
        m_captures.erase(std::remove(m_captures.begin(), m_captures.end(), c), m_captures.end());
    }

protected:
    // spdlog calls this with the sink's own mutex held, so nothing called from here may log
    // through the same logger.
    void sink_it_(const spdlog::details::log_msg& msg) override {
        std::string text(msg.payload.data(), msg.payload.size());
        Log::Level level = FromSpd(msg.level);
        {
            // AddCapture and RemoveCapture do not take the base sink's mutex, so the list has its
            // own. Holding it through the loop makes a capture's destructor wait until delivery is
            // done.
            std::lock_guard lock(m_captureMutex);
            for (LogCapture* c : m_captures) CaptureSinkAccess::Add(*c, level, text);
        }
        Trace::LogLine(Log::LevelName(level), text);
    }
    void flush_() override {}

private:
    std::mutex m_captureMutex;
    std::vector<LogCapture*> m_captures;
};

struct LoggerState {
    std::shared_ptr<FanOutSink> fanOut = std::make_shared<FanOutSink>();
    std::shared_ptr<spdlog::sinks::stderr_color_sink_mt> console =
        std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    std::shared_ptr<spdlog::logger> logger;

    LoggerState() {
        console->set_level(spdlog::level::info);
        fanOut->set_level(spdlog::level::debug);
        logger = std::make_shared<spdlog::logger>("slowshot", spdlog::sinks_init_list{console, fanOut});
        // Drops trace-level messages before either sink sees them; debug passes, and the console
        // sink then filters by its own level.
        logger->set_level(spdlog::level::debug);
        logger->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
    }
};

LoggerState& State() {
    static LoggerState state;
    return state;
}

}  // namespace

spdlog::logger& Log::Logger() {
    return *State().logger;
}

void Log::SetConsoleLevel(Level level) {
    // Indexed by the enum's value, so the order must match Log::Level: Warning is 2 and picks
    // warn.
    static constexpr spdlog::level::level_enum kMap[] = {spdlog::level::debug, spdlog::level::info,
                                                         spdlog::level::warn, spdlog::level::err};
    State().console->set_level(kMap[static_cast<int>(level)]);
}

const char* Log::LevelName(Level level) {
    switch (level) {
        case Level::Debug:
            return "debug";
        case Level::Info:
            return "info";
        case Level::Warning:
            return "warning";
        case Level::Error:
            return "error";
    }
    return "error";
}

LogCapture::LogCapture() {
    State().fanOut->AddCapture(this);
}
LogCapture::~LogCapture() {
    State().fanOut->RemoveCapture(this);
}

void LogCapture::Add(Log::Level level, std::string text) {
    std::lock_guard lock(m_mutex);
    m_lines.push_back({level, std::move(text)});
}

// Returns a copy, since other threads may append as soon as the lock is released.
std::vector<LogCapture::Line> LogCapture::Lines() const {
    std::lock_guard lock(m_mutex);
    return m_lines;
}

bool LogCapture::Contains(const std::string& needle) const {
    return Count(needle) > 0;
}

// A line holding the needle twice counts once, and an empty needle matches every line.
int LogCapture::Count(const std::string& needle) const {
    std::lock_guard lock(m_mutex);
    return int(std::count_if(m_lines.begin(), m_lines.end(),
                             [&](const Line& l) { return l.text.find(needle) != std::string::npos; }));
}

std::string LogCapture::Text() const {
    std::lock_guard lock(m_mutex);
    std::string all;
    for (const Line& l : m_lines) all += l.text + "\n";
    return all;
}

void LogCapture::Clear() {
    std::lock_guard lock(m_mutex);
    m_lines.clear();
}

}  // namespace engine
