/*
 * Builds the particle effects as child objects: each function fills in ParticleSettings, and a
 * helper turns them into a child with a particle system and a renderer. One-shot effects start
 * from a common burst, while the trail, halo and speed lines loop. Effects with several layers
 * hang the extra systems under a single root, so the caller handles the whole through what is
 * returned. Blast and Hit come back inactive and play when activated; the muzzle flash, impact,
 * speed lines and confetti wait for a call to Play. Most systems have a fixed random seed of their
 * own, so layers do not repeat each other's pattern.
 */
#include "content/scene/Effects.h"

#include <cstdint>

#include "content/behaviours/TrailEmitter.h"
#include "content/scene/SceneTools.h"
#include "engine/core/Prefab.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/ParticleRenderer.h"

namespace content {

namespace {

using engine::Color;
using engine::ParticleRenderer;
using engine::ParticleSettings;

// The returned system's transform is the new child, which is how callers nest further layers
// beneath it.
engine::ParticleSystem& System(engine::Transform& parent, const std::string& name, engine::Vector3 local,
                               const ParticleSettings& settings, ParticleRenderer::Blend blend,
                               ParticleRenderer::Shape shape = ParticleRenderer::Shape::SoftCircle) {
    engine::Transform& t = Child(parent, name, local);
    auto& system = t.gameObject().AddComponent<engine::ParticleSystem>(settings);
    t.gameObject().AddComponent<ParticleRenderer>(blend, shape);
    return system;
}

ParticleSettings Burst(int count, ParticleSettings::Range life, ParticleSettings::Range speed,
                       ParticleSettings::Range size) {
    ParticleSettings s;
    s.duration = 0.1f;
    s.looping = false;
    s.playOnAwake = true;
    s.rateOverTime = 0.0f;
    s.bursts = {{0.0f, count}};
    s.lifetime = life;
    s.startSpeed = speed;
    s.startSize = size;
    s.space = ParticleSettings::Space::World;
    return s;
}

}  // namespace

engine::ParticleSystem& Effects::MuzzleFlash(engine::Transform& parent, engine::Vector3 local, float scale) {
    // `scale` stretches speed and size but not count or lifetime. At 3, speeds of 2 to 5 become 6
    // to 15 and sizes of 0.08 to 0.2 become 0.24 to 0.6.
    ParticleSettings s = Burst(10, 0.09f, {2.0f * scale, 5.0f * scale}, {0.08f * scale, 0.2f * scale});
    // Burst plays on awake; left so, the gun would flash as soon as it appeared.
    s.playOnAwake = false;
    s.axis = ParticleSettings::Axis::Forward;
    s.coneAngle = 18.0f;
    s.startColor = Color::FromHex("#FFE9A0");
    s.colorOverLifeEnd = Color{1.0f, 0.55f, 0.1f, 0.0f};
    s.sizeOverLifeEnd = 0.3f;
    // Local, so the flash stays on the muzzle while the arm moves.
    s.space = ParticleSettings::Space::Local;
    s.randomSeed = 31;
    engine::ParticleSystem& flash =
        System(parent, "Muzzle flash", local, s, ParticleRenderer::Blend::Additive);
    // The player's gun passes 1 and skips this; the enemies' pass 3 and get it.
    if (scale > 1.0f) {
        // Seen from the far end of the street: a hot star that lasts long enough to be caught,
        // with an orange bloom round it.
        ParticleSettings star = Burst(1, 0.18f, 0.0f, 0.45f * scale);
        star.playOnAwake = false;
        star.startColor = Color::FromHex("#FFF4C2");
        star.colorOverLifeEnd = Color{1.0f, 0.5f, 0.1f, 0.0f};
        star.sizeOverLifeStart = 0.6f;
        star.sizeOverLifeEnd = 1.4f;
        star.space = ParticleSettings::Space::Local;
        star.randomSeed = 32;
        // Hung under the flash so that playing the flash plays the star as well.
        System(flash.transform(), "Star", {}, star, ParticleRenderer::Blend::Additive);
    }
    return flash;
}

// Six layers under one inactive root. They keep Burst's play on awake, so activating the root sets
// them all off together.
engine::GameObject& Effects::Blast(engine::Transform& parent, float radius) {
    engine::Transform& root = Child(parent, "Blast", {0.0f, 0.55f, 0.0f});
    // The sizes below are tuned for a radius of 3.2, where this is 1. A radius of 1.6 gives 0.5,
    // which halves the fireball's speeds from 1.4 to 3.8 down to 0.7 to 1.9.
    const float reach = radius / 3.2f;
    std::uint32_t seed = 41;
    auto add = [&](const char* name, ParticleSettings s, ParticleRenderer::Blend blend,
                   ParticleRenderer::Shape shape = ParticleRenderer::Shape::SoftCircle) {
        // Seeds run from 41 in the order of the calls, so a layer inserted in between changes the
        // pattern of those after it. `s` is a copy, and the caller's settings stay as they were.
        s.randomSeed = seed++;
        System(root, name, {}, s, blend, shape);
    };
    {
        // A short warm flash, smaller than the fireball: it lights the blast without whiting
        // out the view.
        ParticleSettings s = Burst(1, 0.1f, 0.0f, 1.4f * reach);
        s.startColor = Color{1.0f, 0.7f, 0.35f, 0.5f};
        s.colorOverLifeEnd = Color{1.0f, 0.5f, 0.1f, 0.0f};
        s.sizeOverLifeStart = 0.6f;
        s.sizeOverLifeEnd = 1.5f;
        add("Flash", s, ParticleRenderer::Blend::Additive);
    }
    {
        // The fireball: opaque puffs (alpha, so it keeps its colour against a bright sky), deep
        // orange outside and yellow at the heart, swelling and going dark as they rise.
        ParticleSettings s =
            Burst(30, {0.6f, 1.0f}, {1.4f * reach, 3.8f * reach}, {0.8f * reach, 1.4f * reach});
        // A half-angle of 180 degrees throws the puffs in all directions, and the negative gravity
        // below makes them rise.
        s.coneAngle = 180.0f;
        s.radius = 0.35f * reach;
        s.gravityModifier = -0.12f;
        s.startColor = Color::FromHex("#F0561E");
        s.colorOverLifeEnd = Color{0.45f, 0.12f, 0.06f, 0.0f};
        s.sizeOverLifeStart = 0.7f;
        s.sizeOverLifeEnd = 1.8f;
        add("Fireball", s, ParticleRenderer::Blend::Alpha);
    }
    {
        // Smaller, slower and shorter-lived than the fireball's puffs, so the bright heart stays
        // inside the orange and is gone first.
        ParticleSettings s =
            Burst(18, {0.4f, 0.7f}, {0.5f * reach, 1.8f * reach}, {0.6f * reach, 1.0f * reach});
        s.coneAngle = 180.0f;
        s.radius = 0.2f * reach;
        s.gravityModifier = -0.15f;
        // Added light: the heart glows yellow through the orange.
        s.startColor = Color{1.0f, 0.72f, 0.2f, 0.55f};
        s.colorOverLifeEnd = Color{1.0f, 0.4f, 0.1f, 0.0f};
        s.sizeOverLifeStart = 0.6f;
        s.sizeOverLifeEnd = 1.2f;
        add("Fireball heart", s, ParticleRenderer::Blend::Additive);
    }
    {
        // Dark smoke that outlives the fire and drifts up.
        ParticleSettings s =
            Burst(26, {1.2f, 1.9f}, {0.6f * reach, 1.8f * reach}, {0.8f * reach, 1.3f * reach});
        s.coneAngle = 75.0f;
        s.radius = 0.6f * reach;
        s.gravityModifier = -0.1f;
        s.startColor = Color{0.25f, 0.23f, 0.22f, 0.85f};
        // Values above 1 brighten: 0.25 times 1.8 is 0.45, so the smoke pales from dark to mid
        // grey while it fades out.
        s.colorOverLifeEnd = Color{1.8f, 1.8f, 1.8f, 0.0f};
        s.sizeOverLifeStart = 0.6f;
        s.sizeOverLifeEnd = 2.4f;
        add("Smoke", s, ParticleRenderer::Blend::Alpha);
    }
    {
        // Speed follows the blast's reach but size does not, so sparks stay fine points in a large
        // blast. Positive gravity bends them back to the ground.
        ParticleSettings s = Burst(24, 0.7f, {6.0f * reach, 11.0f * reach}, {0.05f, 0.09f});
        s.coneAngle = 80.0f;
        s.gravityModifier = 0.9f;
        s.startColor = Color::FromHex("#FFE08A");
        s.colorOverLifeEnd = Color{1.0f, 0.4f, 0.05f, 0.0f};
        add("Sparks", s, ParticleRenderer::Blend::Additive, ParticleRenderer::Shape::Circle);
    }
    {
        // Neither speed nor size follows the reach: debris looks the same for any radius.
        ParticleSettings s = Burst(14, 1.0f, {4.0f, 8.0f}, {0.08f, 0.16f});
        s.coneAngle = 65.0f;
        s.gravityModifier = 1.2f;
        s.startColor = Color::FromHex("#3A3A40");
        add("Debris", s, ParticleRenderer::Blend::Alpha, ParticleRenderer::Shape::Square);
    }
    // Has to stay off until the blast, as the layers would otherwise play on their own.
    root.gameObject().SetActive(false);
    return root.gameObject();
}

// The prefab is static and made on the first call; each call then instantiates a fresh spray under
// `parent` and returns the system on its root object.
engine::ParticleSystem& Effects::Hit(engine::Transform* parent) {
    // Built from a template so the bullet can clone it where it leaves a body.
    static const engine::Prefab prefab("Hit effect", [](engine::Transform* at) -> engine::GameObject& {
        engine::GameObject& go = engine::GameObject::Create("Hit effect", at);
        ParticleSettings s = Burst(12, 0.4f, {1.5f, 4.0f}, {0.05f, 0.11f});
        // The spray opens along the object's forward axis, so whoever places it decides the
        // direction by turning it.
        s.axis = ParticleSettings::Axis::Forward;
        s.coneAngle = 40.0f;
        s.gravityModifier = 0.8f;
        s.startColor = Color::FromHex("#B3202A");
        s.colorOverLifeEnd = Color{0.4f, 0.05f, 0.08f, 0.0f};
        s.randomSeed = 51;
        go.AddComponent<engine::ParticleSystem>(s);
        go.AddComponent<ParticleRenderer>(ParticleRenderer::Blend::Alpha, ParticleRenderer::Shape::Circle);
        // A white flash and a ring of sparks where the bullet comes out: the hit reads at once.
        ParticleSettings flash = Burst(1, 0.12f, 0.0f, 0.55f);
        flash.startColor = Color::FromHex("#FFF8E0");
        flash.colorOverLifeEnd = Color{1.0f, 0.7f, 0.3f, 0.0f};
        flash.sizeOverLifeStart = 0.5f;
        flash.sizeOverLifeEnd = 1.3f;
        flash.randomSeed = 52;
        System(go.transform(), "Flash", {}, flash, ParticleRenderer::Blend::Additive);
        ParticleSettings sparks = Burst(10, 0.25f, {3.0f, 6.0f}, {0.03f, 0.05f});
        sparks.coneAngle = 70.0f;
        sparks.axis = ParticleSettings::Axis::Forward;
        sparks.startColor = Color::FromHex("#FFE08A");
        sparks.colorOverLifeEnd = Color{1.0f, 0.5f, 0.1f, 0.0f};
        sparks.randomSeed = 53;
        System(go.transform(), "Sparks", {}, sparks, ParticleRenderer::Blend::Additive,
               ParticleRenderer::Shape::Circle);
        // A spray left behind lasts a moment, then goes with its clone.
        return go;
    });
    engine::GameObject& go = engine::Object::Instantiate(prefab, parent);
    // Its systems play on awake, so it is handed out switched off; activating it, or a clone of
    // it, starts the spray.
    go.SetActive(false);
    return *go.GetComponent<engine::ParticleSystem>();
}

// Two systems, a coloured ribbon and a thin bright core, fed by one TrailEmitter on the ribbon's
// object. The emitter's slug is not set here; the caller has to supply it.
engine::ParticleSystem& Effects::Trail(engine::Transform& parent, bool player) {
    // Puffs laid every 4 cm along the way overlap into one ribbon; opaque warm colours, so it stands out
    // against the blue sky and the pale walls alike, with a glowing white line down its middle.
    ParticleSettings s;
    s.looping = true;
    s.playOnAwake = true;
    s.duration = 1.0f;
    s.rateOverTime = 0.0f;  // the emitter lays the puffs along the way
    s.lifetime = player ? 0.3f : 0.22f;
    s.startSpeed = 0.0f;
    s.startSize = player ? 0.1f : 0.12f;
    s.sizeOverLifeEnd = 0.15f;
    s.startColor = player ? Color::FromHex("#FF7A1A") : Color::FromHex("#FF3030");
    s.colorOverLifeStart = Color{1.0f, 1.0f, 1.0f, 0.95f};
    s.colorOverLifeEnd = player ? Color{1.0f, 0.35f, 0.2f, 0.0f} : Color{0.6f, 0.1f, 0.1f, 0.0f};
    // World space leaves each puff where it was laid while the bullet flies on, and that is what
    // draws the line.
    s.space = ParticleSettings::Space::World;
    // At one puff every 4 cm, 400 live puffs make up to 16 m of ribbon.
    s.maxParticles = 400;
    s.randomSeed = player ? 61 : 62;
    engine::ParticleSystem& trail =
        System(parent, "Trail", {0.0f, 0.0f, -0.06f}, s, ParticleRenderer::Blend::Alpha);
    // A copy taken at this point: looping, the zero rate and world space carry over to the core,
    // so a change to `s` above reaches both layers.
    ParticleSettings core = s;
    core.lifetime = 0.12f;
    core.startSize = player ? 0.035f : 0.05f;
    // The core shrinks less than the ribbon, to 0.3 of its size against 0.15, but lives only 0.12
    // s, so it marks just the stretch close behind the bullet.
    core.sizeOverLifeEnd = 0.3f;
    core.startColor = player ? Color::FromHex("#FFF6D0") : Color::FromHex("#FFC0A0");
    core.colorOverLifeStart = Color::White();
    core.colorOverLifeEnd = Color{1.0f, 0.8f, 0.5f, 0.0f};
    core.maxParticles = 200;
    core.randomSeed = player ? 63 : 64;
    auto& emitter = trail.gameObject().AddComponent<TrailEmitter>();
    emitter.systems.emplace_back(&trail);
    emitter.systems.emplace_back(
        &System(trail.transform(), "Trail core", {}, core, ParticleRenderer::Blend::Additive));
    return trail;
}

engine::ParticleSystem& Effects::Halo(engine::Transform& parent, engine::Color color, float size) {
    // A soft glow riding on the bullet (local space, so it stays on it): the core reads as a lit
    // point from the camera behind it.
    ParticleSettings s;
    s.looping = true;
    s.playOnAwake = true;
    s.duration = 1.0f;
    // 40 a second, each living 0.1 s, keeps about 4 glows alive at once, within the limit of 8.
    // They overlap, so the halo does not blink between particles.
    s.rateOverTime = 40.0f;
    s.lifetime = 0.1f;
    s.startSpeed = 0.0f;
    // The slight spread gives a faint shimmer: a size of 0.42 ranges from 0.357 to 0.42.
    s.startSize = {size * 0.85f, size};
    s.startColor = color;
    s.colorOverLifeStart = Color{1.0f, 1.0f, 1.0f, 0.9f};
    s.colorOverLifeEnd = Color{1.0f, 1.0f, 1.0f, 0.5f};
    s.space = ParticleSettings::Space::Local;
    s.maxParticles = 8;
    s.randomSeed = 65;
    return System(parent, "Halo", {}, s, ParticleRenderer::Blend::Additive);
}

engine::ParticleSystem& Effects::Impact(engine::Transform& parent, engine::Color color, float scale) {
    // A ring of sparks and a flash: a hit that reads as an impact. Inactive until played.
    ParticleSettings s = Burst(18, 0.3f, {3.0f * scale, 7.0f * scale}, {0.04f * scale, 0.08f * scale});
    s.playOnAwake = false;
    s.coneAngle = 180.0f;
    s.gravityModifier = 0.5f;
    s.startColor = color;
    s.colorOverLifeEnd = Color{1.0f, 0.45f, 0.1f, 0.0f};
    s.randomSeed = 71;
    engine::ParticleSystem& sparks =
        System(parent, "Impact", {}, s, ParticleRenderer::Blend::Additive, ParticleRenderer::Shape::Circle);
    ParticleSettings flash = Burst(1, 0.14f, 0.0f, 0.9f * scale);
    flash.playOnAwake = false;
    flash.startColor = Color::FromHex("#FFF8E0");
    flash.colorOverLifeEnd = Color{1.0f, 0.6f, 0.2f, 0.0f};
    flash.sizeOverLifeStart = 0.4f;
    flash.sizeOverLifeEnd = 1.4f;
    flash.randomSeed = 72;
    // Flash and drops hang under the sparks, which are returned, so one Play on the sparks sets
    // off all three.
    System(sparks.transform(), "Impact flash", {}, flash, ParticleRenderer::Blend::Additive);
    ParticleSettings drops = Burst(14, 0.5f, {1.5f * scale, 4.0f * scale}, {0.05f * scale, 0.1f * scale});
    drops.playOnAwake = false;
    drops.coneAngle = 180.0f;
    // Twice the sparks' gravity, so the drops fall away while the sparks still fly outward.
    drops.gravityModifier = 1.0f;
    drops.startColor = Color::FromHex("#B3202A");
    drops.colorOverLifeEnd = Color{0.4f, 0.05f, 0.08f, 0.0f};
    drops.randomSeed = 73;
    System(sparks.transform(), "Impact drops", {}, drops, ParticleRenderer::Blend::Alpha,
           ParticleRenderer::Shape::Circle);
    return sparks;
}

engine::ParticleSystem& Effects::SpeedLines(engine::Transform& camera) {
    // One parent system ahead of the camera (its Play and Stop reach the four edge emitters).
    ParticleSettings quiet;
    // This system has no rate and no bursts, so it emits nothing and serves only as the handle for
    // the four below.
    quiet.playOnAwake = false;
    quiet.looping = true;
    quiet.rateOverTime = 0.0f;
    engine::ParticleSystem& root =
        System(camera, "Speed lines", {0.0f, 0.0f, 0.0f}, quiet, ParticleRenderer::Blend::Alpha);
    // Left, right, top and bottom, 5 ahead of the camera. They stand further out vertically than
    // sideways, 2.3 against 1.35, which leaves the middle of a tall view clear.
    const engine::Vector3 edges[] = {
        {-1.35f, 0.0f, 5.0f}, {1.35f, 0.0f, 5.0f}, {0.0f, 2.3f, 5.0f}, {0.0f, -2.3f, 5.0f}};
    int i = 0;
    for (const engine::Vector3& at : edges) {
        ParticleSettings s;
        s.playOnAwake = false;
        s.looping = true;
        s.duration = 1.0f;
        s.rateOverTime = 45.0f;
        s.lifetime = 0.35f;
        // In 0.35 s a streak covers 3.5 to 5.6 units. Starting 5 ahead, the slowest fade about 1.5
        // in front of the camera and the fastest pass it.
        s.startSpeed = {10.0f, 16.0f};
        s.startSize = {0.02f, 0.04f};
        s.axis = ParticleSettings::Axis::Forward;
        s.coneAngle = 4.0f;
        s.radius = 0.7f;
        s.startColor = Color{1.0f, 1.0f, 1.0f, 0.8f};
        s.colorOverLifeEnd = Color{1.0f, 1.0f, 1.0f, 0.0f};
        // Local, so the streaks keep their place in the view while the camera moves.
        s.space = ParticleSettings::Space::Local;
        engine::ParticleSystem& edge =
            System(root.transform(), "Edge " + std::to_string(i++), at, s, ParticleRenderer::Blend::Additive);
        // Toward the camera: the streaks rush past.
        edge.transform().SetLocalRotation(engine::Quaternion::Euler(0.0f, 180.0f, 0.0f));
    }
    return root;
}

engine::ParticleSystem& Effects::Confetti(engine::Transform& camera, engine::Vector3 local, int palette) {
    static const char* kColors[3][3] = {{"#FF5A5F", "#FFC83D", "#2F7BE0"},
                                        {"#7BD389", "#FF8C42", "#C77DFF"},
                                        {"#FFFFFF", "#FFC83D", "#FF5A5F"}};
    // Shared by the three colours, so they burst alike and differ only in tint.
    auto settings = [](Color c) {
        ParticleSettings s = Burst(26, 2.2f, {4.5f, 8.0f}, {0.06f, 0.11f});
        s.playOnAwake = false;
        s.coneAngle = 28.0f;
        s.gravityModifier = 0.55f;
        s.startColor = c;
        s.colorOverLifeEnd = c.WithAlpha(0.0f);
        return s;
    };
    // Brings any number into 0 to 2, negatives included, since % keeps the sign: 4 gives 1, and -1
    // gives -1, then 2. A plain % would index before the table.
    const int p = ((palette % 3) + 3) % 3;
    engine::ParticleSystem& root =
        System(camera, "Confetti " + std::to_string(palette), local, settings(Color::FromHex(kColors[p][0])),
               ParticleRenderer::Blend::Alpha, ParticleRenderer::Shape::Square);
    // The side of the camera picks the lean, so bursts placed left and right mirror each other; x
    // = 0 counts as left. The colours below inherit this turn as children.
    root.transform().SetLocalRotation(engine::Quaternion::Euler(-20.0f, 0.0f, local.x > 0 ? 25.0f : -25.0f));
    // Starts at 1 because the root already throws colour 0. With 26 pieces each, a burst has 78 in
    // all.
    for (int k = 1; k < 3; ++k)
        System(root.transform(), "Colour " + std::to_string(k), {}, settings(Color::FromHex(kColors[p][k])),
               ParticleRenderer::Blend::Alpha, ParticleRenderer::Shape::Square);
    return root;
}

}  // namespace content
