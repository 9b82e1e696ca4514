/*
 * Builds a hint arrow and a sparkle emitter under one root object, both switched off, and later
 * moves that root to the first enemy on the route. Build has to come before Start, which switches
 * on the two objects Build stored. Their heights are local to the root, so the one position set in
 * Start places both, and this class does not move them again.
 */
#include "content/behaviours/FirstTargetMarks.h"

#include "content/scene/Look.h"
#include "content/scene/SceneTools.h"
#include "engine/core/Log.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/ParticleRenderer.h"
#include "game/Levels/LevelGenerator.h"
#include "game/Levels/Obstacle.h"
#include "game/Levels/Way.h"
#include "game/Levels/WayPoint.h"
#include "game/Players/Enemy.h"
#include "game/closeParticle.h"
#include "game/moveArrow.h"

namespace content {

namespace {

/// Where the arrow's tip hangs over the enemy's feet: clear of its head.
constexpr float kArrowHeight = 2.7f;

// Takes the stops in route order and returns the first enemy reference that is set, passing over
// stops with no obstacle or no such enemy; it does not ask whether that enemy is alive. Null when
// there is no generator, no current way or no enemy on it.
Players::Enemy* FirstEnemy() {
    Levels::LevelGenerator* generator = Levels::LevelGenerator::Instance.Get();
    Levels::Way* way = generator ? generator->WayNow() : nullptr;
    if (!way) return nullptr;
    for (const auto& stop : *way) {
        Levels::Obstacle* obstacle = stop ? stop->Obstacle() : nullptr;
        if (!obstacle) continue;
        for (const auto& enemy : obstacle->Enemies()) {
            if (enemy) return enemy.Get();
        }
    }
    return nullptr;
}

engine::GameObject& Sparkles(engine::Transform& parent) {
    engine::ParticleSettings s;
    s.looping = true;
    s.duration = 1.0f;
    // At 14 a second and 0.7 to 1.1 seconds of life, roughly 10 to 15 sparks are in the air at
    // once.
    s.rateOverTime = 14.0f;
    s.lifetime = {0.7f, 1.1f};
    s.startSpeed = {0.4f, 0.9f};
    s.startSize = {0.06f, 0.12f};
    s.radius = 0.55f;
    s.coneAngle = 10.0f;
    s.startColor = Palette::kOutline;
    // Sparks fade to clear by the end of their life, so none vanishes abruptly.
    s.colorOverLifeEnd = Palette::kOutline.WithAlpha(0.0f);
    s.sizeOverLifeEnd = 0.4f;
    s.space = engine::ParticleSettings::Space::World;
    // Its own seed: a hint must not move the game's shared random sequence.
    s.randomSeed = 12345u;
    engine::Transform& t = Child(parent, "Sparkles", {0.0f, 0.05f, 0.0f});
    t.gameObject().AddComponent<engine::ParticleSystem>(s);
    t.gameObject().AddComponent<engine::ParticleRenderer>(engine::ParticleRenderer::Blend::Additive,
                                                          engine::ParticleRenderer::Shape::SoftCircle);
    return t.gameObject();
}

}  // namespace

FirstTargetMarks& FirstTargetMarks::Build(engine::Transform& parent) {
    engine::Transform& root = Child(parent, "First target marks", {});
    auto& marks = root.gameObject().AddComponent<FirstTargetMarks>();

    engine::Transform& arrow = Child(root, "Arrow", {0.0f, kArrowHeight, 0.0f});
    const auto yellow = Look::Glow("hint arrow", Palette::kOutline);
    // Turned half over about X to point down; 0.4 high and centred 0.2 up, its tip falls on the
    // arrow object's origin, at kArrowHeight.
    Piece(arrow, "Head", Look::Cone(), yellow, {0.0f, 0.2f, 0.0f}, {0.45f, 0.4f, 0.45f},
          {180.0f, 0.0f, 0.0f});
    Piece(arrow, "Shaft", Look::Box(), yellow, {0.0f, 0.6f, 0.0f}, {0.16f, 0.45f, 0.16f});
    arrow.gameObject().AddComponent<moveArrow>();
    arrow.gameObject().SetActive(false);
    marks.arrow = &arrow.gameObject();

    engine::GameObject& sparkles = Sparkles(root);
    sparkles.AddComponent<closeParticle>();
    sparkles.SetActive(false);
    marks.sparkles = &sparkles;
    return marks;
}

void FirstTargetMarks::Start() {
    Players::Enemy* enemy = FirstEnemy();
    if (!enemy) {
        engine::Log::Warning("FirstTargetMarks: the played route has no enemy to point at; no marks");
        return;
    }
    transform().SetPosition(enemy->transform().Position());
    // Shown only now, so the arrow's bob starts from its place over the enemy.
    if (arrow) arrow->SetActive(true);
    if (sparkles) sparkles->SetActive(true);
}

}  // namespace content
