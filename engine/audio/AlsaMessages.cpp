#include "engine/audio/AlsaMessages.h"

#include "engine/core/Log.h"

#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#endif

namespace engine {

#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)

namespace {

// libasound's handler type, declared here so that building needs no ALSA headers: SDL loads the
// library at run time, and so do we. The handler is process-wide inside the library, so SDL's
// copy (the same soname, the same loaded object) uses it too.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt,
                                  ...);
using SetErrorHandler = int (*)(AlsaErrorHandler handler);

// ALSA calls this from whichever thread talks to it (SDL's audio thread included); the log is
// thread-safe.
void ToDebugLog(const char* file, int line, const char* function, int err, const char* fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    Log::Debug("ALSA {}:{} ({}): {}{}", file ? file : "?", line, function ? function : "?", text,
               err != 0 ? " [error " + std::to_string(err) + "]" : std::string());
}

}  // namespace

void AlsaMessages::RouteToDebugLog() {
    static bool routed = false;
    if (routed) return;
    routed = true;
    // Kept loaded for the life of the process: the library must not forget the handler between
    // now and SDL's own dlopen of it.
    void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library) return;  // no ALSA here: nothing will print either
    auto set = reinterpret_cast<SetErrorHandler>(dlsym(library, "snd_lib_error_set_handler"));
    if (set) set(&ToDebugLog);
}

#else

void AlsaMessages::RouteToDebugLog() {}

#endif

}  // namespace engine
