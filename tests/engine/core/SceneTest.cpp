/*
 * Checks deferred scene loads, objects that survive them, and the trace they leave. A small
 * singleton component shows the effect: after a plain reload a new instance takes over, while a
 * surviving one makes its fresh copy destroy itself.
 */
#include <gtest/gtest.h>

#include "Recorder.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"

using namespace engine;

namespace {

struct Manager : Component {
    // Static, so it outlives each test's engine; the tests that set it reset it at the end.
    static inline Ref<Manager> Instance;
    bool survives = false;
    int ticks = 0;
    void Awake() override {
        if (Instance) {
            Destroy(&gameObject());
            // Leaves before the assignment, so the doomed copy never replaces the first instance.
            return;
        }
        Instance = this;
        if (survives) DontDestroyOnLoad(gameObject());
    }
    Routine Tick() {
        // Never returns, so it ends only when something else ends it, here the reload.
        for (;;) {
            co_await NextFrame{};
            ++ticks;
        }
    }
};

}  // namespace

TEST(Scenes, ReloadIsDeferredEndsRoutinesAndRebuilds) {
    Engine e;
    int builds = 0;
    e.RegisterScene("level", [&] {
        ++builds;
        GameObject::Create("level manager").AddComponent<Manager>();
    });
    e.LoadSceneNow("level");
    Ref<Manager> first = Manager::Instance;
    ASSERT_TRUE(first);
    first->StartCoroutine(first->Tick());
    e.Tick(test::kFrame);
    SceneManager::LoadScene("level");
    EXPECT_TRUE(first);  // nothing happens before the end of the frame
    e.Tick(test::kFrame);
    EXPECT_FALSE(first);
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(e.Routines().RunningCount(), 0u);
    ASSERT_TRUE(Manager::Instance);  // the old instance reads empty, so the new one registered
    // Counts the direct load and the deferred one.
    EXPECT_EQ(e.SceneLoadCount(), 2);
    Manager::Instance.Reset();
}

TEST(Scenes, ObjectsMarkedToSurviveAreKeptAndTheirCopiesDestroyThemselves) {
    Engine e;
    e.RegisterScene("level", [&] {
        auto& m = GameObject::Create("ads").AddComponent<Manager>();
        m.survives = true;
        GameObject::Create("child", &m.transform());
        GameObject::Create("scenery");
    });
    e.LoadSceneNow("level");
    Ref<Manager> first = Manager::Instance;
    e.LoadScene("level");
    e.Tick(test::kFrame);
    // The first Tick loads the scene and the copy asks for its destruction in Awake; the second
    // gives that time to happen.
    e.Tick(test::kFrame);
    EXPECT_TRUE(first);
    EXPECT_EQ(Manager::Instance.Get(), first.Get());
    int named = 0;
    for (GameObject* o : e.Objects()) named += o->Name() == "ads";
    EXPECT_EQ(named, 1);
    EXPECT_NE(first->transform().Find("child"), nullptr);
    Manager::Instance.Reset();
}

TEST(Scenes, UnknownSceneIsLoggedAndLoadsAreTraced) {
    Engine e;
    std::vector<std::string> lines;
    int id = Trace::AddListener([&](const nlohmann::ordered_json& j) {
        if (j["type"] == "scene")
            lines.push_back(j["event"].get<std::string>() + " " + j["name"].get<std::string>());
    });
    LogCapture log;
    EXPECT_FALSE(e.LoadSceneNow("missing"));
    EXPECT_TRUE(log.Contains("no scene named 'missing'"));
    e.RegisterScene("a", [] {});
    e.LoadSceneNow("a");
    e.LoadScene("a");
    e.Tick(test::kFrame);
    // The listener writes to a local vector, so it is removed before that goes away.
    Trace::RemoveListener(id);
    // The failed load leaves no trace line, and loading the current scene again is reported as a
    // reload.
    EXPECT_EQ(lines, (std::vector<std::string>{"loaded a", "reloaded a"}));
}
