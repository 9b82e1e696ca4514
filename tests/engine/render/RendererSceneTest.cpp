// The renderer end to end, offscreen: a fixed scene drawn under both GL flavours, checked at
// pixel probes placed with the engine's own projection; drawn again after its context is replaced,
// and under a pixel budget smaller than the screen.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/core/Log.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/Light.h"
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

namespace engine {

// GoogleTest finds a parameter's printer beside its type: the API's short name, which also names
// each case.
static void PrintTo(GraphicsApi api, std::ostream* os) {
    *os << (api == GraphicsApi::GLES30 ? "GLES30" : "GL33");
}

namespace {

constexpr int kWidth = 360;
constexpr int kHeight = 640;

const Color kSkyTop = Color::FromHex("#5BB8F5");
const Color kSkyHorizon = Color::FromHex("#FFE2B0");
const Color kOutline = Color::FromHex("#FFE14D");
const Color kPanel = Color::FromHex("#1D2B3A");
const Color kFill = Color::FromHex("#E0413A");

float Luma(Color c) {
    return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}
float Distance(Color a, Color b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}
std::string Describe(Color c) {
    return fmt::format("({:.2f}, {:.2f}, {:.2f})", c.r, c.g, c.b);
}

struct TestScene {
    Camera* camera = nullptr;
    GameObject* box = nullptr;
    GameObject* capsule = nullptr;
    ParticleSystem* burst = nullptr;
    ParticleRenderer* particles = nullptr;
    RectTransform* label = nullptr;
    RectTransform* fill = nullptr;
    RectTransform* panel = nullptr;
};

// A lit box on a plane, a particle burst, an outlined capsule, and a panel holding a label and a
// half-filled bar.
TestScene BuildScene() {
    TestScene s;
    GameObject& cam = GameObject::Create("Main Camera");
    cam.SetTag("MainCamera");
    cam.transform().SetPosition({3.5f, 3.5f, -7.0f});
    cam.transform().LookAt(Vector3(0.0f, 0.9f, 0.0f));
    s.camera = &cam.AddComponent<Camera>();

    GameObject& sun = GameObject::Create("Sun");
    sun.transform().SetRotation(Light::DefaultRotation());
    sun.AddComponent<Light>();

    auto ground = std::make_shared<Material>("ground", Color::FromHex("#9A9490"));
    GameObject& plane = GameObject::Create("Ground");
    plane.AddComponent<MeshRenderer>(Meshes::Plane({400.0f, 400.0f}), ground);

    auto crate = std::make_shared<Material>("crate", Color::FromHex("#C8924A"));
    s.box = &GameObject::Create("Box");
    s.box->transform().SetPosition({0.9f, 0.6f, 0.5f});
    s.box->AddComponent<MeshRenderer>(Meshes::Box({1.2f, 1.2f, 1.2f}), crate);

    auto suit = std::make_shared<Material>("suit", Color::FromHex("#2B2B33"));
    suit->SetFlatShading(false);
    s.capsule = &GameObject::Create("Capsule");
    s.capsule->transform().SetPosition({-1.3f, 0.8f, 0.0f});
    s.capsule->AddComponent<MeshRenderer>(Meshes::Capsule(0.35f, 1.6f, 16), suit);
    s.capsule->AddComponent<Outline>(kOutline, 3.0f);

    GameObject& fx = GameObject::Create("Burst");
    fx.transform().SetPosition({-0.2f, 2.8f, 1.5f});
    ParticleSettings burst;
    burst.duration = 2.0f;
    burst.rateOverTime = 0.0f;
    burst.bursts = {{0.0f, 60}};
    burst.lifetime = 10.0f;
    burst.startSpeed = ParticleSettings::Range(3.0f, 6.0f);
    burst.startSize = 0.45f;
    burst.startColor = Color::FromHex("#FF9A2E");
    burst.coneAngle = 180.0f;
    burst.randomSeed = 7;
    s.burst = &fx.AddComponent<ParticleSystem>(burst);
    s.particles = &fx.AddComponent<ParticleRenderer>(ParticleRenderer::Blend::Additive);

    Canvas& canvas = UiFactory::CreateCanvas("HUD");
    Image& panel = UiFactory::CreateImage(canvas.transform(), "Panel",
                                          RectLayout::At({0.5f, 0.0f}, {0, 220}, {900, 420}),
                                          Sprite::RoundedRectangle(40.0f), kPanel.WithAlpha(0.85f));
    s.panel = panel.GetComponent<RectTransform>();
    Text& label =
        UiFactory::CreateText(panel.transform(), "Label", RectLayout::At({0.5f, 1.0f}, {0, -110}, {700, 150}),
                              "Level 7", 110, Color::White());
    s.label = label.GetComponent<RectTransform>();
    Image& bar =
        UiFactory::CreateImage(panel.transform(), "Bar", RectLayout::At({0.5f, 0.0f}, {0, 110}, {720, 90}),
                               Sprite::Rectangle(), kFill);
    bar.SetType(Image::Type::Filled);
    bar.SetFillMethod(Image::FillMethod::Horizontal);
    bar.SetFillAmount(0.5f);
    s.fill = bar.GetComponent<RectTransform>();
    return s;
}

// Image coordinates (x right, y down from the top row) of a world point.
struct Pixel {
    int x, y;
};
Pixel Project(const Camera& camera, Vector3 world) {
    const Vector3 s = camera.WorldToScreenPoint(world);
    return {int(std::lround(s.x)), kHeight - 1 - int(std::lround(s.y))};
}
Pixel FromScreen(Vector2 screen) {
    return {int(std::lround(screen.x)), kHeight - 1 - int(std::lround(screen.y))};
}

class RendererSceneTest : public ::testing::TestWithParam<GraphicsApi> {};

TEST_P(RendererSceneTest, DrawsTheTestSceneAsProbed) {
    LogCapture log;
    test::RenderTestContext context(GetParam(), kWidth, kHeight);
    if (!context.SkipReason().empty()) GTEST_SKIP() << context.SkipReason();
    ASSERT_TRUE(context.RendererAttached()) << log.Text();

    TestScene scene = BuildScene();
    // One frame without the particles drawn, to see what they add.
    scene.particles->SetEnabled(false);
    const std::vector<std::uint8_t> withoutParticles = context.Frames(1);
    scene.particles->SetEnabled(true);
    const std::vector<std::uint8_t> pixels = context.Frames(1);
    ASSERT_EQ(pixels.size(), std::size_t(kWidth) * kHeight * 4);
    auto at = [&](Pixel p) { return Screenshot::PixelAt(pixels, kWidth, kHeight, p.x, p.y); };

    const char* api = GetParam() == GraphicsApi::GLES30 ? "gles" : "gl33";
    const std::filesystem::path png =
        std::filesystem::path(::testing::TempDir()) / (std::string("slowshot-render-scene-") + api + ".png");
    EXPECT_TRUE(Screenshot::WritePng(png.string(), kWidth, kHeight, pixels));
    SCOPED_TRACE("frame saved at " + png.string());

    const RenderStats& stats = context.GetRenderer().LastFrameStats();
    EXPECT_EQ(stats.meshesDrawn, 3);
    EXPECT_EQ(stats.particles, 60);
    EXPECT_EQ(stats.outlinedMeshes, 1);
    EXPECT_GT(stats.uiQuads, 3);  // panel, bar, and a glyph for each visible letter

    // The sky at the top is the gradient's upper colour, bluer than the horizon.
    const Color sky = at({kWidth / 2, 1});
    EXPECT_LT(Distance(sky, kSkyTop), Distance(sky, kSkyHorizon)) << Describe(sky);
    EXPECT_GT(sky.b, sky.r + 0.15f) << Describe(sky);

    // The light comes from high behind-left: the box's front (-z) face is lit, its right (+x)
    // face turns away from it.
    const Vector3 box = scene.box->transform().Position();
    const Color lit = at(Project(*scene.camera, box + Vector3(0.0f, 0.0f, -0.6f)));
    const Color dark = at(Project(*scene.camera, box + Vector3(0.6f, 0.0f, 0.0f)));
    EXPECT_GT(Luma(lit), Luma(dark) + 0.1f) << "lit " << Describe(lit) << " dark " << Describe(dark);

    // Outline colour just outside the capsule's silhouette, left and right.
    const Transform& capsule = scene.capsule->transform();
    const Vector3 right = scene.camera->transform().Right();
    for (float side : {-1.0f, 1.0f}) {
        const Pixel edge = Project(*scene.camera, capsule.Position() + right * (0.35f * side));
        float best = 10.0f;
        for (int dx = -2; dx <= 5; ++dx)
            best = std::min(best, Distance(at({edge.x + int(side) * dx, edge.y}), kOutline));
        EXPECT_LT(best, 0.12f) << "no outline beside the capsule on side " << side;
    }
    // and not on the capsule's face.
    EXPECT_GT(Distance(at(Project(*scene.camera, capsule.Position())), kOutline), 0.4f);

    // The burst adds light (more red than blue: it is orange) around where it went off, and
    // nowhere far from it.
    const Pixel burst = Project(*scene.camera, scene.burst->transform().Position());
    int brighter = 0, brighterFar = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Color before = Screenshot::PixelAt(withoutParticles, kWidth, kHeight, x, y);
            const Color after = at({x, y});
            const bool added = after.r - before.r > 0.05f && after.r - before.r >= after.b - before.b;
            if (!added) continue;
            const bool near = std::abs(x - burst.x) < 90 && std::abs(y - burst.y) < 90;
            (near ? brighter : brighterFar)++;
        }
    }
    EXPECT_GT(brighter, 200);
    EXPECT_EQ(brighterFar, 0);

