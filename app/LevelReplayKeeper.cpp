/*
 * Records a level while it is played and writes it out as a replay file when the next scene is
 * about to be built or keeping stops. BeforeSceneBuild closes the old recording before it opens a
 * new one; in between, the input observer and the ads clock append to m_level, and Render adds the
 * frame's length and steps m_frame. WriteLevel moves the finished recording to a writer thread,
 * which shares just m_problem with the main thread, under m_problemMutex. Finish, which the
 * destructor also runs, detaches the callbacks that hold `this` before the last write.
 */
#include "app/LevelReplayKeeper.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <sstream>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/PrintableText.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/core/Trace.h"
#include "engine/input/Input.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsStore.h"
#include "game/Managers/ApplovinManager.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// Prune removes nothing whose name lacks this prefix, so other files in the folder stay.
constexpr const char* kPrefix = "replay-";
constexpr const char* kSuffix = ".json";

// The UTC moment to the millisecond, so the names sort oldest first.
std::string Stamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The remainder is the part below a second: 1234567 ms since the epoch gives 567.
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    // Zero-padded fields of fixed width, largest unit first, make text order the same as time
    // order. tm_year counts from 1900 and tm_mon from 0.
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms));
    return text;
}

// Three digits, so files of one millisecond still sort in the order they were written.
std::string Counter(int n) {
    char text[8];
    // The 1001st file of a run (n = 1000) is "000" again; the stamp in front of it still sets the
    // order.
    std::snprintf(text, sizeof text, "%03d", n % 1000);
    return text;
}

// Writes `text` to `path` whole: a temporary file beside it, flushed to the disk, then renamed
// over it. The reason when it fails, else nothing.
std::optional<std::string> WriteWhole(const fs::path& path, const std::string& text) {
    // In the same folder, so the rename stays within one file system, and with an ending that
    // Prune knows should it be left behind.
    const fs::path temp = path.string() + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return std::string(std::strerror(errno));
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // A signal can interrupt the write before a byte is taken; that is no failure, so it is
        // tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Copied first, because close and unlink may overwrite errno.
            const std::string why = std::strerror(errno);
            ::close(fd);
            ::unlink(temp.c_str());
            return why;
        }
        // A write may take fewer bytes than asked; the loop goes on from where it stopped.
        done += static_cast<std::size_t>(n);
    }
    // The flush comes before the rename, or a power cut could leave the final name on a file whose
    // bytes never reached the disk.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const std::string why = std::strerror(errno);
        ::unlink(temp.c_str());
        return why;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        ::unlink(temp.c_str());
        return why;
    }
    return std::nullopt;
}

// Removes all but the newest `keep` replays, and temporary files a killed run left behind.
void Prune(const fs::path& folder, int keep) {
    std::error_code ec;
    std::vector<fs::path> replays;
    // When the folder cannot be listed, `ec` makes this an empty range and nothing is removed.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kPrefix, 0) != 0) continue;
        if (name.size() > 4 && name.ends_with(".tmp")) {
            fs::remove(entry.path(), ec);
        } else if (name.ends_with(kSuffix)) {
            replays.push_back(entry.path());
        }
    }
    // The paths differ only from the stamp on, so this order is oldest first.
    std::sort(replays.begin(), replays.end());
    // With 12 replays and keep = 10, i = 0 and 1 are removed. A subtraction, size - keep, would
    // wrap round when there are fewer than `keep`.
    for (std::size_t i = 0; i + static_cast<std::size_t>(keep) < replays.size(); ++i)
        fs::remove(replays[i], ec);
}

}  // namespace

std::vector<std::pair<std::string, LevelReplay::StoredValue>> StoredLevelKeys() {
    std::vector<std::pair<std::string, LevelReplay::StoredValue>> keys;
    const engine::PrefsStore& store = engine::PlayerPrefs::Store();
    for (const std::string& key : LevelReplayKeyNames()) {
        const auto kind = store.KindOf(key);
        // Skipped and not stored as a zero, so a replay can tell a missing key from one that holds
        // 0.
        if (!kind) continue;
        switch (*kind) {
            case engine::PrefsStore::Kind::Int:
                keys.emplace_back(key, store.GetInt(key));
                break;
            case engine::PrefsStore::Kind::Float:
                keys.emplace_back(key, store.GetFloat(key));
                break;
            case engine::PrefsStore::Kind::String:
                keys.emplace_back(key, store.GetString(key));
                break;
        }
    }
    return keys;
}

