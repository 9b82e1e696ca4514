/*
 * Puts process-wide state back by calling each facade in turn, so one game does not inherit input,
 * random numbers or time from the last. With TraceOnReset::Keep the trace file stays open while
 * the other resets still happen.
 */
#include "engine/platform/ProcessFacades.h"

#include "engine/core/MainThreadQueue.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/input/BackNavigation.h"
#include "engine/input/Input.h"
#include "engine/prefs/PlayerPrefs.h"

namespace engine {

void ResetProcessFacades(std::uint64_t randomSeed, TraceOnReset trace) {
    Input::Reset();  // detaches a recorder too
    Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
    Screen::ResetMetrics();
    BackNavigation::SetOpenLayers(0);
    Random::InitState(randomSeed);
    if (trace == TraceOnReset::Close) Trace::Close();
    PlayerPrefs::Close();
    Time::Reset();
    MainThreadQueue::Clear();
}

}  // namespace engine
