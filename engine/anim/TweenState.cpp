/*
 * Moves tweens, sequences and bare callbacks along their own time. Advance sets the elapsed time,
 * waits out the delay and hands over by kind; a sequence gives each item the time since that
 * item's start through the same Advance, so sequences nest. A state ends as either complete or
 * killed, and Done covers both. Setters and callbacks are game code that may end the very state
 * being stepped, which is why sequences look at Done again after running their items.
 */
#include "engine/anim/TweenState.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Setters and completion callbacks are game code: an exception there is logged and the other
// tweens go on. Returns false when `fn` threw.
template <typename F>
bool Guarded(const char* what, F&& fn) {
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        Log::Error("tween {}: exception: {}", what, e.what());
    } catch (...) {
        Log::Error("tween {}: unknown exception", what);
    }
    return false;
}

}  // namespace

// A forever loop inside a sequence counts as one play, since an infinite item would give the
// timeline no end.
int TweenState::LoopCount() const {
    if (loops < 0) return inSequence ? 1 : -1;
    return std::max(loops, 1);
}

// With a delay of 0.5, a duration of 2 and 3 loops this is 6.5: the delay is paid once, not per
// loop.
double TweenState::Length() const {
    if (kind == Kind::Callback) return 0.0;
    const int n = LoopCount();
    if (n < 0) return std::numeric_limits<double>::infinity();
    const double body = kind == Kind::Sequence ? TimelineLength() : duration;
    return delay + body * double(n);
}

double TweenState::TimelineLength() const {
    double end = intervalEnd;
    for (const auto& item : items) end = std::max(end, item.start + item.tween->Length());
    return end;
}

// An even number of Yoyo loops ends where it began: 2 loops give 0, 3 give 1. A forever loop has
// no last play and gives 1.
float TweenState::FinalFraction() const {
    const int n = LoopCount();
    return loopType == LoopType::Yoyo && n > 0 && n % 2 == 0 ? 0.0f : 1.0f;
}

void TweenState::ApplyProgress(double fraction) {
    if (!apply) return;
    const float eased = EaseValue(ease, float(fraction));
    // A setter that throws would throw every frame: the tween is dropped after the first time.
    if (!Guarded("setter (the tween is dropped)", [&] { apply(eased); })) Kill(false);
}

void TweenState::Complete() {
    // Set before the callback runs, so a Kill or Advance made from inside it returns at once.
    complete = true;
    if (onComplete) Guarded("OnComplete", [&] { onComplete(); });
}

void TweenState::Advance(double to) {
    if (Done()) return;
    if (TargetGone()) {
        // Dies quietly with its object: no end value, no callback.
        Kill(false);
        return;
    }
    elapsed = std::max(to, 0.0);
    if (elapsed < delay) return;
    switch (kind) {
        case Kind::Callback:
            Complete();
            return;
        case Kind::Tween:
            AdvanceTween();
            return;
        case Kind::Sequence:
            AdvanceSequence();
            return;
    }
}

void TweenState::AdvanceTween() {
    // Read once, after the delay, so the start values include whatever earlier tweens have done by
    // then.
    if (!started) {
        started = true;
        if (capture) capture();
    }
    const double t = elapsed - delay;
    const int n = LoopCount();
    // Testing the duration first also keeps the divisions below from dividing by zero; such a
    // tween ends at once even when set to loop forever.
    if (duration <= 0.0 || (n > 0 && t >= duration * double(n))) {
        ApplyProgress(FinalFraction());
        if (!killed) Complete();
        return;
    }
    // With a duration of 2 and t at 2.5, loop is 1 and fraction 0.25; Yoyo plays that odd loop
    // backwards, giving 0.75.
    const double loop = std::floor(t / duration);
    double fraction = (t - loop * duration) / duration;
    if (loopType == LoopType::Yoyo && std::fmod(loop, 2.0) != 0.0) fraction = 1.0 - fraction;
    ApplyProgress(fraction);
}

void TweenState::AdvanceItems(double to) {
    // By index and by copy: a callback may append to this very sequence.
    for (std::size_t i = 0; i < items.size(); ++i) {
        Item item = items[i];
        TweenState& child = *item.tween;
        if (child.Done() || to < item.start) continue;
        // Capped at the item's length, so a long step lands on its exact end: an item of length 2
        // starting at 1 gets 2, not 4, when `to` is 5.
        child.Advance(std::min(to - item.start, child.Length()));
        if (Done()) return;
    }
}

void TweenState::Rewind() {
    // Last item first, so where items share a property the earliest start value wins.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        TweenState& child = *it->tween;
        // A killed item stays out of later loops. `started` is left set on the others, so they
        // replay from the start values first captured.
        if (child.killed) continue;
        if (child.kind == Kind::Tween && child.started) child.ApplyProgress(0.0);
        child.elapsed = 0;
        child.complete = false;
    }
}

void TweenState::AdvanceSequence() {
    started = true;
    const double length = TimelineLength();
    const double local = elapsed - delay;
    const int n = LoopCount();
    // Without this branch a forever sequence of no length would spin in the loop below, as its
    // local time could never fall short of the length.
    if (length <= 0.0) {
        AdvanceItems(0.0);
        if (!Done()) Complete();
        return;
    }
    // One step may cross several loops. With length 2 and local time 5, a forever sequence plays
    // loops 0 and 1 to their ends, rewinding after each, then loop 2 up to 1, so no item is
    // skipped. The last loop is not rewound, which leaves the end values in place.
    while (true) {
        const double loopStart = double(loopIndex) * length;
        AdvanceItems(std::min(local - loopStart, length));
        if (Done()) return;
        if (local - loopStart < length) return;
        ++loopIndex;
        if (n > 0 && loopIndex >= n) {
            Complete();
            return;
        }
        Rewind();
    }
}

void TweenState::Kill(bool completeIt) {
    if (Done()) return;
    // With the target gone, a request to complete becomes a plain stop. A stopped sequence takes
    // its items with it.
    if (!completeIt || TargetGone()) {
        killed = true;
        for (auto& item : items) item.tween->Kill(false);
        return;
    }
    switch (kind) {
        case Kind::Callback:
            break;
        case Kind::Tween:
            if (!started) {
                started = true;
                if (capture) capture();
            }
            ApplyProgress(FinalFraction());
            if (killed) return;
            break;
        case Kind::Sequence:
            started = true;
            AdvanceItems(TimelineLength());
            if (Done()) return;
            break;
    }
    Complete();
}

}  // namespace engine