    // The label's letters are white pixels inside its rect, on the panel.
    const std::array<Vector2, 4> labelCorners = scene.label->ScreenCorners();
    const Pixel topLeft = FromScreen(labelCorners[1]), bottomRight = FromScreen(labelCorners[3]);
    int letters = 0, total = 0;
    for (int y = topLeft.y; y <= bottomRight.y; ++y) {
        for (int x = topLeft.x; x <= bottomRight.x; ++x) {
            ++total;
            if (Luma(at({x, y})) > 0.85f) ++letters;
        }
    }
    EXPECT_GT(letters, total / 40) << letters << " of " << total;
    EXPECT_LT(letters, total / 2);

    // The half-filled bar: its colour in the left half, the panel in the right half.
    const std::array<Vector2, 4> bar = scene.fill->ScreenCorners();
    const float y = (bar[0].y + bar[1].y) * 0.5f;
    const float x0 = bar[0].x, x1 = bar[3].x;
    const Color filled = at(FromScreen({x0 + (x1 - x0) * 0.25f, y}));
    const Color nearEdgeIn = at(FromScreen({x0 + (x1 - x0) * 0.5f - 3.0f, y}));
    const Color nearEdgeOut = at(FromScreen({x0 + (x1 - x0) * 0.5f + 3.0f, y}));
    const Color empty = at(FromScreen({x0 + (x1 - x0) * 0.75f, y}));
    EXPECT_LT(Distance(filled, kFill), 0.05f) << Describe(filled);
    EXPECT_LT(Distance(nearEdgeIn, kFill), 0.05f) << Describe(nearEdgeIn);
    EXPECT_GT(Distance(nearEdgeOut, kFill), 0.3f) << Describe(nearEdgeOut);
    EXPECT_GT(Distance(empty, kFill), 0.3f) << Describe(empty);

