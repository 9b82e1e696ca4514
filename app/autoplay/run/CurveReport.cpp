/*
 * Draws validation results as one SVG text with two stacked panels, difficulty above and game
 * seconds below, over a shared level axis. CurveSvg first scans the reports for the ranges. For
 * each panel it then has Gather reduce the reports to one spread per level, separately for
 * hand-made and generated levels, and Series draws them. All of this appends to a single string,
 * so the order of calls is the order of painting, with later shapes on top. WriteCurveSvg puts the
 * result on disk.
 */
#include "app/autoplay/run/CurveReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>

#include "engine/core/Log.h"

namespace app::autoplay {

namespace {

constexpr double kWidth = 960.0;
constexpr double kPanelHeight = 260.0;
constexpr double kLeft = 64.0, kRight = 24.0, kTop = 48.0, kGap = 56.0, kBottom = 44.0;
constexpr const char* kHandMade = "#2b6cb0";
constexpr const char* kGenerated = "#dd6b20";
constexpr const char* kFailed = "#c53030";

// One decimal keeps the file small and is a tenth of a pixel in coordinates; axis labels are
// rounded the same way.
std::string Num(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", v);
    return buffer;
}

// One level's values over its runs; `failed` is set if at least one run did not clear it.
struct Spread {
    double least = 0.0, most = 0.0, mean = 0.0;
    bool failed = false;
};

// A round step for about `ticks` grid lines over [0, top].
double NiceStep(double top, int ticks) {
    // For top 37 and 5 ticks, raw is 7.4 and power 1, so 1, 2 and 5 are too small and the step is
    // 10. The lower bound on top keeps log10 away from zero.
    const double raw = std::max(top, 1e-9) / ticks;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m * power >= raw) return m * power;
    }
    return 10.0 * power;
}

// One chart with its own scales. The constructor paints title, grid and frame at once, so a series
// added later lies over them. It holds a reference to the SVG string, which must outlive it.
class Panel {
public:
    // The last level is pushed to at least first + 1, since X divides by the span and a single
    // level would make it zero. The title goes in as markup, unescaped.
    Panel(std::string& svg, double top, int first, int last, double most, const std::string& title)
        : m_svg(svg), m_top(top), m_first(first), m_last(std::max(last, first + 1)) {
        m_step = NiceStep(most, 5);
        // Rounds the top up to a whole number of steps, so that the highest grid line meets the
        // frame: 37 with step 10 gives 40.
        m_most = std::max(m_step, std::ceil(most / m_step) * m_step);
        const double bottom = top + kPanelHeight;
        m_svg +=
            "<text x='" + Num(kLeft) + "' y='" + Num(top - 10) + "' class='title'>" + title + "</text>\n";
        // The small tolerance keeps the top line when repeated adding of v overshoots slightly.
        for (double v = 0.0; v <= m_most + 1e-9; v += m_step) {
            const double y = Y(v);
            m_svg += "<line x1='" + Num(kLeft) + "' y1='" + Num(y) + "' x2='" + Num(kWidth - kRight) +
                     "' y2='" + Num(y) + "' class='grid'/>\n";
            m_svg += "<text x='" + Num(kLeft - 6) + "' y='" + Num(y + 4) +
                     "' class='tick' text-anchor='end'>" + Num(v) + "</text>\n";
        }
        const int levelStep = std::max(1, int(NiceStep(double(m_last - m_first), 10)));
        // Labels sit on multiples of the step. Levels 3 to 47 give a step of 5, so the loop starts
        // at 0, skips it as below the range, and labels 5 to 45.
        for (int level = (m_first / levelStep) * levelStep; level <= m_last; level += levelStep) {
            if (level < m_first) continue;
            m_svg += "<text x='" + Num(X(level)) + "' y='" + Num(bottom + 16) +
                     "' class='tick' text-anchor='middle'>" + std::to_string(level) + "</text>\n";
        }
        m_svg += "<rect x='" + Num(kLeft) + "' y='" + Num(top) + "' width='" + Num(kWidth - kLeft - kRight) +
                 "' height='" + Num(kPanelHeight) + "' class='frame'/>\n";
    }

