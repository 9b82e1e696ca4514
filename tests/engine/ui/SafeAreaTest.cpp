// The screen's safe area as the interface sees it: the platform's (or a test's) insets, cut to fit
// the screen; a canvas scaled for the area inside them and never below its minimum points per unit;
// a SafeArea rect that follows them while its siblings keep the whole screen.

#include "engine/ui/SafeArea.h"

#include <algorithm>
#include <cmath>

#include "UiTestSupport.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/RectTransform.h"

namespace engine::uitest {
namespace {

class SafeAreaTest : public UiTest {};

TEST_F(SafeAreaTest, InsetsAreCheckedCutToTheScreenAndATestOverrideWins) {
    LogCapture log;
    Screen::SetSize(100, 200);
    Screen::SetSafeInsets({-5.0f, std::nanf(""), 10.0f, 20.0f});
    EXPECT_EQ(Screen::SafeInsets(), (Screen::Insets{0, 0, 10, 20}));
    EXPECT_EQ(log.Count("is not a distance"), 2) << log.Text();

    Screen::SetSafeInsets({80, 150, 80, 150});  // more than the screen holds: one pixel stays
    const Screen::Insets cut = Screen::SafeInsets();
    EXPECT_NEAR(cut.left + cut.right, 99.0f, 1e-3f);
    EXPECT_NEAR(cut.top + cut.bottom, 199.0f, 1e-3f);
    EXPECT_NEAR(cut.left, cut.right, 1e-3f) << "cut in proportion";

    Screen::OverrideSafeInsets({1, 2, 3, 4});
    Screen::SetSafeInsets({9, 9, 9, 9});
    EXPECT_EQ(Screen::SafeInsets(), (Screen::Insets{1, 2, 3, 4})) << "the override wins over the platform";
    Screen::SetPointScale(0.0f);
    EXPECT_EQ(Screen::PointScale(), 1.0f) << "refused";
    Screen::OverridePointScale(3.0f);
    Screen::SetPointScale(2.0f);
    EXPECT_EQ(Screen::PointScale(), 3.0f);
    Screen::ResetMetrics();
    EXPECT_EQ(Screen::SafeInsets(), Screen::Insets{});
    EXPECT_EQ(Screen::PointScale(), 1.0f);
}

TEST_F(SafeAreaTest, ACanvasScalesForTheSafeAreaAndNeverBelowItsMinimumPoints) {
    Canvas& canvas = UiFactory::CreateCanvas("Canvas");
    canvas.SetScaleMode(Canvas::ScaleMode::FitReference);
    struct Case {
        int w, h;
        Screen::Insets insets;
        float pointScale, minimumPoints, scale;
    };
    const Case cases[] = {
        {1080, 1920, {}, 1, 0, 1.0f},                    // the reference
        {1080, 2120, {0, 100, 0, 100}, 1, 0, 1.0f},      // a notch and a home indicator: the rest fits
        {1080, 1920, {0, 192, 0, 0}, 1, 0, 0.9f},        // a tall notch: the height decides
        {2532, 1170, {141, 0, 141, 63}, 3, 0, 0.5766f},  // sideways, (1170 - 63) / 1920
        {2532, 1170, {}, 3, 1.0f / 3.0f, 1.0f},          // ... with a third of a point a unit at dpr 3
        {800, 450, {}, 1, 1.0f / 3.0f, 1.0f / 3.0f},     // a short window: the minimum
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " top " << c.insets.top);
        Screen::SetSize(c.w, c.h);
        Screen::OverrideSafeInsets(c.insets);
        Screen::OverridePointScale(c.pointScale);
        canvas.SetMinimumPointsPerUnit(c.minimumPoints);
        const float scale = canvas.ScaleFactor();
        EXPECT_NEAR(scale, c.scale, 1e-3f);
        const UiRect whole = canvas.LocalRect(), safe = canvas.SafeLocalRect();
        EXPECT_NEAR(safe.x - whole.x, c.insets.left / scale, 1e-2f);
        EXPECT_NEAR(safe.y - whole.y, c.insets.bottom / scale, 1e-2f);
        EXPECT_NEAR(whole.width - safe.width, (c.insets.left + c.insets.right) / scale, 1e-2f);
    }
    LogCapture log;
    canvas.SetMinimumPointsPerUnit(-1.0f);
    EXPECT_EQ(log.Count("refused"), 1);
}

TEST_F(SafeAreaTest, ASafeAreaRectFollowsTheInsetsWhileItsSiblingCoversTheScreen) {
    Canvas& canvas = UiFactory::CreateCanvas("Canvas");
    RectTransform& dim = UiFactory::CreateRect(canvas.transform(), "Dim", RectLayout::Stretch());
    RectTransform& safeRect = UiFactory::CreateRect(canvas.transform(), "Safe", RectLayout::Stretch());
    safeRect.gameObject().AddComponent<SafeArea>();
    RectTransform& corner = UiFactory::CreateRect(safeRect.transform(), "Corner",
                                                  RectLayout::At({0, 1}, {0, 0}, {100, 100}, {0, 1}));
    auto topLeft = [&] {
        canvas.UpdateLayout();
        const auto c = corner.ScreenCorners();
        return Vector2{std::min({c[0].x, c[1].x, c[2].x, c[3].x}),
                       std::max({c[0].y, c[1].y, c[2].y, c[3].y})};
    };
    Frame();
    EXPECT_NEAR(topLeft().x, 0.0f, 0.01f);
    EXPECT_NEAR(topLeft().y, 1920.0f, 0.01f);

    // A notch on the left in landscape, after a rotation.
    Screen::SetSize(1920, 1080);
    Screen::OverrideSafeInsets({120, 0, 0, 60});
    Frame();
    EXPECT_NEAR(topLeft().x, 120.0f, 0.01f);
    EXPECT_NEAR(topLeft().y, 1080.0f, 0.01f);
    const auto d = dim.ScreenCorners();
    EXPECT_NEAR(std::min({d[0].x, d[1].x, d[2].x, d[3].x}), 0.0f, 0.01f)
        << "the sibling keeps the whole screen";
    EXPECT_NEAR(std::min({d[0].y, d[1].y, d[2].y, d[3].y}), 0.0f, 0.01f);
    EXPECT_EQ(SafeArea::AnchorsFor(1920, 1080, Screen::SafeInsets()),
              (UiRect{120.0f / 1920.0f, 60.0f / 1080.0f, 1.0f - 120.0f / 1920.0f, 1.0f - 60.0f / 1080.0f}));
}

}  // namespace
}  // namespace engine::uitest