    EXPECT_FALSE(log.Contains("OpenGL reported error")) << log.Text();
}

// Pixels whose colour differs (any channel) between two frames of the same size.
int DifferentPixels(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                    int tolerance = 0) {
    int different = 0;
    for (std::size_t i = 0; i + 3 < a.size(); i += 4) {
        for (std::size_t c = 0; c < 3; ++c) {
            if (std::abs(int(a[i + c]) - int(b[i + c])) > tolerance) {
                ++different;
                break;
            }
        }
    }
    return different;
}

// A lost GPU, as a phone's: everything the renderer held on the GPU (programs, mesh copies, the
// shadow map, the font and picture textures) is gone with the context, and the same frame is
// drawn again from what the CPU side keeps.
TEST_P(RendererSceneTest, AReplacedContextDrawsTheSameFrame) {
    LogCapture log;
    test::RenderTestContext context(GetParam(), kWidth, kHeight);
    if (!context.SkipReason().empty()) GTEST_SKIP() << context.SkipReason();
    ASSERT_TRUE(context.RendererAttached()) << log.Text();
    TestScene scene = BuildScene();
    const std::uint8_t gold[4] = {255, 200, 61, 255};
    std::vector<std::uint8_t> px;
    for (int i = 0; i < 64; ++i) px.insert(px.end(), gold, gold + 4);
    ASSERT_TRUE(SpriteAtlas::Get().Add("coin", 8, 8, px));
    UiFactory::CreateImage(scene.panel->transform(), "Coin",
                           RectLayout::At({0.0f, 1.0f}, {80, -80}, {90, 90}), Sprite::Named("coin"),
                           Color::White());

    context.Frames(3);
    const std::vector<std::uint8_t> before = context.Frames(1, 0.0);
    ASSERT_TRUE(context.ResetContext()) << log.Text();
    EXPECT_TRUE(context.GetRenderer().Attached());
    const std::vector<std::uint8_t> after = context.Frames(1, 0.0);
    EXPECT_EQ(DifferentPixels(before, after), 0);
    EXPECT_TRUE(log.Contains("rebuilt on the new GL context")) << log.Text();
    EXPECT_FALSE(log.Contains("OpenGL reported error")) << log.Text();

    // Lost and not yet back: nothing is drawn, nothing fails, and it can be rebuilt later.
    context.GetRenderer().ContextLost();
    EXPECT_FALSE(context.GetRenderer().Attached());
    context.Frames(1, 0.0);
    ASSERT_TRUE(context.GetRenderer().ContextRestored());
    EXPECT_EQ(DifferentPixels(before, context.Frames(1, 0.0)), 0);
}

