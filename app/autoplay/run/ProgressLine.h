#pragma once
// One line on a terminal that says how far a long validation is: runs done of all, how many were
// cleared, and about how long is left. It is drawn over itself with a carriage return, taken away
// before each result line, and never written to a pipe or a file.

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>

namespace app::autoplay {

class ProgressLine {
public:
    /// Shown on `terminal` only when it is a terminal (isatty); otherwise every call does nothing.
    ProgressLine(std::FILE* terminal, std::size_t total);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    bool Shown() const { return m_terminal != nullptr; }
    /// Draws the line for `done` runs, `cleared` of them cleared.
    void Show(std::size_t done, std::size_t cleared);
    /// Takes the line away (before a result line is printed, and at the end).
    void Clear();

    /// The line's text: "validate: 12 of 400 runs, 11 cleared, about 2 min 5 s left".
    static std::string Text(std::size_t done, std::size_t total, std::size_t cleared, double elapsedSeconds);

private:
    std::FILE* m_terminal = nullptr;
    std::size_t m_total = 0;
    std::chrono::steady_clock::time_point m_start;
    bool m_drawn = false;
};

}  // namespace app::autoplay
