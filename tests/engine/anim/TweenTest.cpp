/*
 * These tests step a real Engine through fixed 1/60 s frames and check what tweens and sequences
 * leave behind: transform values, variables written by setters, and callback counts. The fixture
 * holds the engine, a target object called box and a completion counter, and Frames moves the
 * clock, so a number of frames stands for a known time. Values read in mid-flight are compared
 * within a tolerance, while landed values are mostly compared exactly, because an ended tween must
 * leave its precise end value. Where a duration and a frame count would meet on the boundary,
 * several tests run one frame extra.
 */
#include "engine/anim/Tween.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/Sequence.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

// Thirty of these make half a second and sixty make one, which is how the frame counts below turn
// into tween times.
constexpr double kFrame = 1.0 / 60.0;

class TweenTest : public ::testing::Test {
protected:
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Tick(kFrame);
    }
    // Members are built in declaration order, so the engine exists before GameObject::Create runs
    // for box. Keep it first.
    Engine engine;
    // Only a reference: the fixture never deletes the object, and a test that destroys it must not
    // touch box once it is gone.
    GameObject& box = GameObject::Create("box");
    int completions = 0;
    // The action captures the fixture, so several tweens in one test add to the same counter, and
    // it must not be called after the fixture has gone.
    Action Count() {
        return [this] { ++completions; };
    }
};

TEST(EaseTest, EveryEaseStartsAtZeroEndsAtOneAndBendsAsNamed) {
    struct Case {
        Ease ease;
        float half;
    };
    // At the halfway point a sine ease has turned 45 degrees: OutSine gives sin 45 = 0.7071 and
    // InSine gives 1 - cos 45 = 0.2929. Both can use this one number because sine and cosine are
    // equal there.
    const float s45 = std::sin(Mathf::kPi / 4.0f);
    const Case cases[] = {
        {Ease::Linear, 0.5f},     {Ease::InQuad, 0.25f},      {Ease::OutQuad, 0.75f},
        {Ease::InOutQuad, 0.5f},  {Ease::InCubic, 0.125f},    {Ease::OutCubic, 0.875f},
        {Ease::InOutCubic, 0.5f}, {Ease::InSine, 1.0f - s45}, {Ease::OutSine, s45},
        {Ease::InOutSine, 0.5f},
    };
    for (const Case& c : cases) {
        // The ends are compared exactly, since a tween relies on them to land on its end value
        // without a rounding error.
        EXPECT_EQ(EaseValue(c.ease, 0.0f), 0.0f) << int(c.ease);
        EXPECT_EQ(EaseValue(c.ease, 1.0f), 1.0f) << int(c.ease);
        EXPECT_NEAR(EaseValue(c.ease, 0.5f), c.half, 1e-5f) << int(c.ease);
        // Input outside 0 to 1 is clamped, so a step that overshoots the duration cannot push a
        // value past its end.
        EXPECT_EQ(EaseValue(c.ease, -0.5f), 0.0f);
        EXPECT_EQ(EaseValue(c.ease, 1.5f), 1.0f);
    }
    // All in-out eases pass through 0.5 at the middle, so that point cannot tell them apart; a
    // quarter point can. Here 2 * 0.25 * 0.25 = 0.125.
    EXPECT_NEAR(EaseValue(Ease::InOutQuad, 0.25f), 0.125f, 1e-6f);
    // The upper half mirrors the lower one: 1 - 4 * 0.25^3 = 0.9375.
    EXPECT_NEAR(EaseValue(Ease::InOutCubic, 0.75f), 0.9375f, 1e-6f);
}

