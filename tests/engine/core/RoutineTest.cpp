/*
 * Checks when coroutines start, resume and end. Runner's routines append to steps around each
 * wait, so the list shows how far a routine got and in which phase. A test starts one through
 * StartCoroutine, which runs it up to its first wait, and then calls Tick until the wait should be
 * over. Frame counts are picked just under and just over the waiting time, since summed 1/60 s
 * frames need not hit it exactly. Deactivating or destroying the object ends its routines;
 * disabling the component does not.
 */
#include <gtest/gtest.h>

#include "Recorder.h"
#include "engine/core/Time.h"

using namespace engine;

namespace {

struct Runner : Component {
    std::vector<std::string> steps;

    Routine Seconds(float s) {
        steps.push_back("begin");
        co_await WaitForSeconds(s);
        steps.push_back("after seconds");
    }
    Routine Frames(int n) {
        for (int i = 0; i < n; ++i) {
            // Written before the wait, so the last wait ends without an entry of its own.
            steps.push_back("frame " + std::to_string(Time::FrameCount()));
            co_await NextFrame{};
        }
    }
    Routine Realtime(float s) {
        co_await WaitForSecondsRealtime(s);
        steps.push_back("realtime");
    }
    Routine Fixed() {
        co_await WaitForFixedUpdate{};
        steps.push_back(Time::InFixedStep() ? "fixed in step" : "fixed outside");
    }
    Routine EndOfFrame() {
        co_await WaitForEndOfFrame{};
        steps.push_back("end of frame " + std::to_string(Time::FrameCount()));
    }
    Routine Child() {
        steps.push_back("child begin");
        co_await WaitForSeconds(0.1f);
        steps.push_back("child end");
    }
    Routine Parent() {
        steps.push_back("parent begin");
        co_await Child();
        steps.push_back("parent end");
    }
    Routine Until(bool* flag) {
        // Reads the caller's bool through the pointer at each poll, so the bool must outlive the
        // wait.
        co_await WaitUntil([flag] { return *flag; });
        steps.push_back("until");
    }
    Routine Throws() {
        // Waits first so that the throw happens inside a Tick and not inside StartCoroutine.
        co_await NextFrame{};
        throw std::runtime_error("routine failed");
    }
};

void RunFrames(Engine& e, int frames) {
    for (int i = 0; i < frames; ++i) e.Tick(test::kFrame);
}

}  // namespace

TEST(Routines, FirstStepRunsInsideTheStartCall) {
    Engine e;
    auto& r = GameObject::Create("o").AddComponent<Runner>();
    RoutineHandle h = r.StartCoroutine(r.Seconds(0.5f));
    EXPECT_EQ(r.steps, (std::vector<std::string>{"begin"}));
    EXPECT_TRUE(h.IsRunning());
    // 29 frames are 0.483 s, short of the 0.5 s wait; two more make 0.517 s.
    RunFrames(e, 29);
    EXPECT_EQ(r.steps.size(), 1u);
    RunFrames(e, 2);
    EXPECT_EQ(r.steps.back(), "after seconds");
    EXPECT_FALSE(h.IsRunning());
}

TEST(Routines, WaitsOnGameSecondsStopWithTimeButRealtimeGoesOn) {
    Engine e;
    auto& r = GameObject::Create("o").AddComponent<Runner>();
    Time::SetTimeScale(0);
    r.StartCoroutine(r.Seconds(0.1f));
    r.StartCoroutine(r.Realtime(0.1f));
    // Half a real second passes but no game time, so only the realtime wait ends.
    RunFrames(e, 30);
    EXPECT_EQ(r.steps, (std::vector<std::string>{"begin", "realtime"}));
    Time::SetTimeScale(0.5f);
    // 11 frames at half speed are 0.092 game seconds; the two after them bring it to 0.108.
    RunFrames(e, 11);  // 0.1 game seconds need 0.2 real seconds at half speed
    EXPECT_EQ(r.steps.size(), 2u);
    RunFrames(e, 2);
    EXPECT_EQ(r.steps.back(), "after seconds");
}