void TraceLevelEnd() {
    // Leaves before the store is read, so an untraced run does no work here.
    if (!engine::Trace::Enabled()) return;
    nlohmann::ordered_json keys = nlohmann::ordered_json::object();
    // A pair, not a structured binding: the web build's compiler cannot capture a binding.
    for (const auto& key : StoredLevelKeys())
        std::visit([&](const auto& v) { keys[key.first] = v; }, key.second);
    engine::Trace::Emit("replay", {{"event", "level_end"}, {"keys", keys}});
}

void ReplayLevelEnd::BeforeSceneBuild() {
    // The first build is that of the replayed level's own scene; the second is the one that ends
    // it.
    if (m_builds++ == 0 || m_ended) return;
    m_ended = true;
    TraceLevelEnd();
}

void ReplayLevelEnd::FramesEnded() {
    if (m_ended) return;
    m_ended = true;
    TraceLevelEnd();
}

LevelReplayKeeper::~LevelReplayKeeper() {
    Finish();
}

void LevelReplayKeeper::Start(const fs::path& dataDir, std::string build, std::string contentHash) {
    m_folder = dataDir / kFolder;
    m_build = std::move(build);
    m_contentHash = std::move(contentHash);
    m_keeping = true;
    // An event is filed under m_frame, which Render raises once the frame is done, so input of the
    // first frame gets 0. Input that comes while no level is recorded is dropped.
    engine::Input::SetEventObserver([this](const engine::InputEvent& event) {
        if (m_level) m_level->events.emplace_back(m_frame, event);
    });
}

void LevelReplayKeeper::Finish() {
    if (m_keeping) {
        engine::Input::SetEventObserver(nullptr);
        // The pointer is used only while it is still the current instance; a manager that has gone
        // must not be touched.
        if (m_watchedAds && Managers::ApplovinManager::Instance.Get() == m_watchedAds)
            m_watchedAds->SetNowSource(nullptr);
        m_watchedAds = nullptr;
        WriteLevel();
        m_keeping = false;
    }
    // A second Finish finds nothing to detach, write or join, so the destructor may follow an
    // explicit call.
    if (m_writer.joinable()) m_writer.join();
    ReportWriteProblem();
}

void LevelReplayKeeper::BeforeSceneBuild() {
    if (!m_keeping) return;
    // Must come first: it traces the keys the old level leaves and empties m_level, which
    // BeginLevel then fills.
    WriteLevel();
    BeginLevel();
}

void LevelReplayKeeper::Render() {
    if (!m_level) return;
    // Asked every frame because the manager may not exist yet when the level begins; once it is
    // watched this is one comparison.
    WatchAdsClock();
    m_level->AddFrame(engine::Time::UnscaledDeltaSeconds());
    ++m_frame;
}

// The ads manager is made by the first scene and lives on; once it is there, its readings of the
// wall clock (the interstitials' pacing) are kept with the level, as input is.
void LevelReplayKeeper::WatchAdsClock() {
    using Managers::ApplovinManager;
    // The header only forward-declares the manager and spells out system_clock for m_levelStart;
    // readings can be measured from it only if both are the same clock.
    static_assert(std::is_same_v<ApplovinManager::Clock, std::chrono::system_clock>);
    ApplovinManager* ads = ApplovinManager::Instance.Get();
    if (!ads || ads == m_watchedAds) return;
    m_watchedAds = ads;
    ads->SetNowSource([this] {
        // The true time is handed back, so recording does not change the pacing.
        const ApplovinManager::Clock::time_point now = ApplovinManager::Clock::now();
        if (m_level)
            m_level->wallClockReadings.push_back(std::chrono::duration<double>(now - m_levelStart).count());
        return now;
    });
}

