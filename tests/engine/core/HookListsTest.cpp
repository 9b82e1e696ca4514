// The engine walks a component only in the passes whose hook its class has. Whatever the class
// looks like (the hook in a base class, a private override, a hook-less class beside others),
// every hook that exists is still called, in creation order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"

using namespace engine;

namespace {

std::vector<std::string>* g_calls = nullptr;

struct Plain : Component {};
struct UpdatesOnly : Component {
    void Update() override { g_calls->push_back("updates-only.Update"); }
};
struct FromBase : UpdatesOnly {};  // inherits its Update
struct PrivateHooks : Component {
private:
    void FixedUpdate() override { g_calls->push_back("private.FixedUpdate"); }
    void LateUpdate() override { g_calls->push_back("private.LateUpdate"); }
};
struct Everything : Component {
    void FixedUpdate() override { g_calls->push_back("everything.FixedUpdate"); }
    void Update() override { g_calls->push_back("everything.Update"); }
    void LateUpdate() override { g_calls->push_back("everything.LateUpdate"); }
};

}  // namespace

TEST(HookLists, HooksAreFoundAtCompileTimeAndNeverMissed) {
    static_assert(HooksOf<Plain>() == 0);
    static_assert(HooksOf<UpdatesOnly>() == kHookUpdate);
    static_assert(HooksOf<FromBase>() == kHookUpdate);
    static_assert((HooksOf<PrivateHooks>() & (kHookFixedUpdate | kHookLateUpdate)) ==
                  (kHookFixedUpdate | kHookLateUpdate));
    static_assert(HooksOf<Everything>() == kEveryHook);

    std::vector<std::string> calls;
    g_calls = &calls;
    {
        Engine e;
        GameObject& o = GameObject::Create("o");
        o.AddComponent<Everything>();
        o.AddComponent<Plain>();
        o.AddComponent<FromBase>();
        o.AddComponent<PrivateHooks>();
        e.Tick(0.02);  // one fixed step
        EXPECT_EQ(calls, (std::vector<std::string>{"everything.FixedUpdate", "private.FixedUpdate",
                                                   "everything.Update", "updates-only.Update",
                                                   "everything.LateUpdate", "private.LateUpdate"}));
        // A destroyed component leaves every list it was in.
        calls.clear();
        Object::Destroy(o.GetComponent<Everything>());
        e.Tick(0.02);
        calls.clear();
        e.Tick(0.02);
        EXPECT_EQ(calls, (std::vector<std::string>{"private.FixedUpdate", "updates-only.Update",
                                                   "private.LateUpdate"}));
    }
    g_calls = nullptr;
}
