#include "engine/platform/Vibration.h"

#include <algorithm>

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"

#ifdef __ANDROID__
#include <jni.h>
#endif
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {
namespace {

struct VibrationState {
    int requests = 0;
    std::int64_t lastMilliseconds = 0;
#ifndef __ANDROID__
    bool hapticTried = false;  // the subsystem and the device are looked for once, not per request
    bool subsystemUp = false;
    SDL_Haptic* haptic = nullptr;
#endif
};

VibrationState& State() {
    static VibrationState s;
    return s;
}

#ifdef __ANDROID__

// The one JNI vibrate call: the length as a Java long (the app needs the VIBRATE permission). Any
// exception is cleared so it cannot surface later in an unrelated JNI call.
bool CallVibrate(jobject vibrator, std::int64_t milliseconds) {
    auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
    if (!env || !vibrator) return false;
    bool ok = false;
    jclass vibratorClass = env->GetObjectClass(vibrator);
    jmethodID vibrate = env->GetMethodID(vibratorClass, "vibrate", "(J)V");
    if (vibrate && !env->ExceptionCheck()) {
        env->CallVoidMethod(vibrator, vibrate, static_cast<jlong>(milliseconds));
        ok = !env->ExceptionCheck();
    }
    if (env->ExceptionCheck()) env->ExceptionClear();
    env->DeleteLocalRef(vibratorClass);
    return ok;
}

bool Drive(std::int64_t milliseconds) {
    // Looked up once: the service lives as long as the activity, which is the process here.
    static const Vibration::AndroidHandles handles = Vibration::FindAndroidVibrator();
    const bool ok = CallVibrate(handles.vibrator, milliseconds);
    if (!ok) Log::Debug("vibration: the vibrator service refused {} ms", milliseconds);
    return ok;
}

#elif defined(__EMSCRIPTEN__)

// In a page: the Vibration API where the browser has it (phones' Chrome and Firefox; not iOS
// Safari, nor desktops without a motor). It refuses before the first touch, as browsers keep
// vibration for pages the player has touched.
// The bodies below are JavaScript: clang-format would split its === and !==.
// clang-format off
EM_JS(int, slowshot_vibrate, (double milliseconds), {
    if (typeof navigator === 'undefined' || typeof navigator.vibrate !== 'function') return -1;
    return navigator.vibrate(milliseconds) ? 1 : 0;
});

bool PageCanVibrate() {
    return EM_ASM_INT({ return typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function'; }) != 0;
}
// clang-format on

bool Drive(std::int64_t milliseconds) {
    const int result = slowshot_vibrate(double(milliseconds));
    if (result < 0)
        Log::Debug("vibration: {} ms (this browser has no vibration)", milliseconds);
    else if (result == 0)
        Log::Debug("vibration: the browser refused {} ms", milliseconds);
    return result > 0;
}

#else

SDL_Haptic* OpenHaptic() {
    VibrationState& s = State();
    if (s.hapticTried) return s.haptic;
    s.hapticTried = true;
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
        Log::Debug("vibration: no haptic support here ({})", SDL_GetError());
        return nullptr;
    }
    s.subsystemUp = true;
    for (int i = 0; i < SDL_NumHaptics(); ++i) {
        SDL_Haptic* h = SDL_HapticOpen(i);
        if (!h) continue;
        if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
            Log::Info("vibration: rumble on haptic device '{}'", SDL_HapticName(i) ? SDL_HapticName(i) : "?");
            s.haptic = h;
            return h;
        }
        SDL_HapticClose(h);
    }
    Log::Debug("vibration: no haptic device with rumble; vibration requests are counted only");
    return nullptr;
}

bool Drive(std::int64_t milliseconds) {
    SDL_Haptic* h = OpenHaptic();
    if (!h) {
        Log::Debug("vibration: {} ms (no motor)", milliseconds);
        return false;
    }
    if (SDL_HapticRumblePlay(h, 0.75f, static_cast<Uint32>(milliseconds)) != 0) {
        Log::Debug("vibration: rumble of {} ms failed ({})", milliseconds, SDL_GetError());
        return false;
    }
    return true;
}

#endif

void Count(std::int64_t milliseconds, const char* kind) {
    VibrationState& s = State();
    ++s.requests;
    s.lastMilliseconds = milliseconds;
    if (Trace::Enabled()) Trace::Emit("vibrate", {{"ms", milliseconds}, {"kind", kind}});
}

// The length a timed request runs for, or 0 when it is refused (log line either way).
std::int64_t Checked(std::int64_t milliseconds) {
    if (milliseconds <= 0) {
        Log::Warning("vibration: refused a request of {} ms (must be positive)", milliseconds);
        return 0;
    }
    if (milliseconds > Vibration::kMaxMilliseconds) {
        Log::Warning("vibration: a request of {} ms is cut to {} ms", milliseconds,
                     Vibration::kMaxMilliseconds);
        return Vibration::kMaxMilliseconds;
    }
    return milliseconds;
}

}  // namespace

#ifdef __ANDROID__

Vibration::AndroidHandles Vibration::FindAndroidVibrator() {
    AndroidHandles handles;
    auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
    auto activity = env ? static_cast<jobject>(SDL_AndroidGetActivity()) : nullptr;
    if (!env || !activity) {
        if (env && env->ExceptionCheck()) env->ExceptionClear();
        Log::Warning("vibration: no Android activity; the vibrator service cannot be reached");
        return handles;
    }
    jclass activityClass = env->GetObjectClass(activity);
    handles.activityClass = static_cast<jclass>(env->NewGlobalRef(activityClass));
    handles.activity = env->NewGlobalRef(activity);
    jmethodID getSystemService =
        env->GetMethodID(activityClass, "getSystemService", "(Ljava/lang/String;)Ljava/lang/Object;");
    jstring name = nullptr;
    jobject service = nullptr;
    if (getSystemService && !env->ExceptionCheck()) name = env->NewStringUTF("vibrator");
    if (name && !env->ExceptionCheck()) service = env->CallObjectMethod(activity, getSystemService, name);
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        service = nullptr;
    }
    if (service) {
        handles.vibrator = env->NewGlobalRef(service);
        env->DeleteLocalRef(service);
    } else {
        Log::Warning("vibration: the Android vibrator service is not available");
    }
    if (name) env->DeleteLocalRef(name);
    env->DeleteLocalRef(activityClass);
    env->DeleteLocalRef(activity);
    return handles;
}

