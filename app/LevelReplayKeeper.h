#pragma once
// Keeps the replay of each level the game plays in the data directory's replays/ folder, the
// newest kNewestKept of them: from the moment a level's scene is about to be built (the clocks,
// the random source and the stored keys as they stand then) to the moment the next one is, or
// the run ends. A file is written whole (a temporary file, then a rename) on a thread of its own,
// so a level's end never waits on the disk; a failure to write is one log line and nothing else.
// Main thread only, but for the writer it owns.

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/LevelReplay.h"
#include "engine/core/Engine.h"

namespace Managers {
class ApplovinManager;
}

namespace app {

/// The keys a level starts from (LevelReplayKeyNames) as the player's store holds them now.
std::vector<std::pair<std::string, LevelReplay::StoredValue>> StoredLevelKeys();

/// Traces the end of a level with the keys it leaves (type "replay", event "level_end"), so a
/// replay's trace can be laid beside its level's.
void TraceLevelEnd();

/// In a --replay run: traces the end of the replayed level once, when the next scene is about to
/// be built or the frames end, whichever comes first.
class ReplayLevelEnd : public engine::EngineModule {
public:
    void BeforeSceneBuild() override;
    /// The frames have ended.
    void FramesEnded();

private:
    int m_builds = 0;
    bool m_ended = false;
};

class LevelReplayKeeper : public engine::EngineModule {
public:
    /// Replays kept in the folder; older ones are removed when a new one is written.
    static constexpr int kNewestKept = 10;
    /// The folder in the data directory.
    static constexpr const char* kFolder = "replays";

    LevelReplayKeeper() = default;
    /// Writes the level in progress, waits for the writer and detaches from Input.
    ~LevelReplayKeeper() override;
    LevelReplayKeeper(const LevelReplayKeeper&) = delete;
    LevelReplayKeeper& operator=(const LevelReplayKeeper&) = delete;

    /// Starts keeping: replays go to `dataDir`/replays, named with `build` and `contentHash`.
    /// Takes Input's event observer. Call before the first scene is built.
    void Start(const std::filesystem::path& dataDir, std::string build, std::string contentHash);
    /// Writes the level in progress (if it has frames) and stops keeping; waits for the writer.
    void Finish();

    /// The level in progress as it stands: the frames run so far and the input they applied;
    /// nothing before the first level starts or after Finish.
    std::optional<LevelReplay> LevelSoFar() const;

    void BeforeSceneBuild() override;
    /// Counts the frame just run.
    void Render() override;

private:
    void BeginLevel();
    void WatchAdsClock();
    void WriteLevel();
    void ReportWriteProblem();

    bool m_keeping = false;
    std::filesystem::path m_folder;
    std::string m_build, m_contentHash;
    std::optional<LevelReplay> m_level;
    std::int64_t m_frame = 0;                            ///< frames of the level in progress
    Managers::ApplovinManager* m_watchedAds = nullptr;   ///< whose wall clock readings are kept
    std::chrono::system_clock::time_point m_levelStart;  ///< the wall clock when the level began
    int m_written = 0;  ///< files written by this run, to keep their names apart
    std::thread m_writer;
    std::mutex m_problemMutex;
    std::string m_problem;  ///< the writer's last failure, logged on the main thread
};

}  // namespace app
