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

// The game runs inside SDL's activity; its vibrator service is asked with the length as a Java
// long (the app needs the VIBRATE permission). No JNI call is made while an exception is
// pending, and any exception is cleared so it cannot surface later in unrelated calls.
bool AndroidVibrate(std::int64_t milliseconds) {
    auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
    if (!env) return false;
    auto activity = static_cast<jobject>(SDL_AndroidGetActivity());
    if (!activity) {
        if (env->ExceptionCheck()) env->ExceptionClear();
        return false;
    }
    bool ok = false;
    jclass activityClass = env->GetObjectClass(activity);
    jmethodID getSystemService =
        env->GetMethodID(activityClass, "getSystemService", "(Ljava/lang/String;)Ljava/lang/Object;");
    jstring name = nullptr;
    jobject vibrator = nullptr;
    if (getSystemService && !env->ExceptionCheck()) name = env->NewStringUTF("vibrator");
    if (name && !env->ExceptionCheck()) vibrator = env->CallObjectMethod(activity, getSystemService, name);
    if (vibrator && !env->ExceptionCheck()) {
        jclass vibratorClass = env->GetObjectClass(vibrator);
        jmethodID vibrate = env->GetMethodID(vibratorClass, "vibrate", "(J)V");
        if (vibrate && !env->ExceptionCheck()) {
            env->CallVoidMethod(vibrator, vibrate, static_cast<jlong>(milliseconds));
            ok = !env->ExceptionCheck();
        }
        if (env->ExceptionCheck()) env->ExceptionClear();
        env->DeleteLocalRef(vibratorClass);
    }
    if (env->ExceptionCheck()) env->ExceptionClear();
    if (vibrator) env->DeleteLocalRef(vibrator);
    if (name) env->DeleteLocalRef(name);
    env->DeleteLocalRef(activityClass);
    env->DeleteLocalRef(activity);
    return ok;
}

void Drive(std::int64_t milliseconds) {
    if (!AndroidVibrate(milliseconds))
        Log::Debug("vibration: the vibrator service refused {} ms", milliseconds);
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

void Drive(std::int64_t milliseconds) {
    const int result = slowshot_vibrate(double(milliseconds));
    if (result < 0)
        Log::Debug("vibration: {} ms (this browser has no vibration)", milliseconds);
    else if (result == 0)
        Log::Debug("vibration: the browser refused {} ms", milliseconds);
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

void Drive(std::int64_t milliseconds) {
    SDL_Haptic* h = OpenHaptic();
    if (!h) {
        Log::Debug("vibration: {} ms (no motor)", milliseconds);
        return;
    }
    if (SDL_HapticRumblePlay(h, 0.75f, static_cast<Uint32>(milliseconds)) != 0) {
        Log::Debug("vibration: rumble of {} ms failed ({})", milliseconds, SDL_GetError());
    }
}

#endif

void Accept(std::int64_t milliseconds, const char* kind) {
    VibrationState& s = State();
    ++s.requests;
    s.lastMilliseconds = milliseconds;
    if (Trace::Enabled()) Trace::Emit("vibrate", {{"ms", milliseconds}, {"kind", kind}});
    Drive(milliseconds);
}

}  // namespace

void Vibration::Vibrate(std::int64_t milliseconds) {
    if (milliseconds <= 0) {
        Log::Warning("vibration: refused a request of {} ms (must be positive)", milliseconds);
        return;
    }
    if (milliseconds > kMaxMilliseconds) {
        Log::Warning("vibration: a request of {} ms is cut to {} ms", milliseconds, kMaxMilliseconds);
        milliseconds = kMaxMilliseconds;
    }
    Accept(milliseconds, "timed");
}

void Vibration::VibrateDefault() {
    Accept(kDefaultMilliseconds, "default");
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
