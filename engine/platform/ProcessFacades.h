#pragma once
// The process-wide facades the game reaches its platform through (Input, Screen, Random, Trace,
// PlayerPrefs, Time, MainThreadQueue), back to how a fresh process has them, in one place: for
// whatever runs one game after another in one process (the test fixtures, the bot's levels).
//
// An engine resets only what belongs to its run (Time and MainThreadQueue) when it starts and
// stops: the app opens the trace, the store and the seed before its engine exists.

#include <cstdint>

namespace engine {

/// The seed a reset gives Random, so a reset process draws the same numbers every time.
inline constexpr std::uint64_t kResetRandomSeed = 5489;

/// What a reset does with the trace file: a run inside a traced process (the validator's levels
/// with --trace) keeps writing to the file its caller opened.
enum class TraceOnReset { Close, Keep };

/// Input without events, pointer captures or recorder; the screen at its default size; Random
/// seeded with `randomSeed`; the trace file closed unless kept (listeners stay with whoever added
/// them); the store closed and empty; the clock at an engine's start; no queued main-thread task.
void ResetProcessFacades(std::uint64_t randomSeed = kResetRandomSeed,
                         TraceOnReset trace = TraceOnReset::Close);

}  // namespace engine