void LevelReplayKeeper::BeginLevel() {
    LevelReplay level;
    level.build = m_build;
    level.contentHash = m_contentHash;
    level.platform = ReplayPlatform();
    level.clocks = engine::Time::Capture();
    // Set after Capture, whose result would overwrite it.
    level.clocks.fixedStepBacklog = engine::Engine::Current().FixedStepBacklog();
    const engine::Screen::Insets insets = engine::Screen::SafeInsets();
    level.screen = {engine::Screen::Width(),
                    engine::Screen::Height(),
                    engine::Screen::PointScale(),
                    {insets.top, insets.right, insets.bottom, insets.left}};
    std::ostringstream state;
    state << engine::Random::Generator();
    level.randomState = state.str();
    level.randomOrigin = engine::Random::Origin();
    level.keys = StoredLevelKeys();
    // Interstitials are paced by the wall clock: the level's NEXT shows one only when enough of it
    // has passed.
    using Managers::ApplovinManager;
    m_levelStart = ApplovinManager::Clock::now();
    // time_point::min() stands for no interstitial so far; subtracting it would overflow, so the
    // field stays empty.
    if (ApplovinManager* ads = ApplovinManager::Instance.Get();
        ads && ads->LastInterstitial() != ApplovinManager::Clock::time_point::min())
        level.secondsSinceInterstitial =
            std::chrono::duration<double>(m_levelStart - ads->LastInterstitial()).count();
    m_level = std::move(level);
    m_frame = 0;
    engine::Trace::Emit("replay", {{"event", "level_start"}});
}

std::optional<LevelReplay> LevelReplayKeeper::LevelSoFar() const {
    if (!m_level) return std::nullopt;
    // Input already filed under the unfinished frame m_frame is left out.
    return m_level->FirstFrames(m_frame);
}

void LevelReplayKeeper::WriteLevel() {
    if (!m_level) return;
    // Comes before the test for frames, so a level that ran none is traced though no file is
    // written.
    TraceLevelEnd();
    LevelReplay level = std::move(*m_level);
    // A moved-from optional still holds a value; the reset is what stops the observer and the
    // clock from adding to it.
    m_level.reset();
    if (level.FrameCount() == 0) return;
    int storedLevel = 1;  // what a fresh store starts on
    for (const auto& [key, value] : level.keys)
        if (key == "Level" && std::holds_alternative<std::int32_t>(value))
            storedLevel = std::get<std::int32_t>(value);
    const fs::path path = m_folder / (kPrefix + Stamp() + "-" + Counter(m_written++) + "-level-" +
                                      std::to_string(storedLevel) + kSuffix);
    // Assigning to a thread that is still joinable ends the program. Waiting here also means one
    // writer at a time, so Prune cannot remove a temporary file in use.
    if (m_writer.joinable()) m_writer.join();
    ReportWriteProblem();
    // Even the text is made on the writer's thread: a long steered level is most of a megabyte.
    auto write = [this, folder = m_folder, path, level = std::move(level)] {
        std::error_code ec;
        fs::create_directories(folder, ec);
        std::optional<std::string> problem =
            ec ? std::optional<std::string>(ec.message()) : WriteWhole(path, level.ToText());
        // Older replays go only once the new one is in place, so a failed write costs none of
        // them.
        if (!problem) Prune(folder, kNewestKept);
        std::lock_guard lock(m_problemMutex);
        if (problem) m_problem = "'" + engine::PrintableText(path.string()) + "' (" + *problem + ")";
    };
#if defined(__EMSCRIPTEN__)
    write();  // the page has no threads; its files are in memory until synced
#else
    m_writer = std::thread(std::move(write));
#endif
}

void LevelReplayKeeper::ReportWriteProblem() {
    std::string problem;
    {
        // Swapped out under the lock and logged outside it; the empty string left behind keeps a
        // problem from being logged twice.
        std::lock_guard lock(m_problemMutex);
        problem.swap(m_problem);
    }
    if (!problem.empty())
        engine::Log::Warning("level replay: cannot write {}; the level is not kept", problem);
}

}  // namespace app
