// Renderer features beyond the basic scene, offscreen: interface shapes, fills and pictures,
// transparency, unlit colours, the solid clear colour, guide lines on F3, and a steady frame
// that allocates nothing.

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/core/Log.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/input/Input.h"
#include "engine/render/Guides.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Meshes.h"
#include "engine/render/Outline.h"
#include "engine/render/ParticleRenderer.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "tests/engine/render/RenderTestContext.h"

// Counting C++ allocations made on the thread that asks (the driver's worker threads and its
// C allocations are not ours to count).
namespace {
// Each thread has its own flag and counter, so setting the flag counts nothing that other threads
// allocate.
thread_local bool t_counting = false;
thread_local long t_allocations = 0;
// malloc(0) may return null, which would look like a failure, so an empty request asks for one
// byte. Plain new must not return null, hence the throw.
void* Allocate(std::size_t size) {
    if (t_counting) ++t_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace
// Replacing the global operators covers the whole program, so allocations made inside the engine
// are counted as well as those in the test bodies.
void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
// The nothrow forms report failure by returning null. They cannot go through Allocate, because an
// exception leaving a noexcept function ends the program.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (t_counting) ++t_allocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (t_counting) ++t_allocations;
    return std::malloc(size ? size : 1);
}
// Each replaced new takes its memory from malloc, so each matching delete has to give it back with
// free.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
// The compiler may pick the sized forms; free needs no size, so it is ignored.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
// This form is called when a constructor throws inside a nothrow new expression.
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace engine {
namespace {

// The context is made at this size and At() indexes the captured pixels with it, so both must use
// the same constants.
constexpr int kWidth = 320;
constexpr int kHeight = 480;

// Straight-line distance between the red, green and blue values; alpha is left out. The usual
// limit of 0.05 allows one channel alone to be off by about 12 steps of 255.
float Distance(Color a, Color b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

// Gives each test its own context, engine and renderer, and turns points on the interface into
// pixels of the captured frame. The usual path is In() for a point of a rect, At() for its colour,
// then Distance() against the expected colour.
class RendererFeaturesTest : public ::testing::Test {
protected:
    // The skip reason has to be looked at first: without a GL context nothing is attached either,
    // and the assertion would report a failure where a skip is meant.
    void SetUp() override {
        context = std::make_unique<test::RenderTestContext>(GraphicsApi::OpenGL33, kWidth, kHeight);
        if (!context->SkipReason().empty()) GTEST_SKIP() << context->SkipReason();
        ASSERT_TRUE(context->RendererAttached());
    }
    void TearDown() override { context.reset(); }

    // Screen y counts up from the bottom while captured rows count down from the top, so y = 120
    // reads row 480 - 1 - 120 = 359. The point must round to a pixel inside the frame.
    Color At(const std::vector<std::uint8_t>& px, Vector2 screen) const {
        return Screenshot::PixelAt(px, kWidth, kHeight, int(std::lround(screen.x)),
                                   kHeight - 1 - int(std::lround(screen.y)));
    }
    // A point of a rect in screen pixels: (0, 0) its bottom-left corner, (1, 1) its top right.
    static Vector2 In(RectTransform& rect, float u, float v) {
        // Corner 0 is the bottom left, 1 the top left and 3 the bottom right, so u runs along the
        // bottom edge and v up the left one. The result has y upwards, as At() expects.
        const std::array<Vector2, 4> c = rect.ScreenCorners();
        return c[0] + (c[3] - c[0]) * u + (c[1] - c[0]) * v;
    }
    // Stands at z = -10 and faces along +z, so what the tests place at z = 0 and beyond is in
    // front of it.
    Camera& SolidCamera(Color background) {
        GameObject& cam = GameObject::Create("Main Camera");
        cam.SetTag("MainCamera");
        cam.transform().SetPosition({0, 0, -10});
        Camera& camera = cam.AddComponent<Camera>();
        camera.SetClearMode(Camera::ClearMode::SolidColor);
        camera.SetBackgroundColor(background);
        return camera;
    }

    std::unique_ptr<test::RenderTestContext> context;
    // Constructed before SetUp makes the context and destroyed after TearDown drops it, so it is
    // there for the renderer's whole life.
    LogCapture log;
};

TEST_F(RendererFeaturesTest, InterfaceShapesFillsAndPictures) {
    SolidCamera(Color::Black());
    Canvas& canvas = UiFactory::CreateCanvas("UI");
    Transform& root = canvas.transform();
    const Color red = Color::FromHex("#D7262E"), green = Color::FromHex("#2FBF4A"),
                blue = Color::FromHex("#2F7BE0");
    // Layouts are in canvas units, not window pixels: this rect reaches 450 units left of the
    // centre, while half the window is 160 pixels. Probes therefore go through In(), which works
    // from the corners as they land on screen.
    RectTransform& circle =
        *UiFactory::CreateImage(root, "circle", RectLayout::Centered({300, 300}, {-300, 400}),
                                Sprite::Circle(), red)
             .GetComponent<RectTransform>();
    RectTransform& ring = *UiFactory::CreateImage(root, "ring", RectLayout::Centered({300, 300}, {300, 400}),
                                                  Sprite::Ring(40.0f), green)
                               .GetComponent<RectTransform>();
    Image& radial = UiFactory::CreateImage(root, "radial", RectLayout::Centered({300, 300}, {-300, -100}),
                                           Sprite::Rectangle(), blue);
    radial.SetType(Image::Type::Filled);
    radial.SetFillMethod(Image::FillMethod::Radial360);
    radial.SetFillOrigin(Image::FillOrigin::Top);
    radial.SetFillAmount(0.25f);
    radial.SetFillClockwise(true);

    // A picture: left half yellow, right half white.
    std::vector<std::uint8_t> px;
    // Four bytes a pixel, row by row: 8 * 8 * 4 = 256 bytes. The colour changes at column 4.
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
            px.insert(px.end(), {255, std::uint8_t(x < 4 ? 200 : 255), std::uint8_t(x < 4 ? 0 : 255), 255});
    }
    ASSERT_TRUE(SpriteAtlas::Get().Add("coin", 8, 8, px));
    RectTransform& picture =
        *UiFactory::CreateImage(root, "picture", RectLayout::Centered({300, 300}, {300, -100}),
                                Sprite::Named("coin"), Color::White())
             .GetComponent<RectTransform>();
    // No picture is registered under this name, which exercises the fallback.
    RectTransform& missing =
        *UiFactory::CreateImage(root, "missing", RectLayout::Centered({200, 100}, {0, -600}),
                                Sprite::Named("nothing"), red)
             .GetComponent<RectTransform>();

    const std::vector<std::uint8_t> frame = context->Frames(2);
    const Color black = Color::Black();
    // Circle: filled at the centre, empty in the rect's corner.
    EXPECT_LT(Distance(At(frame, In(circle, 0.5f, 0.5f)), red), 0.05f);
    // This point is 0.45 of the side from the centre on both axes, about 0.64 along the diagonal,
    // and the circle's radius is only 0.5.
    EXPECT_LT(Distance(At(frame, In(circle, 0.05f, 0.05f)), black), 0.05f);
    // Ring: a hole in the middle, colour on the band.
    EXPECT_LT(Distance(At(frame, In(ring, 0.5f, 0.5f)), black), 0.05f);
    // 0.47 * 300 = 141 units above the centre, just inside the outer radius of 150.
    EXPECT_LT(Distance(At(frame, In(ring, 0.5f, 0.97f)), green), 0.05f);
    EXPECT_LT(Distance(At(frame, In(ring, 0.03f, 0.5f)), green), 0.05f);
    // A quarter clockwise from the top: the top-right quarter only.
    RectTransform& radialRect = *radial.GetComponent<RectTransform>();
    EXPECT_LT(Distance(At(frame, In(radialRect, 0.75f, 0.75f)), blue), 0.05f);
    EXPECT_LT(Distance(At(frame, In(radialRect, 0.25f, 0.75f)), black), 0.05f);
    EXPECT_LT(Distance(At(frame, In(radialRect, 0.75f, 0.25f)), black), 0.05f);
    // The picture's halves.
    EXPECT_LT(Distance(At(frame, In(picture, 0.2f, 0.5f)), Color(1, 200 / 255.0f, 0)), 0.05f);
    // The probes fall near columns 1.6 and 6.4 of the eight, far enough from the change at 4 that
    // filtering cannot mix the halves.
    EXPECT_LT(Distance(At(frame, In(picture, 0.8f, 0.5f)), Color::White()), 0.05f);
    // An unknown picture is a plain rectangle of its colour, said once.
    EXPECT_LT(Distance(At(frame, In(missing, 0.5f, 0.5f)), red), 0.05f);
    // A third frame draws the unknown picture again, so a message logged on each draw would be
    // counted more than once.
    context->Frames(1);
    EXPECT_EQ(log.Count("'nothing'"), 1) << log.Text();

    // Filling radially the other way: the top-left quarter.
    radial.SetFillClockwise(false);
    // One frame is enough for the changed direction to show; the rect itself has not moved.
    const std::vector<std::uint8_t> ccw = context->Frames(1);
    EXPECT_LT(Distance(At(ccw, In(radialRect, 0.25f, 0.75f)), blue), 0.05f);
    EXPECT_LT(Distance(At(ccw, In(radialRect, 0.75f, 0.75f)), black), 0.05f);
}

// Plain rectangles and shapes are drawn by different shaders; alternating them must still paint
// each graphic over the ones before it.
TEST_F(RendererFeaturesTest, InterfaceKeepsItsOrderAcrossShaders) {
    SolidCamera(Color::Black());
    Canvas& canvas = UiFactory::CreateCanvas("UI");
    Transform& root = canvas.transform();
    const Color red = Color::FromHex("#D7262E"), green = Color::FromHex("#2FBF4A"),
                blue = Color::FromHex("#2F7BE0");
    // All four graphics share one centre and shrink in the order they are created, so each later
    // one must cover the middle of those before it. Rectangles and circles alternate; drawing all
    // rectangles before all circles would hide the inner square under the disc.
    auto image = [&root](const char* name, float side, Sprite sprite, Color color) -> RectTransform& {
        return *UiFactory::CreateImage(root, name, RectLayout::Centered({side, side}, {0, 0}), sprite, color)
                    .GetComponent<RectTransform>();
    };
    RectTransform& square = image("square", 600, Sprite::Rectangle(), red);
    RectTransform& disc = image("disc", 400, Sprite::Circle(), green);
    RectTransform& inner = image("inner", 120, Sprite::Rectangle(), blue);
    RectTransform& dot = image("dot", 60, Sprite::Circle(), Color::White());

    const std::vector<std::uint8_t> frame = context->Frames(2);
    // Each probe hits a part that the later graphics leave bare. The square's is 282 units from
    // the centre on both axes, past the disc's radius of 200. The disc's is 160 units up, past the
    // inner square's half side of 60. The inner square's is 48 units out on both axes, about 68 in
    // all, past the dot's radius of 30.
    EXPECT_LT(Distance(At(frame, In(square, 0.03f, 0.03f)), red), 0.05f);
    EXPECT_LT(Distance(At(frame, In(disc, 0.5f, 0.9f)), green), 0.05f);
    EXPECT_LT(Distance(At(frame, In(inner, 0.1f, 0.1f)), blue), 0.05f);
    EXPECT_LT(Distance(At(frame, In(dot, 0.5f, 0.5f)), Color::White()), 0.05f);
}

TEST_F(RendererFeaturesTest, CameraCanvasesAreDrawnThroughTheirCamera) {
    Camera& camera = SolidCamera(Color::Black());
    Canvas& canvas = UiFactory::CreateCanvas("World UI");
    canvas.SetRenderMode(Canvas::RenderMode::ScreenSpaceCamera);
    canvas.SetWorldCamera(&camera);
    canvas.SetPlaneDistance(5.0f);
    // A bar across the lower quarter of the canvas: it lands across the lower quarter of the view.
    Image& bar =
        UiFactory::CreateImage(canvas.transform(), "bar", RectLayout::At({0.5f, 0.25f}, {0, 0}, {400, 100}),
                               Sprite::Rectangle(), Color::Green());
    const std::vector<std::uint8_t> frame = context->Frames(1);
    // With y counted from the bottom this is y = 120. A canvas drawn upside down would put the bar
    // at 360 and leave this point black.
    EXPECT_LT(Distance(At(frame, {kWidth * 0.5f, kHeight * 0.25f}), Color::Green()), 0.05f);
    EXPECT_LT(Distance(At(frame, {kWidth * 0.5f, kHeight * 0.5f}), Color::Black()), 0.05f);
    EXPECT_TRUE(bar.Enabled());
}

TEST_F(RendererFeaturesTest, TransparentUnlitAndClearColours) {
    const Color background = Color::FromHex("#203040");
    SolidCamera(background);
    // An unlit white wall, half covered by a half-transparent red quad in front of it.
    auto white = std::make_shared<Material>("white", Color::White());
    // Without lighting the material's own colour reaches the pixel, so the blends below can be
    // worked out exactly.
    white->SetUnlit(true);
    GameObject& wall = GameObject::Create("wall");
    // The wall spans x from -3 to 0 at z = 5 and the pane x from -1 to 1 at z = 2, so seen from
    // the camera the pane's left half has the wall behind it and its right half only the
    // background.
    wall.transform().SetPosition({-1.5f, 0, 5});
    wall.AddComponent<MeshRenderer>(Meshes::Quad({3, 3}), white);
    auto glass = std::make_shared<Material>("glass", Color(1, 0, 0, 0.5f));
    glass->SetUnlit(true);
    glass->SetTransparent(true);
    GameObject& pane = GameObject::Create("pane");
    pane.transform().SetPosition({0, 0, 2});
    pane.AddComponent<MeshRenderer>(Meshes::Quad({2, 2}), glass);
    // Fog would mix its own colour into the surfaces and shift the expected values.
    RenderWorld::Get().Settings().fog = false;

    const std::vector<std::uint8_t> frame = context->Frames(1);
    Camera& camera = *Camera::Main();
    // Projects a world point with the camera that drew the frame. The points are chosen on the
    // surface meant to be seen there: the one at x = -2.5 on the wall crosses the pane's depth at
    // x = -2, clear of its edge at -1.
    auto at = [&](Vector3 world) { return At(frame, Vector2(camera.WorldToScreenPoint(world))); };
    EXPECT_LT(Distance(at({-2.5f, 0, 5}), Color::White()), 0.02f);        // the wall alone
    EXPECT_LT(Distance(at({-0.5f, 0, 2}), Color(1, 0.5f, 0.5f)), 0.03f);  // glass over the wall
    // Half red over #203040 comes to about (0.56, 0.09, 0.13).
    EXPECT_LT(Distance(at({0.7f, 0, 2}), Color(1, 0, 0) * 0.5f + background * 0.5f),
              0.03f);                                                     // glass over nothing
    EXPECT_LT(Distance(At(frame, {5, 5}), background), 0.02f);            // the clear colour
    EXPECT_EQ(context->GetRenderer().LastFrameStats().shadowCasters, 1);  // the glass casts none
}

TEST_F(RendererFeaturesTest, OutlinesKeepTheirPixelWidthAtAnyDistance) {
    SolidCamera(Color::Black());
    RenderWorld::Get().Settings().fog = false;
    const Color yellow = Color::FromHex("#FFE14D");
    // The body is black on a black background, so the rim is the only thing along the row that can
    // differ from black.
    auto black = std::make_shared<Material>("black", Color::Black());
    black->SetUnlit(true);
    // With the camera at z = -10 the capsule is 14 and then 50 units away. A rim of fixed world
    // width would shrink to under a third between the two.
    for (float z : {4.0f, 40.0f}) {
        GameObject& capsule = GameObject::Create("capsule");
        capsule.transform().SetPosition({0, 0, z});
        capsule.AddComponent<MeshRenderer>(Meshes::Capsule(0.5f, 2.0f, 24), black);
        capsule.AddComponent<Outline>(yellow, 3.0f);
        const std::vector<std::uint8_t> frame = context->Frames(1);
        // Along the row through the capsule's centre, the yellow run on each side is 3 pixels
        // (give or take one for the edge's antialiasing-free rounding).
        const int row =
            kHeight - 1 -
            int(std::lround(Camera::Main()->WorldToScreenPoint(capsule.transform().Position()).y));
        std::vector<int> runs;
        int run = 0;
        for (int x = 0; x < kWidth; ++x) {
            const bool isYellow =
                Distance(Screenshot::PixelAt(frame, kWidth, kHeight, x, row), yellow) < 0.1f;
            // A run is stored at the first pixel after it that is not yellow, so the rim has to
            // end before the right edge of the frame to be counted.
            if (isYellow) {
                ++run;
            } else if (run > 0) {
                runs.push_back(run);
                run = 0;
            }
        }
        // One run for the left rim and one for the right; a single run would mean that the body
        // between them had vanished.
        ASSERT_EQ(runs.size(), 2u) << "at distance " << z;
        for (int r : runs) {
            EXPECT_GE(r, 2) << "at distance " << z;
            EXPECT_LE(r, 4) << "at distance " << z;
        }
        // The capsule must be gone before the next one is drawn, or its rim would add runs to the
        // same row. The extra frame runs the engine once after the destroy.
        Object::Destroy(capsule);
        context->Frames(1);
    }
}

// The outline's two passes are drawn once at the second frame, before any target lights up, so a
// driver that compiles a draw state at first use does not stall the frame that needs it. Nothing
// of that draw may reach the picture: a depth-only camera keeps the colour it finds, so the
// hull's rim around the wall would show.
TEST_F(RendererFeaturesTest, TheOutlineWarmUpLeavesNothingOnScreen) {
    GameObject& cam = GameObject::Create("Main Camera");
    cam.SetTag("MainCamera");
    cam.transform().SetPosition({0, 0, -10});
    cam.AddComponent<Camera>().SetClearMode(Camera::ClearMode::DepthOnly);
    RenderWorld::Get().Settings().fog = false;
    auto white = std::make_shared<Material>("white", Color::White());
    white->SetUnlit(true);
    // The wall keeps the default position at the origin, 10 units in front of the camera.
    GameObject::Create("wall").AddComponent<MeshRenderer>(Meshes::Quad({3, 3}), white);

    // The order matters: the first frame is the reference, the second holds the warm-up and the
    // third shows whether anything stayed behind, since this camera does not wipe the colour.
    const std::vector<std::uint8_t> first = context->Frames(1);
    const std::vector<std::uint8_t> warmUp = context->Frames(1);
    // Read before the third frame, because the statistics describe only the latest one.
    const int warmUpDraws = context->GetRenderer().LastFrameStats().drawCalls;
    const std::vector<std::uint8_t> later = context->Frames(1);
    EXPECT_TRUE(warmUp == first);
    EXPECT_TRUE(later == first);
    EXPECT_EQ(warmUpDraws, context->GetRenderer().LastFrameStats().drawCalls);
}

class Gizmo : public Component {
public:
    // The line runs through the origin, the point whose projection the test probes.
    void OnDrawGizmos() override { Guides::DrawLine({-3, -2, 0}, {3, 2, 0}, Color::Green()); }
};

TEST_F(RendererFeaturesTest, F3ShowsAndHidesGuideLines) {
    SolidCamera(Color::Black());
    GameObject::Create("gizmo").AddComponent<Gizmo>();
    const Vector2 middle = Vector2(Camera::Main()->WorldToScreenPoint({0, 0, 0}));
    // One whole key press. BeginFrame takes in the queued key before the tick that should react to
    // it, and the release gets its own BeginFrame so that the next call counts as a new press. The
    // returned frame is the one drawn while the key was down.
    auto press = [&] {
        Input::QueueKeyDown(KeyCode::F3);
        Input::BeginFrame();
        const auto frame = context->Frames(1);
        Input::QueueKeyUp(KeyCode::F3);
        Input::BeginFrame();
        return frame;
    };
    // Guides start hidden, the first press shows them and the second hides them again.
    EXPECT_LT(Distance(At(context->Frames(1), middle), Color::Black()), 0.05f);
    const auto shown = press();
    EXPECT_LT(Distance(At(shown, middle), Color::Green()), 0.05f);
    EXPECT_EQ(context->GetRenderer().LastFrameStats().guideLines, 1);
    EXPECT_LT(Distance(At(press(), middle), Color::Black()), 0.05f);
}

TEST_F(RendererFeaturesTest, ASteadyFrameAllocatesNothing) {
    GameObject& cam = GameObject::Create("Main Camera");
    cam.transform().SetPosition({0, 6, -12});
    cam.transform().LookAt(Vector3::Zero());
    cam.AddComponent<Camera>();
    auto mesh = Meshes::RoundedBox({1, 1, 1}, 0.2f);
    // Two opaque materials and a transparent one, so both ways of drawing a mesh take part in the
    // measured frames.
    std::shared_ptr<Material> materials[3] = {std::make_shared<Material>("a", Color::Red()),
                                              std::make_shared<Material>("b", Color::Blue()),
                                              std::make_shared<Material>("c", Color(1, 1, 1, 0.5f))};
    materials[2]->SetTransparent(true);
    for (int i = 0; i < 60; ++i) {
        GameObject& o = GameObject::Create("thing");
        // Ten columns and six rows: i = 37 stands at x = 2, z = 4.5.
        o.transform().SetPosition({float(i % 10) - 5.0f, 0.5f, float(i / 10) * 1.5f});
        o.AddComponent<MeshRenderer>(mesh, materials[i % 3]);
        // True for i = 0, 20 and 40, the three outlined meshes expected at the end. They use
        // materials 0, 2 and 1, so the transparent one gets an outline too.
        if (i % 20 == 0) o.AddComponent<Outline>();
    }
    GameObject& fx = GameObject::Create("fx");
    ParticleSettings settings;
    settings.looping = true;
    // Five frames of 1/60 s at 200 a second make about 16 particles, well under the limit of 100.
    settings.rateOverTime = 200.0f;
    settings.maxParticles = 100;
    settings.randomSeed = 3;
    fx.AddComponent<ParticleSystem>(settings);
    fx.AddComponent<ParticleRenderer>(ParticleRenderer::Blend::Additive);
    Canvas& canvas = UiFactory::CreateCanvas("UI");
    UiFactory::CreateImage(canvas.transform(), "panel", RectLayout::Centered({600, 200}),
                           Sprite::RoundedRectangle(30));
    UiFactory::CreateText(canvas.transform(), "label", RectLayout::Centered({600, 200}), "Level <b>3</b>",
                          80);

    context->Frames(5);  // warm up: buffers grow, layouts are made, shaders specialise
    Renderer& renderer = context->GetRenderer();
    GameObject::Create("one more");  // new objects make the renderer look for cameras and canvases again
    // This render is not counted; it takes up the new search, so the loop below measures frames in
    // which nothing has changed.
    renderer.Render();
    t_allocations = 0;
    t_counting = true;
    // Render() is called without Tick(), so only drawing is measured and the scene, particles
    // included, stands still.
    for (int i = 0; i < 20; ++i) renderer.Render();
    // Counting stops before the expectations, whose own allocations would otherwise be included.
    t_counting = false;
    EXPECT_EQ(t_allocations, 0);
    // Guards against an empty success: drawing no particles or outlines would also allocate
    // nothing.
    EXPECT_GT(renderer.LastFrameStats().particles, 0);
    EXPECT_EQ(renderer.LastFrameStats().outlinedMeshes, 3);
}

}  // namespace
}  // namespace engine