TEST_F(TweenTest, MoveTakesItsDurationInGameTimeAndLandsExactly) {
    box.transform().SetPosition({0, 1, 0});
    Tween t = Tween::Move(box.transform(), {6, 1, 0}, 1.0f).SetEase(Ease::Linear).OnComplete(Count());
    Frames(30);
    EXPECT_NEAR(box.transform().Position().x, 3.0f, 1e-3f);
    // Frame 59 of 60: the tween must not end or call back a frame early.
    Frames(29);
    EXPECT_TRUE(t.IsActive());
    EXPECT_EQ(completions, 0);
    Frames(1);
    EXPECT_EQ(box.transform().Position(), Vector3(6, 1, 0));
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(t.IsComplete());
    // More frames after the end must neither repeat the callback nor keep the tween in the active
    // count.
    Frames(5);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, TimeScaleStretchesGameTweensAndUnscaledOnesIgnoreIt) {
    GameObject& hud = GameObject::Create("hud");
    Tween game = Tween::MoveX(box.transform(), 1.0f, 0.5f);
    // SetUpdate(true) puts this tween on unscaled time, so it is the one that ignores the scale
    // set on the next line.
    Tween ui = Tween::Scale(hud.transform(), 2.0f, 0.5f).SetUpdate(true);
    Time::SetTimeScale(0.5f);
    // Half a second of real time but only a quarter of a second of game time: the unscaled tween
    // is over and the game one is halfway.
    Frames(30);
    EXPECT_TRUE(game.IsActive());
    EXPECT_FALSE(ui.IsActive());
    EXPECT_EQ(hud.transform().LocalScale(), Vector3(2, 2, 2));
    Frames(30);
    EXPECT_FALSE(game.IsActive());

    Tween paused = Tween::MoveX(box.transform(), 5.0f, 0.5f);
    // At scale zero game time stands still, so a hundred frames leave x at 1, where the first
    // tween put it.
    Time::SetTimeScale(0.0f);
    Frames(100);
    EXPECT_TRUE(paused.IsActive());
    EXPECT_FLOAT_EQ(box.transform().Position().x, 1.0f);
}

// A tween made during a frame counts from the next one, exactly like a routine's wait.
struct Starter : Component {
    Tween tween;
    bool waited = false;
    // -1 means not finished yet; frame numbers are recorded here so that the two endings can be
    // compared exactly.
    std::int64_t tweenDone = -1;
    std::int64_t waitDone = -1;
    void Update() override {
        // An empty handle tests false, so the first Update falls through and starts the tween and
        // the wait in the same call. Both must begin on the same frame for the comparison to mean
        // anything.
        if (tween) return;
        tween = Tween::MoveY(transform(), 2.0f, 1.0f).OnComplete([this] { tweenDone = Time::FrameCount(); });
        StartCoroutine(Wait());
    }
    Routine Wait() {
        co_await WaitForSeconds(1.0f);
        waitDone = Time::FrameCount();
    }
};

TEST_F(TweenTest, ATweenMadeInUpdateEndsOnTheSameFrameAsAnEqualWait) {
    Starter& s = box.AddComponent<Starter>();
    Frames(70);
    // Without this check, two endings that never happened would both be -1 and compare as equal.
    ASSERT_GT(s.waitDone, 0);
    EXPECT_EQ(s.tweenDone, s.waitDone);
}

TEST_F(TweenTest, LoopsRestartYoyoOrRunForever) {
    float restart = -1, yoyo = -1, forever = -1;
    int yoyoDone = 0;
    Tween::Value(0, 1, 0.5f, [&](float v) { restart = v; })
        .SetEase(Ease::Linear)
        .SetLoops(3)
        .OnComplete(Count());
    // On the second loop the value runs backwards, so a fifth of the way in it reads 1 - 0.2 = 0.8
    // where the restarting tween reads 0.2.
    Tween::Value(0, 1, 0.5f, [&](float v) { yoyo = v; })
        .SetEase(Ease::Linear)
        .SetLoops(2, LoopType::Yoyo)
        .OnComplete([&] { ++yoyoDone; });
    // A loop count of -1 never ends. It shares the completion counter, so a callback from it would
    // upset the counts checked below.
    Tween endless = Tween::Value(0, 1, 0.5f, [&](float v) { forever = v; }).SetLoops(-1).OnComplete(Count());
    Frames(36);  // 0.6 s: the second loop, a fifth in
    EXPECT_NEAR(restart, 0.2f, 1e-3f);
    EXPECT_NEAR(yoyo, 0.8f, 1e-3f);
    Frames(24);  // 1.0 s
    EXPECT_EQ(yoyoDone, 1);
    EXPECT_EQ(yoyo, 0.0f);  // an even number of yoyo loops ends where it began
    // The three-loop tween has a loop to go here: OnComplete fires after the last loop, not after
    // each one.
    EXPECT_EQ(completions, 0);
    Frames(30);  // 1.5 s
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(restart, 1.0f);
    Frames(600);
    EXPECT_TRUE(endless.IsActive());
    EXPECT_GE(forever, 0.0f);
    endless.Kill();
    EXPECT_FALSE(endless.IsActive());
    EXPECT_EQ(completions, 1);  // Kill does not call back
}

