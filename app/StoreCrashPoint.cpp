/*
 * Lets a crash test cut the process off at a chosen moment of saving. The environment is read
 * once, at installation, and a hook on the store then counts and traces the steps. The count lives
 * in the hook and starts at zero when it is installed.
 */
#include "app/StoreCrashPoint.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/prefs/PrefsStore.h"

namespace app {

void InstallStoreCrashPoint(engine::PrefsStore& store) {
    const char* text = std::getenv(kCrashAtStoreStepVariable);
    if (text == nullptr || *text == '\0') return;
    char* end = nullptr;
    const long long at = std::strtoll(text, &end, 10);
    // Text left over after the number is refused too, so 3x sets no crash point.
    if (*end != '\0' || at < 1) {
        engine::Log::Warning("{}='{}' is not a step number (1 or more); no crash point is set",
                             kCrashAtStoreStepVariable, text);
        return;
    }
    engine::Log::Info("crash test: the process is killed before store step {}", at);
    store.SetStepHook([at, count = 0LL](const engine::PrefsStore::DiskStep& step) mutable {
        const bool write = step.kind == engine::PrefsStore::DiskStep::Kind::Write;
        // Numbered in the trace, so a test can pick the steps of the moment it wants to cut.
        ++count;
        engine::Trace::Emit(
            "store_step",
            {{"n", count}, {"kind", write ? "write" : "commit"}, {"key", write ? *step.key : std::string()}});
        if (count < at) return;
        std::fprintf(stderr, "slowshot: crash test: killed before store step %lld (%s%s%s)\n", at,
                     write ? "write of '" : "commit", write ? step.key->c_str() : "", write ? "'" : "");
        // SIGKILL cannot be caught, so no destructor or exit handler gets to close the store.
        std::raise(SIGKILL);
    });
}

}  // namespace app
