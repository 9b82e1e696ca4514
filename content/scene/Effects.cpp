/*
 * Builds the level's particle effects as objects in the scene, each with a ParticleSystem and a
 * ParticleRenderer, from settings fixed in code. One-shot effects start from Burst and change what
 * differs, while the trail and the speed lines emit continuously. How an effect starts depends on
 * its kind: the muzzle flash, speed lines and confetti wait for Play, the blast and the hit come
 * back inactive and go off when switched on, and the trail runs from the start. Each call adds new
 * objects under the given parent, so callers should keep the returned reference instead of calling
 * again for every use.
 */
#include "content/scene/Effects.h"

#include "content/scene/SceneTools.h"
#include "engine/core/Prefab.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/ParticleRenderer.h"

namespace content {

namespace {

using engine::Color;
using engine::ParticleRenderer;
using engine::ParticleSettings;

// Adds the child and both components in one go. The returned reference belongs to the new child
// object and is valid only as long as that object lives.
engine::ParticleSystem& System(engine::Transform& parent, const std::string& name, engine::Vector3 local,
                               const ParticleSettings& settings, ParticleRenderer::Blend blend,
                               ParticleRenderer::Shape shape = ParticleRenderer::Shape::SoftCircle) {
    engine::Transform& t = Child(parent, name, local);
    auto& system = t.gameObject().AddComponent<engine::ParticleSystem>(settings);
    t.gameObject().AddComponent<ParticleRenderer>(blend, shape);
    return system;
}

// Settings for a single puff: the steady rate is 0, so the burst at time 0 is the sole source of
// its `count` particles. It plays on awake and leaves its particles in world space, so an effect
// that waits for Play or must move with its parent has to override those two.
ParticleSettings Burst(int count, float life, ParticleSettings::Range speed, ParticleSettings::Range size) {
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

engine::ParticleSystem& Effects::MuzzleFlash(engine::Transform& parent, engine::Vector3 local) {
    ParticleSettings s = Burst(10, 0.09f, {2.0f, 5.0f}, {0.08f, 0.2f});
    // Burst would otherwise let the flash go off as soon as the gun is built.
    s.playOnAwake = false;
    s.axis = ParticleSettings::Axis::Forward;
    s.coneAngle = 18.0f;
    s.startColor = Color::FromHex("#FFE9A0");
    s.colorOverLifeEnd = Color{1.0f, 0.55f, 0.1f, 0.0f};
    s.sizeOverLifeEnd = 0.3f;
    // Local space keeps the flash attached to the muzzle while the gun moves.
    s.space = ParticleSettings::Space::Local;
    return System(parent, "Muzzle flash", local, s, ParticleRenderer::Blend::Additive);
}

engine::GameObject& Effects::Blast(engine::Transform& parent, float radius) {
    engine::Transform& root = Child(parent, "Blast", {0.0f, 0.55f, 0.0f});
    // Scales the blast, with 1 standing for a radius of 3.2. A radius of 1.6 gives 0.5, hence a
    // flash of size 1.3 and fireball speeds of 1 to 3. Smoke and debris do not use it and look the
    // same for any radius.
    const float reach = radius / 3.2f;
    {
        // A single particle that does not move and swells as it fades, lasting 0.14 against the
        // fireball's 0.55.
        ParticleSettings s = Burst(1, 0.14f, 0.0f, 2.6f * reach);
        s.startColor = Color::FromHex("#FFF6D8");
        s.colorOverLifeEnd = Color{1.0f, 0.9f, 0.6f, 0.0f};
        s.sizeOverLifeEnd = 1.6f;
        System(root, "Flash", {}, s, ParticleRenderer::Blend::Additive);
    }
    {
        ParticleSettings s = Burst(36, 0.55f, {2.0f * reach, 6.0f * reach}, {0.45f, 0.9f});
        s.coneAngle = 180.0f;
        s.radius = 0.3f;
        s.startColor = Color::FromHex("#FFC13A");
        s.colorOverLifeEnd = Color{0.9f, 0.25f, 0.05f, 0.0f};
        s.sizeOverLifeStart = 0.8f;
        s.sizeOverLifeEnd = 1.8f;
        System(root, "Fireball", {}, s, ParticleRenderer::Blend::Additive);
    }
    {
        ParticleSettings s = Burst(22, 1.3f, {0.8f, 2.4f}, {0.7f, 1.3f});
        s.coneAngle = 70.0f;
        s.radius = 0.5f;
        // Negative gravity makes the smoke drift upward, while the debris below has a positive
        // value and falls.
        s.gravityModifier = -0.08f;
        s.startColor = Color{0.35f, 0.33f, 0.32f, 0.75f};
        s.colorOverLifeEnd = Color{0.6f, 0.58f, 0.56f, 0.0f};
        s.sizeOverLifeEnd = 2.2f;
        System(root, "Smoke", {}, s, ParticleRenderer::Blend::Alpha);
    }
    {
        ParticleSettings s = Burst(14, 1.0f, {4.0f, 8.0f}, {0.08f, 0.16f});
        s.coneAngle = 65.0f;
        s.gravityModifier = 1.2f;
        s.startColor = Color::FromHex("#3A3A40");
        System(root, "Debris", {}, s, ParticleRenderer::Blend::Alpha, ParticleRenderer::Shape::Square);
    }
    // All four parts keep Burst's playOnAwake, so switching on this one root sets them off
    // together.
    root.gameObject().SetActive(false);
    return root.gameObject();
}

// The template is built on the first call and shared by later ones; each call returns its own
// inactive instance. As playOnAwake stays set, activating the object is what releases the spray.
engine::ParticleSystem& Effects::Hit(engine::Transform* parent) {
    // Built from a template so the bullet can clone it where it leaves a body.
    static const engine::Prefab prefab("Hit effect", [](engine::Transform* at) -> engine::GameObject& {
        // Built by hand because System needs a parent reference and the prefab supplies a pointer.
        // Both components sit on the object itself, not on a child.
        engine::GameObject& go = engine::GameObject::Create("Hit effect", at);
        ParticleSettings s = Burst(12, 0.4f, {1.5f, 4.0f}, {0.05f, 0.11f});
        s.axis = ParticleSettings::Axis::Forward;
        s.coneAngle = 40.0f;
        s.gravityModifier = 0.8f;
        s.startColor = Color::FromHex("#B3202A");
        s.colorOverLifeEnd = Color{0.4f, 0.05f, 0.08f, 0.0f};
        go.AddComponent<engine::ParticleSystem>(s);
        go.AddComponent<ParticleRenderer>(ParticleRenderer::Blend::Alpha, ParticleRenderer::Shape::Circle);
        // A spray left behind lasts a moment, then goes with its clone.
        return go;
    });
    engine::GameObject& go = engine::Object::Instantiate(prefab, parent);
    go.SetActive(false);
    // The dereference relies on the builder above putting the ParticleSystem on the root object.
    return *go.GetComponent<engine::ParticleSystem>();
}

engine::ParticleSystem& Effects::Trail(engine::Transform& parent) {
    ParticleSettings s;
    s.looping = true;
    s.playOnAwake = true;
    s.duration = 1.0f;
    // At 90 a second and a life of 0.16, about 14 particles are alive at once, well under the
    // limit of 64. Raise the limit if either number grows much.
    s.rateOverTime = 90.0f;
    s.lifetime = 0.16f;
    s.startSpeed = 0.0f;
    s.startSize = 0.07f;
    s.sizeOverLifeEnd = 0.0f;
    s.startColor = Color::FromHex("#FFF3C4");
    s.colorOverLifeEnd = Color{1.0f, 0.8f, 0.4f, 0.0f};
    // World space is what makes the trail: the particles have no speed of their own and stay where
    // the bullet dropped them.
    s.space = ParticleSettings::Space::World;
    s.maxParticles = 64;
    return System(parent, "Trail", {0.0f, 0.0f, -0.05f}, s, ParticleRenderer::Blend::Additive);
}

engine::ParticleSystem& Effects::SpeedLines(engine::Transform& camera) {
    // One parent system ahead of the camera (its Play and Stop reach the four edge emitters).
    ParticleSettings quiet;
    // With no rate and no bursts the root emits nothing itself; it gives the caller one system to
    // play and stop.
    quiet.playOnAwake = false;
    quiet.looping = true;
    quiet.rateOverTime = 0.0f;
    engine::ParticleSystem& root =
        System(camera, "Speed lines", {0.0f, 0.0f, 0.0f}, quiet, ParticleRenderer::Blend::Alpha);
    // Left, right, top and bottom, 5 units ahead of the camera. The frame is taller than it is
    // wide.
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
        // Over a life of 0.35 a streak covers 3.5 to 5.6 units, so the fastest ones travel past
        // the camera from 5 units ahead.
        s.startSpeed = {10.0f, 16.0f};
        s.startSize = {0.02f, 0.04f};
        s.axis = ParticleSettings::Axis::Forward;
        s.coneAngle = 4.0f;
        s.radius = 0.7f;
        s.startColor = Color{1.0f, 1.0f, 1.0f, 0.8f};
        s.colorOverLifeEnd = Color{1.0f, 1.0f, 1.0f, 0.0f};
        // Local space carries the streaks along with the camera, so they hold their place at the
        // edges of the view.
        s.space = ParticleSettings::Space::Local;
        engine::ParticleSystem& edge =
            System(root.transform(), "Edge " + std::to_string(i++), at, s, ParticleRenderer::Blend::Additive);
        // Toward the camera: the streaks rush past.
        edge.transform().SetLocalRotation(engine::Quaternion::Euler(0.0f, 180.0f, 0.0f));
    }
    return root;
}

// Uses three systems, one for each colour of the palette, because a system here has a single start
// colour. The first is the root, and playing it sets off the other two.
engine::ParticleSystem& Effects::Confetti(engine::Transform& camera, engine::Vector3 local, int palette) {
    static const char* kColors[3][3] = {{"#FF5A5F", "#FFC83D", "#2F7BE0"},
                                        {"#7BD389", "#FF8C42", "#C77DFF"},
                                        {"#FFFFFF", "#FFC83D", "#FF5A5F"}};
    auto settings = [](Color c) {
        ParticleSettings s = Burst(26, 2.2f, {4.5f, 8.0f}, {0.06f, 0.11f});
        s.playOnAwake = false;
        s.coneAngle = 28.0f;
        s.gravityModifier = 0.55f;
        s.startColor = c;
        s.colorOverLifeEnd = c.WithAlpha(0.0f);
        return s;
    };
    // Wraps any palette number into 0 to 2. The remainder of a negative int is negative in C++,
    // hence the added 3: -1 gives 2, and 4 gives 1.
    const int p = ((palette % 3) + 3) % 3;
    engine::ParticleSystem& root =
        System(camera, "Confetti " + std::to_string(palette), local, settings(Color::FromHex(kColors[p][0])),
               ParticleRenderer::Blend::Alpha, ParticleRenderer::Shape::Square);
    // The sign of local.x picks the side to turn to; exactly 0 counts as the left. The other
    // colours are children of the root and turn with it.
    root.transform().SetLocalRotation(engine::Quaternion::Euler(-20.0f, 0.0f, local.x > 0 ? 25.0f : -25.0f));
    for (int k = 1; k < 3; ++k)
        System(root.transform(), "Colour " + std::to_string(k), {}, settings(Color::FromHex(kColors[p][k])),
               ParticleRenderer::Blend::Alpha, ParticleRenderer::Shape::Square);
    return root;
}

}  // namespace content
