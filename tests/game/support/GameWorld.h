#pragma once
// One run of the game for a test: an engine, a fresh data directory holding the preference store
// and the analytics queue, a log capture and a trace recorder. Build the level scene with the
// kits (SceneKit.h and the others' kits in this folder), load it, step frames, and assert on what
// a player or the store would see.
//
//   GameTest::GameWorld world;
//   world.LoadLevel([] { GameTest::BuildFlowLevel({}); });
//   world.Step(3);
//   EXPECT_EQ(engine::PlayerPrefs::GetInt("Level"), 1);

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/Managers/AnalyticsSetup.h"
#include "services/analytics/AnalyticsClient.h"

namespace GameTest {

class GameWorld {
public:
    /// The scene name the level is registered under.
    static constexpr const char* kSceneName = "Level";

    struct Options {
        /// Seed of the shared random source.
        std::uint64_t seed = 1;
        /// Configure the analytics manager with an offline client whose queue is in the data
        /// directory (events reach the trace, never the network).
        bool analytics = true;
    };

    GameWorld();
    explicit GameWorld(Options options);
    /// Ends the engine, closes the store and removes the data directory.
    ~GameWorld();
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;

    engine::Engine& Engine() { return *m_engine; }
    const std::filesystem::path& DataDir() const { return m_dataDir; }

    /// Registers `build` as the level scene (run inside a scene build: Awake waits for it all).
    void SetScene(std::function<void()> build);
    /// Loads the registered scene now; false when none was set.
    bool Load();
    /// SetScene, then Load.
    bool LoadLevel(std::function<void()> build);

    /// Runs `frames` frames of `dt` real seconds each.
    void Step(int frames = 1, double dt = 1.0 / 60.0);
    /// Runs frames of `dt` until `seconds` of real time have passed.
    void StepSeconds(double seconds, double dt = 1.0 / 60.0);
    /// Runs frames of `dt` until `condition` holds (checked before each frame) or `maxSeconds` of
    /// real time have passed; returns the condition's last value.
    bool StepUntil(const std::function<bool()>& condition, double maxSeconds = 10.0, double dt = 1.0 / 60.0);

    /// As if the game were killed and launched again: the engine and every object go (nothing
    /// is shut down gracefully beyond what destruction does), the store is reopened from disk, a
    /// new engine starts with the same scene registered. Call Load() to build the scene again.
    void Relaunch();

    /// Trace lines of `type` (every line when empty), oldest first.
    std::vector<nlohmann::ordered_json> Trace(const std::string& type = "") const;
    void ClearTrace();
    /// The game's analytics events in order, from the trace: "name", or "name{key=value}" with
    /// the one property (the SDK's own '$' events are left out).
    std::vector<std::string> Events() const;

    engine::LogCapture& Log() { return *m_log; }
    /// The offline analytics client (nullptr when Options::analytics is false).
    services::analytics::AnalyticsClient* Analytics() { return m_analytics.get(); }
    /// What the live world's scenes give their analytics manager, as the app's scene builder
    /// does: the offline client with its queue in the data directory. None outside a world or in
    /// one without analytics. Read it while the scene builds: a relaunch makes a new client.
    static std::optional<Managers::AnalyticsSetup> ActiveAnalytics();

private:
    void StartRun();
    void EndRun();

    static inline std::optional<Managers::AnalyticsSetup> s_analytics;

    Options m_options;
    std::filesystem::path m_dataDir;
    std::unique_ptr<engine::LogCapture> m_log;
    std::unique_ptr<services::analytics::AnalyticsClient> m_analytics;
    std::unique_ptr<engine::Engine> m_engine;
    std::function<void()> m_scene;
    int m_traceListener = -1;
    mutable std::mutex m_traceMutex;
    std::vector<nlohmann::ordered_json> m_trace;
};

}  // namespace GameTest
