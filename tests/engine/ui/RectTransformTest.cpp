#include "engine/ui/RectTransform.h"

#include "UiTestSupport.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"

namespace engine::uitest {
namespace {

struct LayoutCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    UiRect inStretched;  // world (screen) rect inside the stretched parent
    UiRect inCentred;    // ... inside the centred parent
    Vector2 localInStretched;
    Vector2 localInCentred;
};

// Stretched parent: the canvas inset by 100 left/right and 200 bottom/top -> screen x 100..980,
// y 200..1720, its pivot at the centre. Centred parent: 400x300 with its pivot at its top left,
// 50 right of and 60 below the canvas centre -> screen x 590..990, y 600..900.
const LayoutCase kCases[] = {
    {"fixed at the centre",
     {.5f, .5f},
     {.5f, .5f},
     {.5f, .5f},
     {0, 0},
     {100, 50},
     {490, 935, 100, 50},
     {740, 725, 100, 50},
     {0, 0},
     {200, -150}},
    {"bottom-left corner, pivot bottom left",
     {0, 0},
     {0, 0},
     {0, 0},
     {10, 20},
     {100, 50},
     {110, 220, 100, 50},
     {600, 620, 100, 50},
     {-430, -740},
     {10, -280}},
    {"top-right corner, pivot top right",
     {1, 1},
     {1, 1},
     {1, 1},
     {-10, -20},
     {100, 50},
     {870, 1650, 100, 50},
     {880, 830, 100, 50},
     {430, 740},
     {390, -20}},
    {"stretched with insets",
     {0, 0},
     {1, 1},
     {.5f, .5f},
     {0, 0},
     {-40, -60},
     {120, 230, 840, 1460},
     {610, 630, 360, 240},
     {0, 0},
     {200, -150}},
    {"top band hanging from the top edge",
     {0, 1},
     {1, 1},
     {.5f, 1},
     {0, 0},
     {0, 120},
     {100, 1600, 880, 120},
     {590, 780, 400, 120},
     {0, 760},
     {200, 0}},
    {"middle half columns, pivot on the left edge",
     {.25f, 0},
     {.75f, 1},
     {0, .5f},
     {5, 0},
     {0, 0},
     {325, 200, 440, 1520},
     {695, 600, 200, 300},
     {-215, 0},
     {105, -150}},
};

UiRect WorldRect(RectTransform& rect) {
    const auto c = rect.WorldCorners();
    return {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
}

class RectTransformTest : public UiTest {
protected:
    RectTransformTest() {
        canvas = &UiFactory::CreateCanvas("Canvas");
        stretched = &UiFactory::CreateRect(canvas->transform(), "Stretched",
                                           RectLayout::Stretch({100, 200}, {100, 200}));
        centred = &UiFactory::CreateRect(canvas->transform(), "Centred",
                                         RectLayout::At({.5f, .5f}, {50, -60}, {400, 300}, {0, 1}));
    }
    static RectTransform& Child(RectTransform& parent, const LayoutCase& c) {
        RectLayout l;
        l.anchorMin = c.anchorMin;
        l.anchorMax = c.anchorMax;
        l.pivot = c.pivot;
        l.anchoredPosition = c.anchoredPosition;
        l.sizeDelta = c.sizeDelta;
        return UiFactory::CreateRect(parent.transform(), c.name, l);
    }

    Canvas* canvas = nullptr;
    RectTransform* stretched = nullptr;
    RectTransform* centred = nullptr;
};

TEST_F(RectTransformTest, AnchorsAndPivotsResolveInStretchedAndCentredParents) {
    EXPECT_EQ(WorldRect(*stretched), UiRect(100, 200, 880, 1520));
    EXPECT_EQ(WorldRect(*centred), UiRect(590, 600, 400, 300));
    for (const LayoutCase& c : kCases) {
        SCOPED_TRACE(c.name);
        RectTransform& a = Child(*stretched, c);
        RectTransform& b = Child(*centred, c);
        EXPECT_EQ(WorldRect(a), c.inStretched);
        EXPECT_EQ(WorldRect(b), c.inCentred);
        EXPECT_EQ(Vector2(a.transform().LocalPosition()), c.localInStretched);
        EXPECT_EQ(Vector2(b.transform().LocalPosition()), c.localInCentred);
        // The local rect puts the pivot at the origin.
        const UiRect local = a.Rect();
        EXPECT_EQ(Vector2(-local.x, -local.y), Vector2(c.pivot.x * local.width, c.pivot.y * local.height));
    }
}

TEST_F(RectTransformTest, ANewWindowSizeRescalesTheSameLayout) {
    RectTransform& corner = Child(*stretched, kCases[1]);
    Screen::SetSize(720, 1280);  // scale 2/3: the canvas stays 1080x1920 units
    EXPECT_EQ(canvas->Size(), Vector2(1080, 1920));
    EXPECT_EQ(WorldRect(corner), UiRect(110.f * 2 / 3, 220.f * 2 / 3, 100.f * 2 / 3, 50.f * 2 / 3));

    Screen::SetSize(1920, 1080);  // landscape, scale 1: wider and shorter canvas
    const UiRect r = WorldRect(*stretched);
    EXPECT_EQ(r, UiRect(100, 200, 1720, 680));
}

TEST_F(RectTransformTest, OffsetsAndSizeEditTheCornersTheyName) {
    RectTransform& r = Child(*centred, kCases[0]);   // 100x50 at the parent's centre
    r.SetOffsetMin(r.OffsetMin() - Vector2(20, 0));  // grow leftwards only
    EXPECT_EQ(WorldRect(r), UiRect(720, 725, 120, 50));
    r.SetOffsetMax(r.OffsetMax() + Vector2(0, 10));  // grow upwards only
    EXPECT_EQ(WorldRect(r), UiRect(720, 725, 120, 60));

    RectTransform& band = Child(*centred, kCases[4]);
    band.SetSize({200, 80});  // along stretched anchors: sizeDelta becomes size - parent span
    EXPECT_EQ(band.SizeDelta(), Vector2(-200, 80));
    EXPECT_EQ(band.Rect().Size(), Vector2(200, 80));
}

TEST_F(RectTransformTest, MovesThroughTheTransformBecomeTheAnchoredPosition) {
    RectTransform& r = Child(*centred, kCases[2]);  // top-right, (-10, -20) from it
    const Vector3 local = r.transform().LocalPosition();

    r.transform().SetLocalPosition(local + Vector3(-30, 5, 7));
    EXPECT_EQ(r.AnchoredPosition(), Vector2(-40, -15));
    EXPECT_FLOAT_EQ(r.transform().LocalPosition().z, 7.0f);  // z is the transform's own

    // The parent grows: the child stays pinned to its top-right corner by the adopted offset.
    centred->SetSizeDelta({500, 300});
    EXPECT_EQ(WorldRect(r), UiRect(590 + 500 - 40 - 100, 900 - 15 - 50, 100, 50));

    // World moves work too (an overlay's world space is screen pixels).
    r.transform().SetPosition({700, 700, 0});
    EXPECT_EQ(Vector2(r.Position()), Vector2(700, 700));
    EXPECT_EQ(r.AnchoredPosition(), Vector2(700 - 1090, 700 - 900));
}

TEST_F(RectTransformTest, ReparentingKeepsThePoseTheTransformKept) {
    RectTransform& r = Child(*stretched, kCases[1]);  // bottom-left corner of the stretched parent
    const UiRect before = WorldRect(r);
    r.transform().SetParent(&centred->transform(), true);
    EXPECT_EQ(WorldRect(r), before);
    canvas->UpdateLayout();  // a later pass keeps it too
    EXPECT_EQ(WorldRect(r), before);
    // Now anchored to the centred parent's bottom-left corner (590, 600).
    EXPECT_EQ(r.AnchoredPosition(), Vector2(110 - 590, 220 - 600));

    r.transform().SetParent(&stretched->transform(), false);  // keep the local pose instead
    EXPECT_EQ(Vector2(r.transform().LocalPosition()), Vector2(110 - 590, 220 - 600 - 300));
    EXPECT_EQ(WorldRect(r), UiRect(540 - 480, 960 - 680, 100, 50));  // the stretched parent's pivot + local
}

TEST_F(RectTransformTest, ScaleAndRotationOfTheTransformShapeTheWorldCorners) {
    RectTransform& r = Child(*stretched, kCases[0]);  // 100x50 around (540, 960)
    r.transform().SetLocalScale({2, 2, 1});
    EXPECT_EQ(WorldRect(r), UiRect(440, 910, 200, 100));
    r.transform().SetLocalScale({1, 1, 1});
    r.transform().SetLocalRotation(Quaternion::Euler(0, 0, 90));
    const auto c = r.WorldCorners();
    EXPECT_EQ(Vector2(c[0]), Vector2(565, 910));  // bottom-left swung to the lower right
}

TEST_F(RectTransformTest, BadValuesAreRefusedAndALoneRectIsReported) {
    LogCapture log;
    RectTransform& r = Child(*centred, kCases[0]);
    r.SetSizeDelta({std::nanf(""), 10});
    EXPECT_EQ(r.SizeDelta(), Vector2(100, 50));
    EXPECT_TRUE(log.Contains("sizeDelta"));

    GameObject& lone = GameObject::Create("Lone");
    RectTransform& orphan = lone.AddComponent<RectTransform>();
    EXPECT_EQ(orphan.Rect(), UiRect(-50, -50, 100, 100));  // an empty parent: sizeDelta alone
    (void)orphan.Rect();
    EXPECT_EQ(log.Count("no canvas or UI object above it"), 1);
}

}  // namespace
}  // namespace engine::uitest
