#include "game/Other/Vibrator.h"

#include "engine/platform/Vibration.h"

namespace Other {

#ifdef __ANDROID__

void Vibrator::Initialise() {
    initialised = true;
    const engine::Vibration::AndroidHandles handles = engine::Vibration::FindAndroidVibrator();
    playerActivityClass = handles.activityClass;
    currentActivity = handles.activity;
    vibrator = handles.vibrator;
}

void Vibrator::Vibrate(std::int64_t milliseconds) {
    if (!initialised) Initialise();
    if (!engine::Vibration::VibrateThrough(vibrator, milliseconds)) engine::Vibration::VibrateDefault();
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
