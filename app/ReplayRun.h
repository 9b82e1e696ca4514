#pragma once
// What `--replay FILE` needs beside an ordinary run: the replay read and checked against this
// build and level file, a throwaway data directory seeded with the keys the level started from
// (the player's own store is never opened), and a platform whose frames last what the recorded
// ones did and apply the input they applied.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/LevelReplay.h"
#include "engine/platform/PlatformBackend.h"

namespace app {

/// A replay ready to play.
struct ReplayPlan {
    LevelReplay level;
    std::filesystem::path dataDir;  ///< the throwaway store's directory, removed by RemoveReplayDataDir
};

/// Reads `file` (a regular file of at most LevelReplay::kMaxFileBytes) and checks it, refuses a
/// replay of another build or level file, and seeds a fresh temporary data directory with its
/// keys. Nothing, with `message` set to one line ("slowshot: the replay '...' ..."), when any
/// step fails.
std::optional<ReplayPlan> PrepareReplay(const std::string& file, const std::string& contentHash,
                                        std::string& message);

/// Removes the throwaway data directory and everything in it.
void RemoveReplayDataDir(const ReplayPlan& plan);

/// Puts the replay's clocks, random source and screen in place: call after the engine is made
/// and before its first scene is built.
void ApplyReplayStart(const LevelReplay& level);

/// Resumes the interstitial pacing the level started with: call once the first scene is built.
void ResumeReplayPacing(const LevelReplay& level);

/// Runs `inner` (which polls the window, shows frames and runs the loop) but gives each frame the
/// length its recorded frame had and queues the input it applied. Its frames end with the
/// recording's.
class ReplayClockBackend : public engine::PlatformBackend {
public:
    ReplayClockBackend(std::unique_ptr<engine::PlatformBackend> inner, const LevelReplay& level);

    bool Init() override { return m_inner->Init(); }
    double BeginFrame() override;
    void Present() override { m_inner->Present(); }
    bool QuitRequested() const override;
    void Shutdown() override { m_inner->Shutdown(); }
    bool HasDisplay() const override { return m_inner->HasDisplay(); }
    void RunFrames(std::function<bool()> frame, std::function<void()> ended) override {
        m_inner->RunFrames(std::move(frame), std::move(ended));
    }

private:
    std::unique_ptr<engine::PlatformBackend> m_inner;
    const LevelReplay& m_level;
    std::int64_t m_frame = 0;
    std::size_t m_run = 0, m_inRun = 0, m_event = 0;
};

}  // namespace app
