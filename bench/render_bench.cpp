// Frame cost of the renderer on the CI machine's software GL (Mesa llvmpipe), offscreen at the
// game's 720x1280: a street of 2,000 meshes, 12 outlined characters, 500 particles and a full
// interface, against a bare clear-and-present loop in the same context. Each iteration is one
// frame, GPU finished; the counters give the median and 95th percentile frame in milliseconds.

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <chrono>
#include <memory>

#include "engine/anim/HumanoidRig.h"
#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/input/Input.h"
#include "engine/platform/SdlBackend.h"
#include "engine/render/Camera.h"
#include "engine/render/FrameTimeStats.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Meshes.h"
#include "engine/render/Outline.h"
#include "engine/render/ParticleRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"

namespace {

using namespace engine;

// Ties the window backend, the engine and its renderer to one benchmark's lifetime. `renderer` is
// borrowed from the engine's modules and dangles once `engine` is reset.
struct Context {
    std::unique_ptr<SdlBackend> backend;
    std::unique_ptr<Engine> engine;
    Renderer* renderer = nullptr;

    // Order matters: the backend must be up before the engine exists, because Attach needs its GL
    // context. On false the object is half built; the destructor copes with that, so callers only
    // have to skip the run.
    bool Open() {
        // Input state is static and would otherwise carry over from the benchmark that ran before
        // in this process.
        Input::Reset();
        SdlBackendOptions options;
        options.offscreen = true;
        backend = std::make_unique<SdlBackend>(options);
        if (!backend->Init()) return false;
        engine = std::make_unique<Engine>();
        renderer = &engine->GetModule<Renderer>();
        return renderer->Attach(GraphicsApi::OpenGL33);
    }
    ~Context() {
        // The engine goes first, while the GL context its renderer was attached to still exists;
        // Shutdown then takes the context down.
        engine.reset();
        if (backend) backend->Shutdown();
    }
};

// Fills the current engine's scene. No engine is passed in, so Context::Open must have succeeded
// first. Nothing here is random apart from the particles, whose seeds are fixed, so each run draws
// the same street.
void BuildStreet() {
    GameObject& cam = GameObject::Create("Main Camera");
    cam.SetTag("MainCamera");
    cam.transform().SetPosition({0.0f, 4.0f, -8.0f});
    // Looks along +z and slightly down: 2.5 units of drop over 18 of distance, about 8 degrees.
    cam.transform().LookAt(Vector3(0.0f, 1.5f, 10.0f));
    cam.AddComponent<Camera>();
    GameObject& sun = GameObject::Create("Sun");
    sun.transform().SetRotation(Light::DefaultRotation());
    sun.AddComponent<Light>();

    const char* walls[] = {"#F2B880", "#A7D3A6", "#9CC3E6", "#E9A6A6",
                           "#C8924A", "#9A9490", "#6F6A66", "#D7262E"};
    std::vector<std::shared_ptr<Material>> materials;
    for (const char* hex : walls) materials.push_back(std::make_shared<Material>(hex, Color::FromHex(hex)));
    // As a level mixes them: boxes (buildings, blocks), rounded boxes (crates, cover), cylinders
    // (barrels), five to three to two.
    const std::shared_ptr<Mesh> box = Meshes::Box(), crate = Meshes::RoundedBox({1, 1, 1}, 0.1f, 2),
                                barrel = Meshes::Cylinder(0.5f, 1.0f, 12);
    // The table holds the mix: indices 0 to 4 are boxes, 5 to 7 crates, 8 and 9 barrels.
    const std::shared_ptr<Mesh> shapes[10] = {box, box, box, box, box, crate, crate, crate, barrel, barrel};

    GameObject& ground = GameObject::Create("Ground");
    // The ground is the 2,000th mesh; it is drawn but left out of the shadow casters.
    ground.AddComponent<MeshRenderer>(Meshes::Plane({80.0f, 400.0f}), materials[5]).SetCastShadows(false);
    // 1,999 more: buildings, crates and barrels along both sides of a street running along +z,
    // some behind the camera (culled) as in a level.
    for (int i = 0; i < 1999; ++i) {
        GameObject& o = GameObject::Create("prop");
        const float side = (i % 2) ? 1.0f : -1.0f;
        // The integer division gives two neighbours the same z, one on each side. Pairs run from z
        // = -40 to 309.65 in steps of 0.35; the first 92 pairs (184 props) have their centres
        // behind the camera at z = -8.
        const float z = float(i / 2) * 0.35f - 40.0f;
        // The remainders scatter props without a random generator: x lies 3 to 15 units from the
        // middle and h runs from 0.5 to 8.5. For i = 1, x = 3 + 7 = 10 and h = 0.5 + 4 = 4.5.
        const float x = side * (3.0f + float((i * 7) % 13));
        const float h = 0.5f + float((i * 31) % 9);
        // The meshes are one unit tall, so scaling by h and lifting by h / 2 stands each prop on y
        // = 0.
        o.transform().SetPosition({x, h * 0.5f, z});
        o.transform().SetLocalScale({0.8f + float(i % 3) * 0.4f, h, 0.8f});
        // 7 and 10 share no factor, so any ten consecutive props use each table slot once and keep
        // the five, three, two mix. Meshes and materials are shared between props, not made per
        // prop.
        o.AddComponent<MeshRenderer>(shapes[(i * 7) % 10], materials[std::size_t(i) % materials.size()]);
    }

    // 12 characters of 11 segments, each outlined.
    auto suit = std::make_shared<Material>("suit", Color::FromHex("#2B2B33"));
    auto head = std::make_shared<Material>("head", Color::FromHex("#E0413A"));
    auto limb = Meshes::Capsule(0.5f, 2.0f, 10);
    auto ball = Meshes::Sphere(0.5f, 12, 8);
    for (int c = 0; c < 12; ++c) {
        GameObject& character = GameObject::Create("enemy");
        // Four columns 1.5 apart, centred on x = 0, in three rows at z = 4, 7 and 10. For c = 5
        // that is column 1, row 1: x = -0.75, z = 7.
        character.transform().SetPosition({float(c % 4) * 1.5f - 2.25f, 0.0f, 4.0f + float(c / 4) * 3.0f});
        HumanoidRig::Build(character.transform());
        for (const HumanoidRig::BoneDesc& bone : HumanoidRig::Bones()) {
            // Build has to run before this, since FindBone looks up by name the transforms it
            // made.
            Transform* t = HumanoidRig::FindBone(character.transform(), bone.name);
            GameObject& visual = HumanoidRig::AttachVisual(*t, bone.name + " mesh");
            const float length = bone.segment.Magnitude();
            const bool isHead = bone.name == HumanoidRig::kHead;
            // The limb capsule has radius 0.5 and height 2, hence the factors 2 and 0.5: a bone of
            // radius 0.1 and length 0.4 scales by 0.2 on each axis. The head ignores its bone's
            // size and becomes a ball of radius 0.15.
            visual.transform().SetLocalScale(
                isHead ? Vector3::One() * 0.3f
                       : Vector3(bone.radius * 2.0f, length * 0.5f, bone.radius * 2.0f));
            visual.AddComponent<MeshRenderer>(isHead ? ball : limb, isHead ? head : suit);
        }
        character.AddComponent<Outline>();
    }

    // 500 particles: a looping smoke column and a spark fountain.
    for (int k = 0; k < 2; ++k) {
        GameObject& fx = GameObject::Create("fx");
        fx.transform().SetPosition({k ? 2.0f : -2.0f, 1.0f, 8.0f});
        ParticleSettings s;
        s.looping = true;
        s.lifetime = 2.5f;
        // 100 particles a second living 2.5 s level off at 250, exactly the cap below; the two
        // systems together give the 500.
        s.rateOverTime = 100.0f;
        s.maxParticles = 250;
        s.startSize = 0.4f;
        s.startColor = Color::FromHex(k ? "#FFC400" : "#8A8A8A");
        s.randomSeed = 11 + std::uint32_t(k);
        fx.AddComponent<ParticleSystem>(s);
        fx.AddComponent<ParticleRenderer>(k ? ParticleRenderer::Blend::Additive
                                            : ParticleRenderer::Blend::Alpha);
    }

    // The play interface: top bar with level label, route progress, coins with an icon, a
    // settings button; a continue panel with two buttons and a hint.
    Canvas& canvas = UiFactory::CreateCanvas("HUD");
    Transform& ui = canvas.transform();
    const Color navy = Color::FromHex("#1D2B3A").WithAlpha(0.85f);
    // The first pair anchors to a fraction of the parent, here the top centre, so a negative y
    // offset moves down into the screen.
    UiFactory::CreateText(ui, "Level", RectLayout::At({0.5f, 1.0f}, {0, -80}, {500, 90}), "Level 12", 64);
    UiFactory::CreateSlider(ui, "Progress", RectLayout::At({0.5f, 1.0f}, {0, -160}, {600, 36}), navy,
                            Color::FromHex("#FFC83D"))
        .SetValue(0.4f);
    UiFactory::CreateImage(ui, "Coin", RectLayout::At({1.0f, 1.0f}, {-220, -80}, {70, 70}), Sprite::Circle(),
                           Color::FromHex("#FFC400"));
    UiFactory::CreateText(ui, "Coins", RectLayout::At({1.0f, 1.0f}, {-100, -80}, {160, 80}), "1250", 56);
    UiFactory::CreateButton(ui, "Settings", RectLayout::At({0.0f, 1.0f}, {100, -90}, {140, 140}),
                            Sprite::RoundedRectangle(30), Color::White(), "||", 60, navy);
    Image& panel = UiFactory::CreateImage(ui, "Panel", RectLayout::Centered({900, 700}, {0, -250}),
                                          Sprite::RoundedRectangle(50), navy);
    UiFactory::CreateText(panel.transform(), "Title", RectLayout::At({0.5f, 1.0f}, {0, -110}, {800, 120}),
                          "<color=#FFC83D>Continue?</color>", 90);
    UiFactory::CreateButton(panel.transform(), "Continue", RectLayout::Centered({600, 160}, {0, 0}),
                            Sprite::RoundedRectangle(40), Color::FromHex("#FFC83D"), "Continue", 64, navy);
    UiFactory::CreateButton(panel.transform(), "Restart", RectLayout::Centered({420, 140}, {0, -220}),
                            Sprite::RoundedRectangle(40), Color::White(), "Restart", 56, navy);
    Image& ring = UiFactory::CreateImage(panel.transform(), "Timer",
                                         RectLayout::At({1.0f, 1.0f}, {-90, -90}, {120, 120}),
                                         Sprite::Ring(14), Color::White());
    ring.SetType(Image::Type::Filled);
    // A radial fill of 0.7 shows 252 of the ring's 360 degrees.
    ring.SetFillMethod(Image::FillMethod::Radial360);
    ring.SetFillAmount(0.7f);
}

// User plus system time of the whole process, all threads included. Software GL rasterizes on
// worker threads, so the result can exceed the elapsed wall time.
double ProcessCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// Expects `times` in seconds and publishes milliseconds: 0.020 is shown as 20.
void Report(benchmark::State& state, std::vector<double>& times) {
    const FrameTimeStats s = FrameTimeStats::From(times);
    state.counters["median_ms"] = s.median * 1e3;
    state.counters["p95_ms"] = s.p95 * 1e3;
    state.counters["worst_ms"] = s.worst * 1e3;
}

void BM_StreetFrame(benchmark::State& state) {
    Context context;
    if (!context.Open()) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    BuildStreet();
    for (int i = 0; i < 10; ++i) {  // shader compilation and buffer growth happen here
        // The fixed step advances the simulation equally on a fast or slow machine, so frame n
        // shows the same content everywhere.
        context.engine->Tick(1.0 / 60.0);
        context.renderer->Finish();
        context.backend->Present();
    }
    std::vector<double> times;
    // Taken after the warm-up, so scene building and shader compilation stay out of the CPU
    // figure.
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        context.engine->Tick(1.0 / 60.0);
        // Waits for the GPU inside the timed span; without it the clock would mostly measure
        // queuing commands, and the drawing would spill into a later frame.
        context.renderer->Finish();
        context.backend->Present();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    // `times` has one entry per iteration, so this is the mean CPU time per frame, next to the
    // wall-clock figures from Report.
    state.counters["process_cpu_ms"] = (ProcessCpuSeconds() - cpuStart) * 1e3 / double(times.size());
    Report(state, times);
    // These counters describe the last frame only, not an average. By then 310 steps (about 5.2 s)
    // have been simulated, so both particle systems have levelled off.
    const RenderStats& stats = context.renderer->LastFrameStats();
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["meshes_drawn"] = stats.meshesDrawn;
    state.counters["particles"] = stats.particles;
    state.counters["shadow_casters"] = stats.shadowCasters;
    state.counters["ui_quads"] = stats.uiQuads;
}
// A fixed count makes each run cover the same stretch of simulated time and gives the percentiles
// 300 samples, 15 of them above the 95th. Wall time is reported because the main thread's CPU time
// would miss the rasterizer's workers.
BENCHMARK(BM_StreetFrame)->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();

// The baseline to subtract from the street's figures: same context setup and timing, but
// RenderClearOnly replaces the engine's Tick. There is no scene, so no warm-up either.
void BM_BareClearAndPresent(benchmark::State& state) {
    Context context;
    if (!context.Open()) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    std::vector<double> times;
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        context.renderer->RenderClearOnly();
        context.renderer->Finish();
        context.backend->Present();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["process_cpu_ms"] = (ProcessCpuSeconds() - cpuStart) * 1e3 / double(times.size());
    Report(state, times);
}
// Keep the count and clock the same as the street's, or the two results stop being comparable.
BENCHMARK(BM_BareClearAndPresent)->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();

}  // namespace