TEST(Routines, FrameFixedAndEndOfFrameWaits) {
    Engine e;
    auto& r = GameObject::Create("o").AddComponent<Runner>();
    e.Tick(test::kFrame);  // frame 1
    r.StartCoroutine(r.Frames(2));
    e.Tick(test::kFrame);
    e.Tick(test::kFrame);
    // "frame 1" is written inside StartCoroutine and "frame 2" on the next Tick; the third Tick
    // only lets the loop finish.
    EXPECT_EQ(r.steps, (std::vector<std::string>{"frame 1", "frame 2"}));
    r.steps.clear();
    r.StartCoroutine(r.Fixed());
    r.StartCoroutine(r.EndOfFrame());
    RunFrames(e, 2);
    // Three frames have passed, so the two run here are 4 and 5. The end-of-frame wait ends in
    // frame 4, and the fixed wait must end before it in that same frame.
    EXPECT_EQ(r.steps, (std::vector<std::string>{"fixed in step", "end of frame 4"}));
}

TEST(Routines, RoutineOfADeactivatedObjectNeverResumes) {
    Engine e;
    auto& o = GameObject::Create("o");
    auto& r = o.AddComponent<Runner>();
    RoutineHandle h = r.StartCoroutine(r.Seconds(0.1f));
    o.SetActive(false);
    // The routine ends during SetActive, with no Tick needed, and activating the object again does
    // not bring it back.
    EXPECT_FALSE(h.IsRunning());
    o.SetActive(true);
    RunFrames(e, 30);
    EXPECT_EQ(r.steps, (std::vector<std::string>{"begin"}));
}

TEST(Routines, DeactivatingAParentEndsRoutinesBelow) {
    Engine e;
    auto& p = GameObject::Create("p");
    auto& r = GameObject::Create("c", &p.transform()).AddComponent<Runner>();
    r.StartCoroutine(r.Seconds(0.1f));
    // Off and on again with no Tick between: the routine must end in the call itself, not when a
    // later frame notices the state.
    p.SetActive(false);
    p.SetActive(true);
    RunFrames(e, 30);
    EXPECT_EQ(r.steps.size(), 1u);
}

TEST(Routines, StartOnAnInactiveObjectStartsNothing) {
    Engine e;
    auto& o = GameObject::Create("gun");
    auto& r = o.AddComponent<Runner>();
    o.SetActive(false);
    LogCapture log;
    RoutineHandle h = r.StartCoroutine(r.Seconds(0.1f));
    EXPECT_FALSE(h.IsRunning());
    // Not even "begin" is written: calling Seconds only creates the routine, and its body waits
    // for StartCoroutine to run it.
    EXPECT_TRUE(r.steps.empty());
    EXPECT_EQ(log.Count("'gun' is inactive"), 1);
}

TEST(Routines, StopByHandleAndDisableKeepsRunning) {
    Engine e;
    auto& r = GameObject::Create("o").AddComponent<Runner>();
    RoutineHandle a = r.StartCoroutine(r.Seconds(0.1f));
    RoutineHandle b = r.StartCoroutine(r.Realtime(0.1f));
    a.Stop();
    a.Stop();             // twice is harmless
    r.SetEnabled(false);  // disabling the component does not end routines
    RunFrames(e, 10);
    EXPECT_EQ(r.steps, (std::vector<std::string>{"begin", "realtime"}));
    EXPECT_FALSE(b.IsRunning());
}

TEST(Routines, DestroyEndsRoutines) {
    Engine e;
    auto& o = GameObject::Create("o");
    auto& r = o.AddComponent<Runner>();
    RoutineHandle h = r.StartCoroutine(r.Seconds(0.05f));
    Object::Destroy(o);
    // The object lives on until the end of the frame, but its routines end with the request to
    // destroy it.
    EXPECT_FALSE(h.IsRunning());
    RunFrames(e, 10);
    EXPECT_EQ(e.Routines().RunningCount(), 0u);
}