// Under a budget of a quarter of the screen's pixels the world is drawn at half the size and
// scaled up; the interface over it is drawn at the screen's own size. At the budget exactly
// nothing changes.
TEST_P(RendererSceneTest, APixelBudgetScalesTheWorldAndNotTheInterface) {
    LogCapture log;
    test::RenderTestContext context(GetParam(), kWidth, kHeight);
    if (!context.SkipReason().empty()) GTEST_SKIP() << context.SkipReason();
    ASSERT_TRUE(context.RendererAttached()) << log.Text();
    TestScene scene = BuildScene();
    scene.particles->SetEnabled(false);
    Renderer& renderer = context.GetRenderer();
    context.Frames(3);
    renderer.SetWorldPixelBudget(0);
    const std::vector<std::uint8_t> full = context.Frames(1, 0.0);
    renderer.SetWorldPixelBudget(long(kWidth) * kHeight);
    EXPECT_EQ(DifferentPixels(full, context.Frames(1, 0.0)), 0) << "the budget changed a screen within it";

    renderer.SetWorldPixelBudget(long(kWidth) * kHeight / 4);
    const std::vector<std::uint8_t> budgeted = context.Frames(1, 0.0);
    EXPECT_TRUE(log.Contains("drawn at 180x320")) << log.Text();
    const int changed = DifferentPixels(full, budgeted, 24);
    EXPECT_GT(changed, 0) << "the world was not drawn at the smaller size";
    EXPECT_LT(changed, kWidth * kHeight / 10) << "the scaled world is not the same picture";
    // The bar's filled half is opaque interface: the same pixels, edges aside.
    const std::array<Vector2, 4> bar = scene.fill->ScreenCorners();
    const Pixel from = FromScreen({bar[0].x + 4.0f, bar[1].y - 4.0f});
    const Pixel to = FromScreen({(bar[0].x + bar[3].x) * 0.5f - 4.0f, bar[0].y + 4.0f});
    for (int y = from.y; y <= to.y; ++y) {
        for (int x = from.x; x <= to.x; ++x) {
            const std::size_t i = (std::size_t(y) * kWidth + std::size_t(x)) * 4;
            ASSERT_TRUE(std::equal(&full[i], &full[i] + 3, &budgeted[i])) << "at " << x << "," << y;
        }
    }
    // Back within the budget: the screen is drawn as before.
    renderer.SetWorldPixelBudget(Renderer::kDefaultWorldPixelBudget);
    EXPECT_EQ(DifferentPixels(full, context.Frames(1, 0.0)), 0);
    EXPECT_FALSE(log.Contains("OpenGL reported error")) << log.Text();
}

TEST(WorldTargetScale, FollowsTheBudget) {
    struct Case {
        int width, height;
        long budget;
        float scale;
    };
    for (const Case& c : {Case{720, 1280, Renderer::kDefaultWorldPixelBudget, 1.0f}, Case{720, 1280, 0, 1.0f},
                          Case{1440, 2560, Renderer::kDefaultWorldPixelBudget, 0.5f},
                          Case{1170, 2532, 921600, 0.5581f}, Case{100, 100, 2500, 0.5f}}) {
        EXPECT_NEAR(WorldTarget::Scale(c.width, c.height, c.budget), c.scale, 1e-3f)
            << c.width << "x" << c.height << " under " << c.budget;
    }
}

INSTANTIATE_TEST_SUITE_P(Apis, RendererSceneTest,
                         ::testing::Values(GraphicsApi::OpenGL33, GraphicsApi::GLES30),
                         ::testing::PrintToStringParamName());

}  // namespace
}  // namespace engine
