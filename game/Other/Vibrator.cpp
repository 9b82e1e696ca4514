/*
 * On Android the first Vibrate call runs Initialise, which looks up the vibrator service over JNI
 * and keeps it for later calls; when the service or the call fails, the default vibration takes
 * over. Elsewhere requests go straight to the platform.
 */
#include "game/Other/Vibrator.h"

#include "engine/platform/Vibration.h"

#ifdef __ANDROID__
#include <SDL.h>
#include <SDL_system.h>

#include "engine/core/Log.h"
#endif

namespace Other {

#ifdef __ANDROID__

void Vibrator::Initialise() {
    // Set before the lookup, so a failed attempt is not repeated: later calls find vibrator null
    // and use the fallback.
    initialised = true;
    auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
    auto activity = static_cast<jobject>(SDL_AndroidGetActivity());
    if (!env || !activity) {
        engine::Log::Warning("Vibrator: no Android activity; the plain vibration is used");
        return;
    }
    jclass activityClass = env->GetObjectClass(activity);
    // Local references do not outlast the native call, so what is kept in static fields needs
    // global ones.
    playerActivityClass = static_cast<jclass>(env->NewGlobalRef(activityClass));
    currentActivity = env->NewGlobalRef(activity);
    jmethodID getSystemService =
        env->GetMethodID(activityClass, "getSystemService", "(Ljava/lang/String;)Ljava/lang/Object;");
    jstring name = env->NewStringUTF("vibrator");
    jobject service = getSystemService ? env->CallObjectMethod(activity, getSystemService, name) : nullptr;
    // A missing method or a throwing call leaves a Java exception pending, which must be cleared
    // before ordinary JNI calls continue.
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        service = nullptr;
    }
    if (service) {
        vibrator = env->NewGlobalRef(service);
        env->DeleteLocalRef(service);
    } else {
        engine::Log::Warning(
            "Vibrator: the Android vibrator service is not available; the plain vibration is used");
    }
    env->DeleteLocalRef(name);
    env->DeleteLocalRef(activityClass);
    env->DeleteLocalRef(activity);
}

void Vibrator::Vibrate(std::int64_t milliseconds) {
    if (!initialised) Initialise();
    auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
    bool ok = false;
    if (env && vibrator) {
        jclass vibratorClass = env->GetObjectClass(vibrator);
        // The signature (J)V selects the overload that takes one Java long and returns nothing.
        jmethodID vibrate = env->GetMethodID(vibratorClass, "vibrate", "(J)V");
        if (vibrate) {
            env->CallVoidMethod(vibrator, vibrate, static_cast<jlong>(milliseconds));
            ok = !env->ExceptionCheck();
        }
        // A pending Java exception would surface in some unrelated later JNI call.
        if (env->ExceptionCheck()) env->ExceptionClear();
        env->DeleteLocalRef(vibratorClass);
    }
    // Covers a missing service, a missing method and a throwing call alike; the requested duration
    // is not passed on.
    if (!ok) engine::Vibration::VibrateDefault();
}

#else

// Off Android there is no vibrator service to ask: the platform's vibration takes the request.
void Vibrator::Vibrate(std::int64_t milliseconds) {
    engine::Vibration::Vibrate(milliseconds);
}

#endif

void Vibrator::DefaultVibration() {
    Vibrate(10);
}

}  // namespace Other
