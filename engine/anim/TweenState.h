#pragma once
// The shared state behind Tween and Sequence handles, stepped by TweenSystem. Engine-internal:
// game code holds handles, never this.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/anim/Ease.h"
#include "engine/core/Callback.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine {

/// How a looping tween starts each new loop.
enum class LoopType {
    Restart,  ///< from its start value again
    Yoyo,     ///< back and forth: every second loop plays in reverse
};

struct TweenState {
    enum class Kind { Tween, Sequence, Callback };
    struct Item {
        double start = 0;
        std::shared_ptr<TweenState> tween;
    };

    Kind kind = Kind::Tween;
    double duration = 0;
    double delay = 0;
    double elapsed = 0;  // including the delay
    int loops = 1;       // plays in all; negative: forever
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    bool unscaled = false;
    std::int64_t createdFrame = 0;  // steps begin with the frame after this one

    bool hasTarget = false;
    Ref<GameObject> target;
    std::function<void()> capture;     // reads start values when the tween first plays
    std::function<void(float)> apply;  // writes the value at eased progress
    Action onComplete;

    bool started = false;
    bool complete = false;
    bool killed = false;
    bool inSequence = false;

    // Sequences: items on a timeline, their loops restarting the whole timeline.
    std::vector<Item> items;
    double intervalEnd = 0;
    double lastStart = 0;
    int loopIndex = 0;

    bool Done() const { return complete || killed; }
    /// The tween was linked to an object that is gone or being destroyed.
    bool TargetGone() const { return hasTarget && (!target || target->IsDestroyRequested()); }
    /// Plays counted for timing: at least one; forever (-1) only outside a sequence.
    int LoopCount() const;
    /// Delay plus all loops; infinity for a standalone tween looping forever.
    double Length() const;
    /// A sequence's timeline length (end of its last item or interval).
    double TimelineLength() const;

    /// Moves to `elapsed` seconds since the tween was started (delay included) and applies it;
    /// completes, calls back, or dies quietly with its target as that time asks.
    void Advance(double to);
    void Step(double dt) { Advance(elapsed + dt); }
    /// Ends now: with `complete`, jumps to the end value (a forever loop ends its current loop)
    /// and calls back; otherwise stops where it is without a call.
    void Kill(bool complete);

private:
    void AdvanceTween();
    void AdvanceSequence();
    void AdvanceItems(double to);
    void Rewind();
    void ApplyProgress(double fraction);
    float FinalFraction() const;
    void Complete();
};

}  // namespace engine