    double X(double level) const {
        return kLeft + (level - m_first) / double(m_last - m_first) * (kWidth - kLeft - kRight);
    }
    // SVG y grows downward, so the value is taken off the panel's bottom edge: 0 lies on the
    // bottom and m_most on the top.
    double Y(double v) const { return m_top + kPanelHeight - v / m_most * kPanelHeight; }

    void Series(const std::map<int, Spread>& levels, const char* colour) {
        if (levels.empty()) return;
        std::string line;
        for (const auto& [level, s] : levels) {
            const double x = X(level);
            // A level with one run, or with equal values, has no spread and gets no bar.
            if (s.most > s.least)
                m_svg += "<line x1='" + Num(x) + "' y1='" + Num(Y(s.least)) + "' x2='" + Num(x) + "' y2='" +
                         Num(Y(s.most)) + "' stroke='" + colour + "' class='spread'/>\n";
            line += (line.empty() ? "" : " ") + Num(x) + "," + Num(Y(s.mean));
        }
        // The map is ordered by level, so the line runs left to right whatever order the reports
        // came in. Levels without a report are bridged by a straight segment.
        m_svg += "<polyline points='" + line + "' stroke='" + colour + "' class='mean'/>\n";
        // Beyond 250 levels the dots would crowd together, so the line stands alone.
        if (levels.size() <= 250) {
            for (const auto& [level, s] : levels)
                m_svg += "<circle cx='" + Num(X(level)) + "' cy='" + Num(Y(s.mean)) + "' r='2' fill='" +
                         colour + "'/>\n";
        }
        // A pass of its own, after the line and dots, keeps the crosses on top.
        for (const auto& [level, s] : levels) {
            if (!s.failed) continue;
            const double x = X(level), y = Y(s.mean);
            m_svg += "<path d='M" + Num(x - 4) + "," + Num(y - 4) + " L" + Num(x + 4) + "," + Num(y + 4) +
                     " M" + Num(x - 4) + "," + Num(y + 4) + " L" + Num(x + 4) + "," + Num(y - 4) +
                     "' stroke='" + kFailed + "' stroke-width='2'/>\n";
        }
    }

private:
    std::string& m_svg;
    double m_top;
    int m_first, m_last;
    double m_step = 1.0, m_most = 1.0;
};

// Keeps the reports on one side of `handMadeLast` and folds them by level. `mean` holds a running
// sum until the last loop divides it: values 2 and 6 for a level end as least 2, most 6, mean 4.
std::map<int, Spread> Gather(const std::vector<LevelReport>& reports, bool handMade, int handMadeLast,
                             const std::function<double(const LevelReport&)>& value) {
    std::map<int, Spread> out;
    std::map<int, int> counts;
    for (const LevelReport& r : reports) {
        if ((r.level <= handMadeLast) != handMade) continue;
        const double v = value(r);
        // The first value sets both least and most, but the mean starts at 0 because the shared
        // line below adds that value too.
        auto [it, fresh] = out.try_emplace(r.level, Spread{v, v, 0.0, false});
        Spread& s = it->second;
        if (!fresh) {
            s.least = std::min(s.least, v);
            s.most = std::max(s.most, v);
        }
        s.mean += v;
        s.failed = s.failed || !r.cleared;
        ++counts[r.level];
    }
    for (auto& [level, s] : out) s.mean /= counts[level];
    return out;
}

}  // namespace

