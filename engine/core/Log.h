#pragma once
// The engine's debug log, through spdlog. Everything the game and the engine say goes here, so a
// test can capture it and the trace can carry it.

#include <mutex>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

namespace engine {

class Log {
public:
    enum class Level { Debug, Info, Warning, Error };

    /// The process-wide logger; safe from any thread.
    static spdlog::logger& Logger();

    template <typename... Args>
    static void Debug(spdlog::format_string_t<Args...> fmt, Args&&... args) {
        Logger().debug(fmt, std::forward<Args>(args)...);
    }
    template <typename... Args>
    static void Info(spdlog::format_string_t<Args...> fmt, Args&&... args) {
        Logger().info(fmt, std::forward<Args>(args)...);
    }
    template <typename... Args>
    static void Warning(spdlog::format_string_t<Args...> fmt, Args&&... args) {
        Logger().warn(fmt, std::forward<Args>(args)...);
    }
    template <typename... Args>
    static void Error(spdlog::format_string_t<Args...> fmt, Args&&... args) {
        Logger().error(fmt, std::forward<Args>(args)...);
    }

    /// Lowest level written to the console (the capture and the trace see everything).
    static void SetConsoleLevel(Level level);
    static const char* LevelName(Level level);
};

/// Collects every log line written while it lives. Tests create one on the stack.
class LogCapture {
public:
    struct Line {
        Log::Level level;
        std::string text;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> Lines() const;
    /// True when some line contains `needle`.
    bool Contains(const std::string& needle) const;
    /// Number of lines containing `needle`.
    int Count(const std::string& needle) const;
    /// Every line joined with newlines, for assertion messages.
    std::string Text() const;
    void Clear();

private:
    friend class CaptureSinkAccess;
    mutable std::mutex m_mutex;
    std::vector<Line> m_lines;
    void Add(Log::Level level, std::string text);
};

}  // namespace engine
