/*
 * Appends each event to a text file as a script line stamped with its frame's time.
 */
#include "engine/input/InputRecorder.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"

namespace engine {

InputRecorder::~InputRecorder() {
    // Detaches only if Input still points here: another recorder may have replaced this one, and a
    // pointer left behind would dangle at the next BeginFrame.
    if (Input::Recorder() == this) Input::SetRecorder(nullptr);
    Close();
}

bool InputRecorder::Open(const std::filesystem::path& path, const std::string& note) {
    Close();
    m_out.open(path, std::ios::out | std::ios::trunc);
    m_path = path;
    // Lets a reopened recorder log a write failure again.
    m_failed = false;
    if (!m_out) {
        m_out.close();
        Log::Error("input recorder: cannot write '{}'; input is not recorded", path.string());
        return false;
    }
    m_out << "# Slowshot input recording: <seconds> <event> [arguments], window pixels, y down\n";
    if (!note.empty()) m_out << "# " << note << '\n';
    m_out.flush();
    return true;
}

void InputRecorder::Close() {
    if (m_out.is_open()) m_out.close();
}

void InputRecorder::Record(const InputEvent& event, double frameTime) {
    if (!m_out.is_open()) return;
    // Stamps a copy, because the caller's event is const and its own time doesn't count.
    InputEvent stamped = event;
    stamped.time = frameTime;
    m_out << stamped.ToScriptLine() << '\n';
    m_out.flush();
    if (!m_out && !m_failed) {
        m_failed = true;  // one line, not one per event
        Log::Error("input recorder: writing '{}' failed; the recording is incomplete", m_path.string());
    }
}

}  // namespace engine