bool Vibration::VibrateThrough(jobject vibrator, std::int64_t milliseconds) {
    milliseconds = Checked(milliseconds);
    // A refused length is not a failed call: there is nothing to fall back to.
    if (milliseconds == 0) return true;
    Count(milliseconds, "timed");
    return CallVibrate(vibrator, milliseconds);
}

#endif

void Vibration::Vibrate(std::int64_t milliseconds) {
    milliseconds = Checked(milliseconds);
    if (milliseconds == 0) return;
    Count(milliseconds, "timed");
    Drive(milliseconds);
}

void Vibration::VibrateDefault() {
    Count(kDefaultMilliseconds, "default");
    Drive(kDefaultMilliseconds);
}

int Vibration::RequestCount() {
    return State().requests;
}

std::int64_t Vibration::LastMilliseconds() {
    return State().lastMilliseconds;
}

bool Vibration::HasMotor() {
#ifdef __ANDROID__
    return true;
#elif defined(__EMSCRIPTEN__)
    return PageCanVibrate();
#else
    return State().haptic != nullptr;
#endif
}

void Vibration::Shutdown() {
#ifndef __ANDROID__
    VibrationState& s = State();
    if (s.haptic) {
        SDL_HapticRumbleStop(s.haptic);
        SDL_HapticClose(s.haptic);
        s.haptic = nullptr;
    }
    if (s.subsystemUp) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    s.subsystemUp = false;
    s.hapticTried = false;
#endif
}

void Vibration::ResetForTests() {
    VibrationState& s = State();
    s.requests = 0;
    s.lastMilliseconds = 0;
}

}  // namespace engine
