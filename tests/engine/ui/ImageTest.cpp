/*
 * Checks the outline an Image draws when only part of it is filled, and the setters that choose
 * that part. The ImageFill tests call the static FillPolygon directly and compare area, order of
 * points and end point; ImageTest goes through a real image on a canvas, where settings are
 * clamped, refused or adjusted to each other. Both test rects are centred on the origin, so the
 * expected vertices can be read off their half sizes. The last test covers sprite shapes given
 * unusable sizes.
 */
#include "engine/ui/Image.h"

#include <cmath>

#include "UiTestSupport.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"

namespace engine::uitest {
namespace {

using Method = Image::FillMethod;
using Origin = Image::FillOrigin;

// Shoelace formula: the cross products of neighbouring points add up to twice the signed area. The
// sign depends on the winding, so the absolute value lets clockwise and counter-clockwise fans be
// compared alike. For kSquare each edge gives 5000, and 20000 / 2 = 10000.
float Area(const std::vector<Vector2>& p) {
    float twice = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Vector2 a = p[i];
        // The modulo closes the outline by joining the last point to the first.
        const Vector2 b = p[(i + 1) % p.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) * 0.5f;
}

struct FillCase {
    const char* name;
    UiRect rect;
    Method method;
    Origin origin;
    bool clockwise;
    float amount;
    float areaFraction;
    Vector2 lastVertex;  // where the fill ends
};

const UiRect kSquare{-50, -50, 100, 100};
const UiRect kWide{-100, -50, 200, 100};

// A straight fill ends at its strip's top-left corner: 0.3 from the right covers x 20..50 and ends
// at (20,50). The radial rows use whole eighths of a turn, which end on a corner or the middle of
// an edge. From the right counter-clockwise, 0.375 passes (50,50) and (0,50) and ends at (-50,50).
const FillCase kFills[] = {
    {"horizontal from the left", kSquare, Method::Horizontal, Origin::Left, true, 0.3f, 0.3f, {-50, 50}},
    {"horizontal from the right", kSquare, Method::Horizontal, Origin::Right, true, 0.3f, 0.3f, {20, 50}},
    {"vertical from the top", kSquare, Method::Vertical, Origin::Top, true, 0.25f, 0.25f, {-50, 50}},
    {"radial from the top, clockwise, to the corner",
     kSquare,
     Method::Radial360,
     Origin::Top,
     true,
     0.125f,
     0.125f,
     {50, 50}},
    {"radial from the top, clockwise, a quarter",
     kSquare,
     Method::Radial360,
     Origin::Top,
     true,
     0.25f,
     0.25f,
     {50, 0}},
    {"radial from the top, counter-clockwise",
     kSquare,
     Method::Radial360,
     Origin::Top,
     false,
     0.25f,
     0.25f,
     {-50, 0}},
    {"radial from the bottom, clockwise, a half",
     kSquare,
     Method::Radial360,
     Origin::Bottom,
     true,
     0.5f,
     0.5f,
     {0, 50}},
    {"radial from the right, counter-clockwise",
     kSquare,
     Method::Radial360,
     Origin::Right,
     false,
     0.375f,
     0.375f,
     {-50, 50}},
    {"radial nearly full", kSquare, Method::Radial360, Origin::Top, true, 0.875f, 0.875f, {-50, 50}},
    {"radial on a wide rect keeps the rect's proportions",
     kWide,
     Method::Radial360,
     Origin::Top,
     true,
     0.25f,
     0.25f,
     {100, 0}},
};

TEST(ImageFill, PolygonsCoverTheFilledFractionAndEndWhereTheFillEnds) {
    for (const FillCase& c : kFills) {
        SCOPED_TRACE(c.name);
        const auto polygon =
            Image::FillPolygon(c.rect, Image::Type::Filled, c.method, c.origin, c.amount, c.clockwise);
        // An ASSERT rather than an EXPECT, because front() and back() below are undefined on an
        // empty vector.
        ASSERT_GE(polygon.size(), 3u);
        EXPECT_NEAR(Area(polygon), c.areaFraction * c.rect.width * c.rect.height, 1e-2f);
        EXPECT_EQ(polygon.back(), c.lastVertex);
        if (c.method == Method::Radial360) {
            // Radial fills are fans around the rect's centre, which comes first.
            EXPECT_EQ(polygon.front(), c.rect.Center());
        }
    }
}

TEST(ImageFill, RadialFansTurnTheWayTheyAreAsked) {
    // A clockwise fill from the top reaches the right before the bottom; the bottom-left corner
    // only shows past five eighths.
    const auto quarter =
        Image::FillPolygon(kSquare, Image::Type::Filled, Method::Radial360, Origin::Top, 0.3f, true);
    EXPECT_EQ(quarter[1], Vector2(0, 50));
    EXPECT_EQ(quarter[2], Vector2(50, 50));
    // 0.3 is just past a quarter turn, so the fan ends on the right edge a little below its
    // middle.
    EXPECT_GT(quarter.back().x, 49.0f);
    EXPECT_LT(quarter.back().y, 0.0f);
    const auto most =
        Image::FillPolygon(kSquare, Image::Type::Filled, Method::Radial360, Origin::Top, 0.7f, true);
    EXPECT_EQ(most.size(), 6u);  // centre, start, three corners, end
    // Index 4 is the third corner passed: (50,50) comes at one eighth, (50,-50) at three and
    // (-50,-50) at five. The fourth would need seven eighths, beyond 0.7.
    EXPECT_EQ(most[4], Vector2(-50, -50));
}

TEST(ImageFill, EmptyFullAndSimpleImages) {
    EXPECT_TRUE(
        Image::FillPolygon(kSquare, Image::Type::Filled, Method::Radial360, Origin::Top, 0.0f, true).empty());
    EXPECT_TRUE(Image::FillPolygon(kSquare, Image::Type::Filled, Method::Horizontal, Origin::Left, 0.0f, true)
                    .empty());
    const std::vector<Vector2> whole{{-50, -50}, {50, -50}, {50, 50}, {-50, 50}};
    // A full radial fill returns the plain four corners, with no centre vertex or seam.
    EXPECT_EQ(Image::FillPolygon(kSquare, Image::Type::Filled, Method::Radial360, Origin::Top, 1.0f, true),
              whole);
    // A simple image ignores the fill amount, here 0.2, and stays whole.
    EXPECT_EQ(Image::FillPolygon(kSquare, Image::Type::Simple, Method::Horizontal, Origin::Left, 0.2f, true),
              whole);
}

class ImageTest : public UiTest {};

TEST_F(ImageTest, FillSettingsAreClampedOrRefusedWithALogLine) {
    LogCapture log;
    Canvas& canvas = UiFactory::CreateCanvas("Canvas");
    Image& image = UiFactory::CreateImage(canvas.transform(), "Ring", RectLayout::Centered({100, 100}),
                                          Sprite::Ring(12, Color::FromHex("#FFC83D")));
    image.SetType(Image::Type::Filled);
    image.SetFillAmount(1.5f);
    EXPECT_FLOAT_EQ(image.FillAmount(), 1.0f);
    image.SetFillAmount(-0.5f);
    EXPECT_FLOAT_EQ(image.FillAmount(), 0.0f);
    EXPECT_TRUE(image.FilledPolygon().empty());
    // Starts from a value other than the clamp limits, so that keeping the old amount can be told
    // apart from clamping NaN to 0 or 1.
    image.SetFillAmount(0.5f);
    image.SetFillAmount(std::nanf(""));
    EXPECT_FLOAT_EQ(image.FillAmount(), 0.5f);
    // Only the NaN is logged; the two clamped values above pass silently.
    EXPECT_EQ(log.Count("fill amount"), 1);

    image.SetFillOrigin(Origin::Top);  // horizontal fills start left or right
    EXPECT_EQ(image.GetFillOrigin(), Origin::Left);
    EXPECT_TRUE(log.Contains("does not suit"));
    image.SetFillMethod(Method::Radial360);  // Left suits a radial fill too: kept
    EXPECT_EQ(image.GetFillOrigin(), Origin::Left);
    // Left doesn't suit a vertical fill, so the origin moves to Bottom. With the amount still 0.5,
    // the 100x100 image is filled from y -50 to 0, which puts the last vertex at (-50,0).
    image.SetFillMethod(Method::Vertical);
    EXPECT_EQ(image.GetFillOrigin(), Origin::Bottom);
    EXPECT_EQ(image.FilledPolygon().back(), Vector2(-50, 0));

    // Sprite colour, image colour and tint multiply.
    image.SetColor(Color(1, 1, 1, 0.5f));
    image.SetTint(Color(0.5f, 0.5f, 0.5f, 1));
    const Color c = image.DrawColor();
    EXPECT_NEAR(c.r, 0.5f, 1e-6f);
    // Green is C8 in the sprite's hex colour, which is 200 of 255, times 1 from the image and 0.5
    // from the tint: about 0.392.
    EXPECT_NEAR(c.g, 0.5f * 200.0f / 255.0f, 1e-6f);
    EXPECT_NEAR(c.a, 0.5f, 1e-6f);
}

TEST(SpriteShapes, UnusableShapeSizesFallBackWithALogLine) {
    LogCapture log;
    // A bad size yields the nearest usable shape instead of a failure: a ring of 0 becomes a plain
    // circle and a negative corner radius becomes 0.
    EXPECT_EQ(Sprite::Ring(0).kind, Sprite::Kind::Circle);
    EXPECT_FLOAT_EQ(Sprite::RoundedRectangle(-4).cornerRadius, 0.0f);
    EXPECT_EQ(Sprite::Named("").kind, Sprite::Kind::Rectangle);
    EXPECT_EQ(Sprite::Named("coin").name, "coin");
    EXPECT_EQ(log.Lines().size(), 3u);
}

}  // namespace
}  // namespace engine::uitest
