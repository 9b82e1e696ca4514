// The renderer end to end, offscreen: a fixed scene drawn under both GL flavours, checked at
// pixel probes placed with the engine's own projection.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Meshes.h"
#include "engine/render/Outline.h"
#include "engine/render/ParticleRenderer.h"
#include "engine/render/RenderWorld.h"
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

INSTANTIATE_TEST_SUITE_P(Apis, RendererSceneTest,
                         ::testing::Values(GraphicsApi::OpenGL33, GraphicsApi::GLES30),
                         ::testing::PrintToStringParamName());

}  // namespace
}  // namespace engine
