#include "app/autoplay/run/ProgressLine.h"

#include <unistd.h>

#include <cmath>

namespace app::autoplay {

namespace {

std::string Duration(double seconds) {
    const long long s = static_cast<long long>(std::llround(seconds));
    if (s < 60) return std::to_string(s) + " s";
    if (s < 3600) return std::to_string(s / 60) + " min " + std::to_string(s % 60) + " s";
    return std::to_string(s / 3600) + " h " + std::to_string(s / 60 % 60) + " min";
}

}  // namespace

ProgressLine::ProgressLine(std::FILE* terminal, std::size_t total)
    : m_total(total), m_start(std::chrono::steady_clock::now()) {
    if (terminal && ::isatty(::fileno(terminal))) m_terminal = terminal;
}

ProgressLine::~ProgressLine() {
    Clear();
}

std::string ProgressLine::Text(std::size_t done, std::size_t total, std::size_t cleared,
                               double elapsedSeconds) {
    std::string text = "validate: " + std::to_string(done) + " of " + std::to_string(total) + " runs, " +
                       std::to_string(cleared) + " cleared";
    // The runs so far set the pace; before the first there is none to go by.
    if (done > 0 && done < total && elapsedSeconds > 0) {
        const double left = elapsedSeconds / double(done) * double(total - done);
        text += left < 0.5 ? std::string(", under 1 s left") : ", about " + Duration(left) + " left";
    }
    return text;
}

void ProgressLine::Show(std::size_t done, std::size_t cleared) {
    if (!m_terminal) return;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    // \r back to the start of the line, ESC [K clears what the last one left beyond it.
    std::fprintf(m_terminal, "\r%s\x1b[K", Text(done, m_total, cleared, elapsed).c_str());
    std::fflush(m_terminal);
    m_drawn = true;
}

void ProgressLine::Clear() {
    if (!m_terminal || !m_drawn) return;
    std::fputs("\r\x1b[K", m_terminal);
    std::fflush(m_terminal);
    m_drawn = false;
}

}  // namespace app::autoplay
