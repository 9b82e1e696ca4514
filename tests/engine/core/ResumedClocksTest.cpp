// A run resumed from another's clocks (a level replay) takes its fixed steps on the same frames,
// and a module hears of each scene build before anything of the scene exists.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"

using namespace engine;

namespace {

struct CountsFixedSteps : Component {
    std::vector<std::int64_t>* frames = nullptr;
    void FixedUpdate() override { frames->push_back(Time::FrameCount()); }
};

// The frames on which fixed steps ran over `count` frames of `dt` at a time scale of 0.3 (so the
// steps do not line up with the frames), from an engine set up by `before`.
template <typename Before>
std::vector<std::int64_t> FixedStepFrames(int count, double dt, Before before) {
    std::vector<std::int64_t> frames;
    Engine e;
    e.RegisterScene("s", [&] { GameObject::Create("o").AddComponent<CountsFixedSteps>().frames = &frames; });
    before(e);
    e.LoadSceneNow("s");
    for (int i = 0; i < count; ++i) e.Tick(dt);
    return frames;
}

TEST(ResumedClocks, AResumedRunStepsOnTheFramesTheFirstDid) {
    const double dt = 1.0 / 60.0;
    // The first run: 37 frames, then the clocks as they stand, then 50 more frames.
    Time::Clocks at;
    std::vector<std::int64_t> later;
    {
        std::vector<std::int64_t> frames;
        Engine e;
        e.RegisterScene("s",
                        [&] { GameObject::Create("o").AddComponent<CountsFixedSteps>().frames = &frames; });
        e.LoadSceneNow("s");
        Time::SetTimeScale(0.3f);
        for (int i = 0; i < 37; ++i) e.Tick(dt);
        at = Time::Capture();
        at.fixedStepBacklog = e.FixedStepBacklog();
        frames.clear();
        for (int i = 0; i < 50; ++i) e.Tick(dt);
        later = frames;
    }
    ASSERT_GT(at.fixedStepBacklog, 0.0);
    const auto resumed = FixedStepFrames(50, dt, [&](Engine& e) {
        Time::Restore(at);
        e.SetFixedStepBacklog(at.fixedStepBacklog);
    });
    EXPECT_EQ(resumed, later);
    // Without the backlog the same clocks step on other frames.
    const auto withoutBacklog = FixedStepFrames(50, dt, [&](Engine&) { Time::Restore(at); });
    EXPECT_NE(withoutBacklog, later);
}

TEST(ResumedClocks, ModulesHearOfEachBuildBeforeTheScene) {
    struct Listens : EngineModule {
        std::vector<std::size_t> objectsSeen;
        void BeforeSceneBuild() override { objectsSeen.push_back(Engine::Current().ObjectCount()); }
    };
    Engine e;
    auto& listens = e.GetModule<Listens>();
    e.RegisterScene("s", [] {
        GameObject::Create("a");
        GameObject::Create("b");
    });
    e.LoadSceneNow("s");
    e.LoadScene("s");
    e.Tick(1.0 / 60.0);
    EXPECT_EQ(listens.objectsSeen, (std::vector<std::size_t>{0, 0}));
}

}  // namespace
