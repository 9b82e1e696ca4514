#pragma once
// Writes live input as an input script (see ScriptedInput), so a played session replays. Each
// event is stamped with the clock when queued and flushed at once, so a crash keeps the record.
// Main thread only.

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/input/InputEvent.h"

namespace engine {

class InputRecorder {
public:
    using Clock = std::function<double()>;

    /// `clock` gives the time stamped on each event; unscaled engine time by default.
    explicit InputRecorder(Clock clock = {});
    /// Closes the file and detaches from Input when it is the current recorder.
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    /// Creates (truncates) the file and writes its header comment. Returns false and logs when
    /// it cannot be written.
    bool Open(const std::filesystem::path& path);
    void Close();
    bool IsOpen() const { return m_out.is_open(); }

    /// Writes one line for `event`, stamped with the clock (its own time is ignored). Called by
    /// Input for every queued event once this recorder is set with Input::SetRecorder.
    void Record(const InputEvent& event);

private:
    Clock m_clock;
    std::ofstream m_out;
    std::filesystem::path m_path;
    bool m_failed = false;
};

}  // namespace engine
