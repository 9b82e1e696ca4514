#pragma once
// The device's vibration motor. On the desktop that is the rumble of a haptic device (a game pad)
// when one is plugged in, opened on first use; without one a request is only a debug log line.
// On Android the request goes to the system vibrator service through JNI; in a page, to the
// browser's navigator.vibrate where it has one. Every accepted request is counted and written to
// the trace (type "vibrate", with its length in ms), so tests and traces see vibrations on
// machines that have no motor. Main thread only.

#include <cstdint>

#ifdef __ANDROID__
#include <jni.h>
#endif

namespace engine {

class Vibration {
public:
    /// Length of the plain device vibration (VibrateDefault).
    static constexpr std::int64_t kDefaultMilliseconds = 400;
    /// Longer requests are cut to this, so a bad value cannot leave the motor running.
    static constexpr std::int64_t kMaxMilliseconds = 5000;

    /// Vibrates for `milliseconds`. Zero or less is refused with a log line and not counted;
    /// more than kMaxMilliseconds is cut down with a log line.
    static void Vibrate(std::int64_t milliseconds);
    /// The plain device vibration: fixed length, no duration asked.
    static void VibrateDefault();

    /// Accepted requests since start (or the last ResetForTests), both kinds.
    static int RequestCount();
    /// Length of the last accepted request in ms; 0 before any.
    static std::int64_t LastMilliseconds();
    /// True when a haptic device with rumble was opened (desktop); always true on Android, where
    /// the system service decides; in a page, when the browser offers vibration.
    static bool HasMotor();

#ifdef __ANDROID__
    /// The handles an Android vibration goes through, as global references kept for the process;
    /// any the lookup could not get is null.
    struct AndroidHandles {
        jclass activityClass = nullptr;  ///< SDL's activity class
        jobject activity = nullptr;      ///< the current activity
        jobject vibrator = nullptr;      ///< its "vibrator" system service
    };
    /// Looks the handles up through JNI: the activity's getSystemService("vibrator"). A missing
    /// activity or service is one log line. Vibrate uses its own lookup; this one is for a
    /// caller that keeps the handles itself.
    static AndroidHandles FindAndroidVibrator();
    /// Vibrates through `vibrator` (from FindAndroidVibrator), with Vibrate's limits, counted and
    /// traced like it. False when the call failed or raised, so the caller can fall back.
    static bool VibrateThrough(jobject vibrator, std::int64_t milliseconds);
#endif

    /// Stops any rumble and closes the haptic device; the next request opens it again.
    static void Shutdown();
    /// Zeroes the counters (tests).
    static void ResetForTests();
};

}  // namespace engine
