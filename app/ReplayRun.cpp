#include "app/ReplayRun.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <vector>

#include "app/LevelReplayLink.h"
#include "engine/core/BoundedFile.h"
#include "engine/core/Engine.h"
#include "engine/core/PrintableText.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefsStore.h"
#include "game/Managers/ApplovinManager.h"

namespace app {

namespace fs = std::filesystem;

std::optional<ReplayPlan> PrepareReplay(const std::string& file, const std::string& contentHash,
                                        std::string& message) {
    const std::string shown = "slowshot: the replay '" + engine::PrintableText(file, 200) + "' ";
    engine::BoundedFileRead read = engine::ReadBoundedFile(file, LevelReplay::kMaxFileBytes);
    if (!read.text) {
        message = shown + read.problem;
        return std::nullopt;
    }
    std::string problem;
    // A shared link's compact form (the page writes it to a file) or the JSON file.
    std::optional<LevelReplay> level = LevelReplayLink::LooksLikeLink(*read.text)
                                           ? LevelReplayLink::FromBytes(*read.text, problem)
                                           : LevelReplay::FromText(*read.text, problem);
    if (!level) {
        // A field's problem starts with its name: "the replay 'f': 'frames' must ...".
        message = (problem.starts_with('\'') ? shown.substr(0, shown.size() - 1) + ": " : shown) + problem;
        return std::nullopt;
    }
    // Another build or level file plays other frames from the same input: refused, not guessed.
    if (level->build != BuildVersion()) {
        message = shown + "was played by build " + engine::PrintableText(level->build, 64) +
                  "; this is build " + BuildVersion();
        return std::nullopt;
    }
    if (level->contentHash != contentHash) {
        message = shown + "was played with another level file (" +
                  engine::PrintableText(level->contentHash, 64) + "; this one is " + contentHash + ")";
        return std::nullopt;
    }
    // The draws, their state and the ads' clock are read alike everywhere, and the page's levels
    // replayed exactly on the desktop when measured; another libm may still round a function
    // differently somewhere, so a replay from elsewhere is played all the same, and said so.
    if (level->platform != ReplayPlatform())
        engine::Log::Warning("replay: '{}' was played on {}; on {} it may play differently",
                             engine::PrintableText(file, 200), engine::PrintableText(level->platform, 64),
                             ReplayPlatform());
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "slowshot-replay-XXXXXX").string();
    if (ec || ::mkdtemp(pattern.data()) == nullptr) {
        message = "slowshot: no temporary directory can be made for the replay's store";
        return std::nullopt;
    }
    ReplayPlan plan{std::move(*level), pattern};
    engine::PrefsStore store;
    bool seeded = store.Open(plan.dataDir);
    store.BeginBatch();
    for (const auto& [key, value] : plan.level.keys) {
        if (const auto* i = std::get_if<std::int32_t>(&value)) store.SetInt(key, *i);
        if (const auto* f = std::get_if<float>(&value)) store.SetFloat(key, *f);
        if (const auto* s = std::get_if<std::string>(&value)) store.SetString(key, *s);
    }
    seeded = store.EndBatch() && seeded;
    store.Close();
    if (!seeded) {
        RemoveReplayDataDir(plan);
        message = "slowshot: the replay's temporary store cannot be written (see the log above)";
        return std::nullopt;
    }
    return plan;
}

void RemoveReplayDataDir(const ReplayPlan& plan) {
    std::error_code ec;
    fs::remove_all(plan.dataDir, ec);
}

void ApplyReplayStart(const LevelReplay& level) {
    engine::Time::Restore(level.clocks);
    engine::Engine::Current().SetFixedStepBacklog(level.clocks.fixedStepBacklog);
    if (level.randomOrigin) {
        engine::Random::Restore(*level.randomOrigin);
    } else {
        std::istringstream state(level.randomState);
        state >> engine::Random::Generator();  // checked when the file was read
    }
    engine::Trace::Emit("replay", {{"event", "level_start"}});
}

void ResumeReplayPacing(const LevelReplay& level) {
    using Managers::ApplovinManager;
    using Clock = ApplovinManager::Clock;
    ApplovinManager* ads = ApplovinManager::Instance.Get();
    if (!ads) return;
    const Clock::time_point start = Clock::now();
    auto at = [start](double seconds) {
        return start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    };
    if (level.secondsSinceInterstitial) ads->SetLastInterstitial(at(-*level.secondsSinceInterstitial));
    // The level's readings of the wall clock, in order; past the last (a level from a build that
    // kept none) the clock runs on from there, never back.
    struct Readings {
        std::vector<double> seconds;
        std::size_t next = 0;
        Clock::time_point last;
    };
    auto readings = std::make_shared<Readings>(Readings{level.wallClockReadings, 0, start});
    ads->SetNowSource([readings, at] {
        Readings& r = *readings;
        r.last = r.next < r.seconds.size() ? at(r.seconds[r.next++]) : std::max(r.last, Clock::now());
        return r.last;
    });
}

ReplayClockBackend::ReplayClockBackend(std::unique_ptr<engine::PlatformBackend> inner,
                                       const LevelReplay& level)
    : m_inner(std::move(inner)), m_level(level) {}

double ReplayClockBackend::BeginFrame() {
    m_inner->BeginFrame();
    const auto& events = m_level.events;
    while (m_event < events.size() && events[m_event].first == m_frame)
        engine::Input::Queue(events[m_event++].second);
    ++m_frame;
    const auto& runs = m_level.frameRuns;
    if (m_run >= runs.size()) return runs.empty() ? 0.0 : runs.back().second;
    const double seconds = runs[m_run].second;
    if (++m_inRun >= static_cast<std::size_t>(runs[m_run].first)) {
        ++m_run;
        m_inRun = 0;
    }
    return seconds;
}

bool ReplayClockBackend::QuitRequested() const {
    return m_inner->QuitRequested() || m_frame >= m_level.FrameCount();
}

}  // namespace app
