/*
 * Runs one game session for a test over a private data directory. The constructor sets up what
 * outlasts a launch (directory, log capture, trace listener), and StartRun builds what does not
 * (preference store, analytics client, engine). EndRun undoes StartRun, so Relaunch is the two in
 * a row, while the directory, scene function and recorded trace carry over. Trace lines arrive
 * through a listener under a mutex, and Events turns the analytics ones into short strings to
 * compare.
 */
#include "tests/game/support/GameWorld.h"

#include <atomic>
#include <random>

#include <unistd.h>

#include "engine/core/Trace.h"
#include "engine/platform/ProcessFacades.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/Managers/AmplitudeManager.h"
#include "services/config/AnalyticsSettings.h"

namespace GameTest {

namespace {

std::filesystem::path FreshDataDir() {
    // The counter separates worlds within one process; the process id and random number separate
    // processes, even when an id is reused.
    static std::atomic<int> counter{0};
    std::random_device rd;
    auto dir =
        std::filesystem::temp_directory_path() / ("slowshot-game-" + std::to_string(::getpid()) + "-" +
                                                  std::to_string(counter++) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    return dir;
}

std::string PropertyText(const nlohmann::ordered_json& value) {
    if (value.is_string()) return value.get<std::string>();
    return value.dump();
}

}  // namespace

GameWorld::GameWorld() : GameWorld(Options{}) {}

GameWorld::GameWorld(Options options) : m_options(options), m_dataDir(FreshDataDir()) {
    m_log = std::make_unique<engine::LogCapture>();
    m_traceListener = engine::Trace::AddListener([this](const nlohmann::ordered_json& line) {
        std::lock_guard lock(m_traceMutex);
        m_trace.push_back(line);
    });
    // Every world starts from a fresh process's facades, whatever the test before left in them.
    engine::ResetProcessFacades(m_options.seed);
    StartRun();
}

// The listener stays attached while the run ends, so lines traced during teardown still reach
// m_trace, and it is removed before m_trace is destroyed. The directory goes after EndRun has
// closed the store in it.
GameWorld::~GameWorld() {
    EndRun();
    engine::ResetProcessFacades();
    engine::Trace::RemoveListener(m_traceListener);
    std::error_code ec;
    std::filesystem::remove_all(m_dataDir, ec);
}

std::optional<Managers::AnalyticsSetup> GameWorld::ActiveAnalytics() {
    return s_analytics;
}

void GameWorld::StartRun() {
    engine::PlayerPrefs::Open(m_dataDir);
    s_analytics.reset();
    if (m_options.analytics) {
        m_analytics = std::make_unique<services::analytics::AnalyticsClient>();
        s_analytics = Managers::OfflineAnalytics(m_dataDir, "tests run offline", m_analytics.get());
    }
    m_engine = std::make_unique<engine::Engine>();
    if (m_scene) m_engine->RegisterScene(kSceneName, m_scene);
}

void GameWorld::EndRun() {
    // The engine goes before the client because s_analytics was built with the raw client pointer,
    // which scene objects may still use while they are destroyed.
    m_engine.reset();
    if (m_analytics) m_analytics->Shutdown();
    m_analytics.reset();
    s_analytics.reset();
    engine::PlayerPrefs::Close();
}

void GameWorld::SetScene(std::function<void()> build) {
    m_scene = std::move(build);
    m_engine->RegisterScene(kSceneName, m_scene);
}

bool GameWorld::Load() {
    return m_scene && m_engine->LoadSceneNow(kSceneName);
}

bool GameWorld::LoadLevel(std::function<void()> build) {
    SetScene(std::move(build));
    return Load();
}

void GameWorld::Step(int frames, double dt) {
    for (int i = 0; i < frames; ++i) m_engine->Tick(dt);
}

void GameWorld::StepSeconds(double seconds, double dt) {
    // The small slack absorbs rounding: 60 additions of 1/60 can land just under 1.0, and without
    // it one second could run 61 frames.
    for (double t = 0; t < seconds - 1e-9; t += dt) m_engine->Tick(dt);
}

bool GameWorld::StepUntil(const std::function<bool()>& condition, double maxSeconds, double dt) {
    for (double t = 0; t < maxSeconds; t += dt) {
        if (condition()) return true;
        m_engine->Tick(dt);
    }
    return condition();
}

void GameWorld::Relaunch() {
    EndRun();
    StartRun();
}

std::vector<nlohmann::ordered_json> GameWorld::Trace(const std::string& type) const {
    std::lock_guard lock(m_traceMutex);
    if (type.empty()) return m_trace;
    std::vector<nlohmann::ordered_json> out;
    for (const auto& line : m_trace) {
        if (line.value("type", std::string()) == type) out.push_back(line);
    }
    return out;
}

void GameWorld::ClearTrace() {
    std::lock_guard lock(m_traceMutex);
    m_trace.clear();
}

std::vector<std::string> GameWorld::Events() const {
    std::vector<std::string> out;
    // Trace locks the mutex itself and returns copies, so this method must not hold the lock:
    // std::mutex is not recursive.
    for (const auto& line : Trace("analytics")) {
        std::string name = line.value("event", std::string());
        if (name.empty() || name[0] == '$') continue;
        auto props = line.find("properties");
        if (props != line.end() && props->is_object() && !props->empty()) {
            name += "{";
            bool first = true;
            for (const auto& [key, value] : props->items()) {
                if (!first) name += ",";
                first = false;
                // Properties {"a":1,"b":"x"} on event "e" come out as "e{a=1,b=x}", since
                // PropertyText drops the quotes of strings.
                name += key + "=" + PropertyText(value);
            }
            name += "}";
        }
        out.push_back(std::move(name));
    }
    return out;
}

}  // namespace GameTest