std::string CurveSvg(const std::vector<LevelReport>& reports, int handMadeLast) {
    int first = 1, last = 1, seeds = 0;
    // Starting at 1 keeps both scales above zero, even with no reports or only zero values.
    double mostDifficulty = 1.0, mostSeconds = 1.0;
    if (!reports.empty()) {
        // Starting from a real level keeps level 1 off the axis when the range begins later.
        first = last = reports.front().level;
    }
    std::map<int, int> perLevel;
    for (const LevelReport& r : reports) {
        first = std::min(first, r.level);
        last = std::max(last, r.level);
        mostDifficulty = std::max(mostDifficulty, r.Difficulty());
        mostSeconds = std::max(mostSeconds, r.gameSeconds);
        // The seed count in the title is the largest number of reports found for one level, so a
        // level with fewer runs does not lower it.
        seeds = std::max(seeds, ++perLevel[r.level]);
    }
    const double height = kTop + 2 * kPanelHeight + kGap + kBottom + 20;
    std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='" + Num(kWidth) + "' height='" +
                      Num(height) + "' viewBox='0 0 " + Num(kWidth) + " " + Num(height) +
                      "' font-family='sans-serif'>\n";
    svg +=
        "<style>.title{font-size:15px;font-weight:bold}.tick{font-size:11px;fill:#444}"
        ".grid{stroke:#e2e2e2}.frame{fill:none;stroke:#888}.mean{fill:none;stroke-width:1.5}"
        ".spread{stroke-width:3;stroke-opacity:0.35}</style>\n";
    svg += "<rect width='100%' height='100%' fill='white'/>\n";
    const std::string range = "levels " + std::to_string(first) + "-" + std::to_string(last) + ", " +
                              std::to_string(seeds) + (seeds == 1 ? " seed" : " seeds") + " a level";
    auto difficulty = [](const LevelReport& r) { return r.Difficulty(); };
    auto seconds = [](const LevelReport& r) { return r.gameSeconds; };
    {
        // Both series go into one panel, so hand-made and generated levels share its scales and
        // can be compared directly.
        Panel p(svg, kTop, first, last, mostDifficulty, "Difficulty the bot measured (" + range + ")");
        p.Series(Gather(reports, true, handMadeLast, difficulty), kHandMade);
        p.Series(Gather(reports, false, handMadeLast, difficulty), kGenerated);
    }
    {
        Panel p(svg, kTop + kPanelHeight + kGap, first, last, mostSeconds, "Game seconds to clear the level");
        p.Series(Gather(reports, true, handMadeLast, seconds), kHandMade);
        p.Series(Gather(reports, false, handMadeLast, seconds), kGenerated);
    }
    // Counted up from the bottom edge: the height is 688, so the legend sits at 674, below the
    // axis name at 660.
    const double legendY = height - 14;
    svg +=
        "<circle cx='" + Num(kLeft + 6) + "' cy='" + Num(legendY - 4) + "' r='4' fill='" + kHandMade + "'/>";
    svg += "<text x='" + Num(kLeft + 16) + "' y='" + Num(legendY) + "' class='tick'>hand-made</text>\n";
    svg += "<circle cx='" + Num(kLeft + 106) + "' cy='" + Num(legendY - 4) + "' r='4' fill='" + kGenerated +
           "'/>";
    svg += "<text x='" + Num(kLeft + 116) + "' y='" + Num(legendY) + "' class='tick'>generated</text>\n";
    svg += "<text x='" + Num(kLeft + 206) + "' y='" + Num(legendY) +
           "' class='tick'>dot and line: mean over the seeds; bar: least to most; red cross: a run not "
           "cleared</text>\n";
    svg += "<text x='" + Num(kWidth / 2) + "' y='" + Num(kTop + 2 * kPanelHeight + kGap + 36) +
           "' class='tick' text-anchor='middle'>level</text>\n";
    svg += "</svg>\n";
    return svg;
}

bool WriteCurveSvg(const std::string& path, const std::vector<LevelReport>& reports, int handMadeLast) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out << CurveSvg(reports, handMadeLast);
    // Closing flushes what is still buffered, so a write that fails late shows in the test below.
    // A file that never opened fails the same test.
    out.close();
    if (!out) {
        engine::Log::Error("validate: cannot write the curve to '{}'", path);
        return false;
    }
    return true;
}

}  // namespace app::autoplay
