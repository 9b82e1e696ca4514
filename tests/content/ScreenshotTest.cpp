// The first level drawn offscreen: the player, an enemy and the start button are where the
// layout puts them.

#include <gtest/gtest.h>

#include "tests/content/RenderedLevel.h"

namespace ContentTest {
namespace {

TEST(Screenshot, LevelOneStartScreen) {
    RenderedLevel r(1);
    if (!r.SkipReason().empty()) GTEST_SKIP() << r.SkipReason();
    ASSERT_TRUE(r.Level().Load());
    r.Frames(20);
    r.Keep("level1-start");
}

}  // namespace
}  // namespace ContentTest