TEST_F(TweenTest, KillCompleteJumpsToTheEndAndKillAllEndsATargetsTweens) {
    Tween move = Tween::Move(box.transform(), {0, 0, 9}, 2.0f).OnComplete(Count());
    Frames(3);
    // Complete acts within the call: the end position and the callback are both there before
    // another frame runs.
    move.Complete();
    EXPECT_EQ(box.transform().Position(), Vector3(0, 0, 9));
    EXPECT_EQ(completions, 1);
    move.Complete();  // already over: nothing more
    EXPECT_EQ(completions, 1);

    Tween a = Tween::Scale(box.transform(), 3.0f, 1.0f);
    Tween b = Tween::MoveX(box.transform(), 1.0f, 1.0f);
    // This tween has no target, so ending the tweens of box must pass it by. The other two are
    // found through the transform they move.
    Tween other = Tween::Value(0, 1, 1.0f, [](float) {});
    EXPECT_EQ(Tween::KillAll(box), 2);
    EXPECT_FALSE(a.IsActive());
    EXPECT_FALSE(b.IsActive());
    EXPECT_TRUE(other.IsActive());
}

TEST_F(TweenTest, OneAxisMovesLeaveTheOtherAxesFree) {
    GameObject& parent = GameObject::Create("parent");
    parent.transform().SetPosition({10, 0, 0});
    box.transform().SetParent(&parent.transform(), false);
    Tween::MoveX(box.transform(), 4.0f, 0.5f, true).SetEase(Ease::Linear);
    Frames(15);
    // The current x is passed back unchanged and only y and z are new. A tween that wrote the
    // whole position would undo them on its next step.
    box.transform().SetLocalPosition(
        {box.transform().LocalPosition().x, 7.0f, -1.0f});  // someone else moves y, z
    Frames(15);
    EXPECT_EQ(box.transform().LocalPosition(), Vector3(4, 7, -1));
    Tween::MoveZ(box.transform(), 20.0f, 0.5f);  // world z
    // The parent stands at x = 10 and the local x is 4, so the world x reads 14, while the z move
    // is given and checked in world space.
    Frames(31);
    EXPECT_EQ(box.transform().Position(), Vector3(14, 7, 20));
}

TEST_F(TweenTest, LookAtTurnsAboutTheVerticalOnly) {
    box.transform().SetPosition({1, 0, 1});
    box.transform().SetRotation(Quaternion::Euler(20, 0, 0));  // pitched down a little
    const float pitchY = box.transform().Forward().y;
    // The target lies 6 to the left and 3 higher. Only the horizontal part of that direction may
    // turn the box, so its forward y has to stay as it was.
    Tween::LookAt(box.transform(), {-5, 3, 1}, 0.3f);  // due left of it
    Frames(19);
    Vector3 f = box.transform().Forward();
    EXPECT_NEAR(f.y, pitchY, 1e-4f);
    // Flattening the vector leaves the heading alone to be compared, without the pitch that was
    // kept on purpose.
    f.y = 0;
    EXPECT_NEAR(Vector3::Angle(f, {-1, 0, 0}), 0.0f, 0.05f);
}

