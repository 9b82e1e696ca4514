#pragma once
// The bridge to the device's vibrator. On Android it asks the system vibrator service, whose
// handles the engine's Java bridge looks up (engine::Vibration::FindAndroidVibrator), falling
// back to the platform's plain vibration when that call fails; elsewhere it goes straight to the
// platform's vibration (engine::Vibration).

#include <cstdint>

#ifdef __ANDROID__
#include <jni.h>
#endif

namespace Other {

class Vibrator {
public:
    Vibrator() = delete;

    /// Vibrates for `milliseconds` (the platform refuses 0 or less with a log line). Main thread only.
    static void Vibrate(std::int64_t milliseconds);
    /// A 10 ms vibration; the game itself does not call it.
    static void DefaultVibration();

#ifdef __ANDROID__
private:
    /// Filled once, on first use: the player activity class, the current activity and its
    /// "vibrator" system service (global references).
    static void Initialise();
    static inline jclass playerActivityClass = nullptr;
    static inline jobject currentActivity = nullptr;
    static inline jobject vibrator = nullptr;
    static inline bool initialised = false;
#endif
};

}  // namespace Other
