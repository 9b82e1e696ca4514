#pragma once
// The two clocks. Game time is real time multiplied by the time scale and drives play; unscaled
// time drives ad overlays, UI feedback and input. The engine loop owns the values; everything
// else reads them here.

#include <cstdint>

namespace engine {

class Time {
public:
    /// Longest scaled frame step, so a hitch never becomes a teleport.
    static constexpr double kMaxDeltaTime = 1.0 / 3.0;

    /// Scaled seconds of this frame; reads FixedDeltaTime() while fixed steps run.
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float TimeScale();
    /// Negative values are clamped to 0 (time stops). 0 stops game time, fixed steps and
    /// every wait on game seconds.
    static void SetTimeScale(float scale);
    /// Fixed physics step in game seconds (0.02 by default).
    static float FixedDeltaTime();
    /// Values at or below zero are refused with a log line.
    static void SetFixedDeltaTime(float seconds);
    /// Game seconds since the engine started.
    static double Now();
    /// Unscaled seconds since the engine started.
    static double UnscaledNow();
    static std::int64_t FrameCount();
    /// True while fixed steps (FixedUpdate, physics, contacts) run.
    static bool InFixedStep();
    /// Back to an engine's start: no time passed, frame 0, time scale 1, the default fixed step.
    static void Reset();
    /// Unscaled seconds of this frame exactly as the loop gave them (UnscaledDeltaTime rounds).
    static double UnscaledDeltaSeconds();

    /// What the clocks hold between frames: a run resumed from them steps its fixed steps on the
    /// same frames, with the same time scale, as the run they were taken from.
    struct Clocks {
        double time = 0;
        double unscaledTime = 0;
        double fixedTime = 0;
        float timeScale = 1;
        float fixedDeltaTime = 0.02f;
        std::int64_t frameCount = 0;
        float deltaTime = 0;              ///< the last frame's, as DeltaTime reads it
        double unscaledDeltaSeconds = 0;  ///< the last frame's, as the loop gave it
        double fixedStepBacklog = 0;      ///< Engine::FixedStepBacklog; Capture and Restore leave it
    };
    static Clocks Capture();
    /// Sets the clocks between frames (before the first frame of an engine, or after a Tick).
    static void Restore(const Clocks& clocks);

private:
    friend class Engine;
    struct State {
        float deltaTime = 0;
        float unscaledDeltaTime = 0;
        float timeScale = 1;
        float fixedDeltaTime = 0.02f;
        double time = 0;
        double unscaledTime = 0;
        double unscaledDeltaSeconds = 0;
        double fixedTime = 0;
        std::int64_t frameCount = 0;
        bool inFixedStep = false;
    };
    static State& Mutable();
};

}  // namespace engine