TEST_F(TweenTest, SequencesPlayItemsInTurnWithIntervalsCallbacksAndJoins) {
    std::vector<std::string> log;
    Sequence s = Sequence::Create()
                     .Append(Tween::MoveX(box.transform(), 1.0f, 0.5f).SetEase(Ease::Linear))
                     .Join(Tween::Scale(box.transform(), 3.0f, 0.5f).SetEase(Ease::Linear))
                     .AppendInterval(0.25f)
                     .AppendCallback([&] { log.push_back("callback"); })
                     .Append(Tween::MoveX(box.transform(), 3.0f, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
                         log.push_back("second move");
                     }))
                     .OnComplete([&] { log.push_back("sequence"); });
    // The joined scale overlaps the first move and a callback takes no time: 0.5 + 0.25 + 0.5 =
    // 1.25.
    EXPECT_FLOAT_EQ(s.Duration(), 1.25f);
    Frames(15);
    EXPECT_NEAR(box.transform().Position().x, 0.5f, 1e-3f);
    EXPECT_NEAR(box.transform().LocalScale().x, 2.0f, 1e-3f);  // joined: alongside the first move
    Frames(30);                                                // 0.75 s
    EXPECT_NEAR(box.transform().Position().x, 1.0f, 1e-3f);
    EXPECT_EQ(log, std::vector<std::string>{"callback"});
    // Halfway from 1 to 3 is 2. Had the second move read its start when the sequence was built, at
    // x = 0, it would be at 1.5 here.
    Frames(15);  // 1.0 s: the second move starts from where the first left off
    EXPECT_NEAR(box.transform().Position().x, 2.0f, 1e-3f);
    Frames(16);
    EXPECT_EQ(box.transform().Position().x, 3.0f);
    // Order matters: the last item's own callback comes before that of the sequence.
    EXPECT_EQ(log, (std::vector<std::string>{"callback", "second move", "sequence"}));
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, SequenceLoopsRestartFromTheFirstStartValues) {
    int callbacks = 0;
    Sequence s = Sequence::Create()
                     .Append(Tween::MoveX(box.transform(), 1.0f, 0.25f).SetEase(Ease::Linear))
                     .Append(Tween::MoveX(box.transform(), 2.0f, 0.25f).SetEase(Ease::Linear))
                     .AppendCallback([&] { ++callbacks; })
                     .SetLoops(2)
                     .OnComplete(Count());
    Frames(33);  // 0.55 s: the second pass, a fifth into its first move, which starts from 0 again
    // A first move that started from where the last pass ended would read 1.8 here instead, on its
    // way from 2 down to 1.
    EXPECT_NEAR(box.transform().Position().x, 0.2f, 1e-3f);
    EXPECT_EQ(callbacks, 1);
    // 61 frames in all, just past the two passes of 0.5 s each.
    Frames(28);
    EXPECT_EQ(box.transform().Position().x, 2.0f);
    EXPECT_EQ(callbacks, 2);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, SequencesRefuseTweensThatAlreadyPlayedOrBelongElsewhere) {
    Tween played = Tween::MoveX(box.transform(), 1.0f, 1.0f);
    Frames(2);
    Tween fresh = Tween::MoveY(box.transform(), 1.0f, 1.0f);
    Sequence first = Sequence::Create().Append(fresh);
    // Capturing begins after the one append that is accepted, so the count covers the second
    // sequence only.
    LogCapture log;
    // Three separate reasons to refuse: the first has already run for two frames, the second
    // belongs to another sequence, and the third is an empty handle.
    Sequence second = Sequence::Create().Append(played).Append(fresh).Append(Tween());
    EXPECT_EQ(log.Count("refused"), 3) << log.Text();
    // A refused tween adds no time, and the sequence that owned one keeps it at full length.
    EXPECT_FLOAT_EQ(second.Duration(), 0.0f);
    EXPECT_FLOAT_EQ(first.Duration(), 1.0f);
}

TEST_F(TweenTest, TweensDieQuietlyWithTheirTarget) {
    GameObject& panel = GameObject::Create("panel");
    float value = 0;
    int calls = 0;
    Tween move = Tween::Move(box.transform(), {5, 5, 5}, 1.0f).OnComplete(Count());
    // A value tween has no object of its own; SetTarget is what ties its life to the panel.
    Tween linked = Tween::Value(0, 1, 1.0f,
                                [&](float v) {
                                    value = v;
                                    ++calls;
                                })
                       .SetTarget(panel)
                       .OnComplete(Count());
    Sequence seq =
        Sequence::Create().Append(Tween::Value(0, 1, 1.0f, [](float) {})).SetTarget(box).OnComplete(Count());
    Frames(10);
    Object::Destroy(&box);
    Object::Destroy(&panel);
    const int callsBefore = calls;
    // Two seconds is twice the longest tween, so one that had outlived its target would have
    // completed by now.
    Frames(120);
    EXPECT_FALSE(move.IsActive());
    // Ending with the target is not completing: the handle says neither active nor complete, and
    // no callback runs.
    EXPECT_FALSE(move.IsComplete());
    EXPECT_FALSE(linked.IsActive());
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(calls, callsBefore);  // the destroy frame's own step at most, then nothing
    EXPECT_LT(value, 1.0f);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

struct Listener : Component {
    int heard = 0;
    void Heard() { ++heard; }
};

TEST_F(TweenTest, CallbacksIntoDestroyedComponentsAndThrowingSettersAreContained) {
    GameObject& other = GameObject::Create("listener");
    Listener& l = other.AddComponent<Listener>();
    Tween::Value(0, 1, 0.2f, [](float) {}).OnComplete(Action(&l, &Listener::Heard));
    // The listener goes before the tween ends, so the completion callback comes due for a
    // component that no longer exists and must be dropped without a crash.
    Object::Destroy(&other);
    LogCapture log;
    Tween::Value(0, 1, 0.2f, [](float) { throw std::runtime_error("bad setter"); });
    // Made after the throwing tween, this one has to finish as usual: one bad setter must not stop
    // the others.
    Tween::Value(0, 1, 0.2f, [](float) {}).OnComplete(Count());
    // The tweens last 12 frames. A throwing tween left in place would log on each of them, not
    // once.
    Frames(20);
    EXPECT_EQ(log.Count("bad setter"), 1) << log.Text();  // dropped after throwing once
    EXPECT_EQ(completions, 1);
}

}  // namespace
}  // namespace engine
