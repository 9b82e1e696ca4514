#pragma once
// A scripted input device: timed events read from a plain-text script (or added by code, such as
// the autoplay bot) and fed into Input as their time comes. Main thread only.
//
// Script format, one event a line, times in unscaled seconds since start (never decreasing; an
// event takes effect on the first frame that ends at or after its time), positions in window
// pixels with y down (at most the window's own size outside it):
//   1.50 down 360 900
//   1.60 move 380 880
//   2.00 up            (or "up X Y")
//   3.00 key A         (press: down and up in one frame; also "keydown A", "keyup A")
//   30 quit
// "#" starts a comment; blank lines are skipped.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputEvent.h"

namespace engine {

class ScriptedInput {
public:
    /// Events whose time is at most this far past `now` count as due, so a recorded session
    /// replays on the frames it was recorded on.
    static constexpr double kTimeTolerance = 1e-6;
    /// The largest script file read: 64 MiB, millions of events (an hour of steering at 60 moves
    /// a second is about 5 MB).
    static constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;

    struct LoadResult {
        bool ok = true;
        std::string file;
        /// 1-based line of the problem; 0 when the file itself could not be read.
        int line = 0;
        std::string problem;

        explicit operator bool() const { return ok; }
        /// "file:line: problem" (or "file: problem"); empty when ok.
        std::string Message() const;
    };

    /// Reads a script file: a regular file of at most kMaxFileBytes (a FIFO or a device is refused,
    /// never waited on). On success its events replace the current ones; on any malformed line
    /// nothing is kept, the result names the file, the line and the problem (outside bytes
    /// escaped), and it is logged. Positions are checked against the Screen size of the moment.
    LoadResult LoadFile(const std::filesystem::path& path);
    /// The same from text; `sourceName` stands for the file name in messages.
    LoadResult LoadText(std::string_view text, const std::string& sourceName = "<script>");

    /// Parses one line. Returns false with `problem` set when malformed; true otherwise, with
    /// `hasEvent` false for a blank or comment line.
    static bool ParseLine(std::string_view line, InputEvent& event, bool& hasEvent, std::string& problem);

    /// Adds an event after every event of the same or an earlier time; one earlier than what
    /// was already fed goes out on the next Feed. Non-finite times or positions and key events
    /// without a key are refused with a log line.
    void Add(const InputEvent& event);
    /// Queues into Input, in order, every event not yet fed whose time is at most `unscaledNow`.
    void Feed(double unscaledNow);

    /// All events, fed or not, in feeding order.
    const std::vector<InputEvent>& Events() const { return m_events; }
    /// How many events have been fed.
    std::size_t FedCount() const { return m_next; }
    /// True when every event has been fed.
    bool Finished() const { return m_next >= m_events.size(); }
    /// Drops every event.
    void Clear();

private:
    std::vector<InputEvent> m_events;
    std::size_t m_next = 0;
};

}  // namespace engine
