#pragma once
// The shipped content in a test world: the designers' file read once per process, and a level
// scene built from it at a chosen level number, stepped the way the platform loop steps it.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/Content.h"
#include "content/data/ContentLoader.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/Constants.h"
#include "tests/game/support/GameWorld.h"
#include "tests/game/support/ShootingKit.h"

namespace ContentTest {

/// The shipped file, read and checked once.
inline std::shared_ptr<const content::ContentData> Shipped() {
    static const std::shared_ptr<const content::ContentData> data = [] {
        content::LoadResult r = content::ContentLoader::LoadFile(content::ContentLoader::DefaultPath());
        EXPECT_TRUE(r.Ok()) << r.Message();
        return r.Ok() ? std::make_shared<const content::ContentData>(std::move(*r.data)) : nullptr;
    }();
    return data;
}

/// Error lines of a capture, joined, for assertion messages ("" when none).
inline std::string Errors(const engine::LogCapture& log) {
    std::string out;
    for (const auto& line : log.Lines()) {
        if (line.level == engine::Log::Level::Error) out += line.text + "\n";
    }
    return out;
}

/// A level scene of the shipped content at level `level` (the stored "Level" before the load).
class ContentWorld {
public:
    /// `run`: what the run gives the scene (the ad account's settings; none: not configured).
    explicit ContentWorld(int level, std::uint64_t seed = 7, content::RunSettings run = {})
        : ContentWorld(Shipped(), level, seed, std::move(run)) {}
    /// The same for other content (a file a test made).
    ContentWorld(std::shared_ptr<const content::ContentData> content, int level, std::uint64_t seed = 7,
                 content::RunSettings run = {})
        : m_world(Options(seed)) {
        m_data = std::move(content);
        engine::PlayerPrefs::SetInt(Constants::Prefs::LEVEL, level);
        auto data = m_data;
        m_world.SetScene([data, run = std::move(run)] {
            // The world's analytics as they are now: a relaunch gives the world a new client.
            content::RunSettings withAnalytics = run;
            if (!withAnalytics.analytics) withAnalytics.analytics = GameTest::GameWorld::ActiveAnalytics();
            content::BuildLevelScene(*data, withAnalytics);
        });
    }
    bool Load() { return m_data && m_world.Load(); }
    GameTest::GameWorld& World() { return m_world; }
    engine::Engine& Engine() { return m_world.Engine(); }
    const content::ContentData& Data() const { return *m_data; }
    void Frames(int n) { GameTest::InputFrames(m_world.Engine(), n); }

private:
    static GameTest::GameWorld::Options Options(std::uint64_t seed) {
        GameTest::GameWorld::Options o;
        o.seed = seed;
        return o;
    }
    GameTest::GameWorld m_world;
    std::shared_ptr<const content::ContentData> m_data;
};

}  // namespace ContentTest
