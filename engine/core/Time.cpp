/*
 * Holds the clocks in one State shared by the whole process; the accessors read it in place, and
 * Engine, a friend, can write it through Mutable. Capture and Restore copy the values out and back
 * between frames.
 */
#include "engine/core/Time.h"

#include "engine/core/Log.h"

namespace engine {

Time::State& Time::Mutable() {
    static State state;
    return state;
}

float Time::DeltaTime() {
    const State& s = Mutable();
    return s.inFixedStep ? s.fixedDeltaTime : s.deltaTime;
}
float Time::UnscaledDeltaTime() {
    return Mutable().unscaledDeltaTime;
}
float Time::TimeScale() {
    return Mutable().timeScale;
}
void Time::SetTimeScale(float scale) {
    Mutable().timeScale = scale < 0 ? 0 : scale;
}
float Time::FixedDeltaTime() {
    return Mutable().fixedDeltaTime;
}
void Time::SetFixedDeltaTime(float seconds) {
    // Written as a negation so that NaN, which fails every comparison, is refused too.
    if (!(seconds > 0.0f)) {
        Log::Error("Time: fixed step of {} refused; it stays {}", seconds, Mutable().fixedDeltaTime);
        return;
    }
    Mutable().fixedDeltaTime = seconds;
}
double Time::Now() {
    return Mutable().time;
}
double Time::UnscaledNow() {
    return Mutable().unscaledTime;
}
double Time::UnscaledDeltaSeconds() {
    return Mutable().unscaledDeltaSeconds;
}
Time::Clocks Time::Capture() {
    const State& s = Mutable();
    // Filled by position, so the order must match the fields of Clocks; fixedStepBacklog comes
    // last and keeps its default 0.
    return {s.time,           s.unscaledTime, s.fixedTime, s.timeScale,
            s.fixedDeltaTime, s.frameCount,   s.deltaTime, s.unscaledDeltaSeconds};
}
void Time::Restore(const Clocks& clocks) {
    State& s = Mutable();
    s.time = clocks.time;
    s.unscaledTime = clocks.unscaledTime;
    s.fixedTime = clocks.fixedTime;
    s.timeScale = clocks.timeScale < 0 ? 0 : clocks.timeScale;
    // An unusable step falls back to the default 0.02 rather than to the current one, as
    // SetFixedDeltaTime would.
    s.fixedDeltaTime = clocks.fixedDeltaTime > 0 ? clocks.fixedDeltaTime : 0.02f;
    s.frameCount = clocks.frameCount;
    s.deltaTime = clocks.deltaTime;
    s.unscaledDeltaSeconds = clocks.unscaledDeltaSeconds;
    // Not stored in Clocks, as it is just the rounded form of the double.
    s.unscaledDeltaTime = float(clocks.unscaledDeltaSeconds);
}
std::int64_t Time::FrameCount() {
    return Mutable().frameCount;
}
bool Time::InFixedStep() {
    return Mutable().inFixedStep;
}

void Time::Reset() {
    Mutable() = State{};
}

}  // namespace engine
