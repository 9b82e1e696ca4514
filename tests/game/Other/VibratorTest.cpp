// The vibration bridge hands its requests to the platform.

#include <gtest/gtest.h>

#include "engine/platform/Vibration.h"
#include "game/Other/Vibrator.h"

namespace {

TEST(Vibrator, PassesTheLengthToThePlatform) {
    engine::Vibration::ResetForTests();
    Other::Vibrator::Vibrate(50);
    EXPECT_EQ(engine::Vibration::LastMilliseconds(), 50);
    Other::Vibrator::DefaultVibration();
    EXPECT_EQ(engine::Vibration::LastMilliseconds(), 10);
    EXPECT_EQ(engine::Vibration::RequestCount(), 2);
}

}  // namespace