TEST(Routines, AwaitingAChildRoutineResumesWhenItEnds) {
    Engine e;
    auto& r = GameObject::Create("o").AddComponent<Runner>();
    r.StartCoroutine(r.Parent());
    // Awaiting the child starts it at once, so both begin entries are written within
    // StartCoroutine.
    EXPECT_EQ(r.steps, (std::vector<std::string>{"parent begin", "child begin"}));
    RunFrames(e, 8);
    EXPECT_EQ(r.steps, (std::vector<std::string>{"parent begin", "child begin", "child end", "parent end"}));
}

TEST(Routines, WaitUntilAndExceptionsInRoutines) {
    Engine e;
    auto& r = GameObject::Create("thrower").AddComponent<Runner>();
    bool flag = false;
    r.StartCoroutine(r.Until(&flag));
    RunFrames(e, 3);
    EXPECT_TRUE(r.steps.empty());
    flag = true;
    // One frame is enough once the flag is set, since the condition is checked again each frame.
    RunFrames(e, 1);
    EXPECT_EQ(r.steps, (std::vector<std::string>{"until"}));

    LogCapture log;
    RoutineHandle h = r.StartCoroutine(r.Throws());
    RunFrames(e, 2);
    EXPECT_TRUE(log.Contains("exception in a routine of 'thrower': routine failed")) << log.Text();
    EXPECT_FALSE(h.IsRunning());
}

TEST(Routines, InvokeCallsAMethodByNameAfterADelay) {
    struct Door : Component {
        int opened = 0;
        void Awake() override {
            // Invoke finds methods by this name, so the call must be registered before the first
            // Invoke. Awake has already run when AddComponent returns here.
            RegisterMethod("Open", [this] { ++opened; });
        }
    };
    Engine e;
    auto& o = GameObject::Create("door");
    auto& d = o.AddComponent<Door>();
    d.Invoke("Open", 0.25f);
    EXPECT_TRUE(d.IsInvoking());
    // 14 frames are 0.233 s, just short of 0.25; 16 are 0.267.
    RunFrames(e, 14);
    EXPECT_EQ(d.opened, 0);
    RunFrames(e, 2);
    EXPECT_EQ(d.opened, 1);

    d.Invoke("Open", 0.1f);
    d.CancelInvoke();
    RunFrames(e, 10);
    EXPECT_EQ(d.opened, 1);

    d.InvokeRepeating("Open", 0.0f, 0.1f);
    RunFrames(e, 20);
    // One call was counted before, so this asks for at least two more in 0.333 s: one with no
    // delay, then one every 0.1 s.
    EXPECT_GE(d.opened, 3);
    o.SetActive(false);  // a delayed call is a routine: it ends with the object
    int before = d.opened;
    o.SetActive(true);
    RunFrames(e, 20);
    EXPECT_EQ(d.opened, before);

    LogCapture log;
    d.Invoke("Close", 0.1f);
    // An unknown name is reported by Invoke itself, not after the delay.
    EXPECT_TRUE(log.Contains("no method named 'Close'"));
}

// A component's routines belong to the engine holding its object, even while another engine is
// the current one (a tool running a second game beside the first).
TEST(Routines, RunOnTheEngineOfTheirObjectNotTheCurrentOne) {
    Engine first;
    auto& r = GameObject::Create("o").AddComponent<Runner>();
    RunFrames(first, 1);
    Engine second;  // now the current engine
    RoutineHandle h = r.StartCoroutine(r.Parent());
    // 0.167 s would be enough to finish the child's 0.1 s wait if this engine ran it.
    RunFrames(second, 10);
    EXPECT_EQ(r.steps, (std::vector<std::string>{"parent begin", "child begin"}))
        << "the other engine ran it";
    RunFrames(first, 10);
    EXPECT_EQ(r.steps.back(), "parent end");
    EXPECT_FALSE(h.IsRunning());

    RoutineHandle stopped = r.StartCoroutine(r.Seconds(1.0f));
    stopped.Stop();
    r.SetEnabled(false);
    r.SetEnabled(true);
    // 1.5 s is past the 1 s wait, so a routine revived by the enable toggle would have added its
    // entry.
    RunFrames(first, 90);
    EXPECT_EQ(r.steps.back(), "begin") << "the stopped routine stays stopped on its own engine";
}
