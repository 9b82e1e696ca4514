#pragma once
// For crash tests: with SLOWSHOT_CRASH_AT_STORE_STEP=N in the environment, the process kills
// itself (SIGKILL, as the system or a player swiping it away would) just before the Nth step the
// preference store takes on its file (a value written or a commit), counted from the start.
// Each step is also traced ("store_step", numbered). Without the variable nothing is installed.

namespace engine {
class PrefsStore;
}

namespace app {

/// Name of the environment variable.
inline constexpr const char* kCrashAtStoreStepVariable = "SLOWSHOT_CRASH_AT_STORE_STEP";

/// Installs the crash point on `store` when the variable asks for one.
void InstallStoreCrashPoint(engine::PrefsStore& store);

}  // namespace app
