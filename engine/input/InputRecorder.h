#pragma once
// Writes live input as an input script (see ScriptedInput), so a played session replays to the
// frame. Input hands each event over when the frame that applies it begins, with that frame's
// time; each line is flushed at once, so a crash keeps the record. Main thread only.

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/input/InputEvent.h"

namespace engine {

class InputRecorder {
public:
    InputRecorder() = default;
    /// Closes the file and detaches from Input when it is the current recorder.
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    /// Creates (truncates) the file and writes its header comment, with `note` as a second
    /// comment line when it is not empty. Returns false and logs when it cannot be written.
    bool Open(const std::filesystem::path& path, const std::string& note = {});
    void Close();
    bool IsOpen() const { return m_out.is_open(); }

    /// Writes one line for `event` at `frameTime`, the unscaled time of the frame it takes
    /// effect on (its own time is ignored). Called by Input::BeginFrame for every event it
    /// applies once this recorder is set with Input::SetRecorder.
    void Record(const InputEvent& event, double frameTime);

private:
    std::ofstream m_out;
    std::filesystem::path m_path;
    bool m_failed = false;
};

}  // namespace engine
