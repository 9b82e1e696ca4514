#include "tests/game/support/FullLevelKit.h"

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "game/Constants.h"
#include "game/Levels/ConfettiRandom.h"
#include "game/Players/Enemy.h"
#include "game/TargetExplode.h"
#include "game/UI/AddBonus.h"
#include "tests/game/support/EnemyKit.h"
#include "tests/game/support/HudKit.h"
#include "tests/game/support/PropKit.h"
#include "tests/game/support/ShootingKit.h"

namespace GameTest {

namespace {

using Layout = FullLevelLayout;

/// A world point of the level as a local point of the obstacle, which stands at kObstacleZ
/// turned half round (facing the stop behind it).
engine::Vector3 ObstacleLocal(engine::Vector3 world) {
    return {-world.x, world.y, Layout::kObstacleZ - world.z};
}

/// A short tone, so every sound the level plays shows in the mixer's played-log under its name.
engine::AudioClipPtr Tone(const std::string& name, float hz) {
    constexpr int kRate = engine::AudioMixer::kSampleRate;
    std::vector<float> samples(kRate / 20);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.3f * std::sin(6.2831853f * hz * static_cast<float>(i) / static_cast<float>(kRate));
    return std::make_shared<const engine::AudioClip>(name, std::move(samples), 1, kRate);
}

engine::ParticleSettings ShortBurst() {
    engine::ParticleSettings settings;
    settings.duration = 0.05f;
    settings.looping = false;
    settings.playOnAwake = false;
    settings.lifetime = 0.05f;
    settings.rateOverTime = 0.0f;
    settings.bursts = {{0.0f, 4}};
    return settings;
}

}  // namespace

void FillSteeringObstacle(Levels::Obstacle& obstacle) {
    if (obstacle._shotPoint) obstacle._shotPoint->SetLocalPosition({0.0f, Layout::kAimHeight, 0.0f});

    // Armed enemies with ragdoll hit volumes, facing down the route toward the player.
    for (engine::Vector3 at : {Layout::NearEnemy(), Layout::FarEnemy()}) {
        EnemyParts parts = AddEnemy(obstacle, ObstacleLocal(at));
        parts.enemy->transform().SetLocalRotation(engine::Quaternion::Identity());
    }

    PropOptions prop;
    prop.blastRadius = Layout::kBlastRadius;
    PropParts parts = AddProp(&obstacle.transform(), ObstacleLocal(Layout::Prop()), prop);
    // The bullet flies on through an explosive prop, as it does through enemies: its hit volume
    // carries the prop's tag too.
    parts.volume->gameObject().SetTag(Constants::Tags::EXPLODE);
}

Players::Bullet& AddSteeredBulletTemplate(const std::string& name) {
    engine::Prefab effect(name + " exit effect", [name](engine::Transform* parent) -> engine::GameObject& {
        engine::GameObject& go = engine::GameObject::Create(name + " exit effect", parent);
        go.AddComponent<engine::ParticleSystem>(ShortBurst());
        go.SetActive(false);
        return go;
    });
    engine::Prefab prefab(name, [name, effect](engine::Transform* parent) -> engine::GameObject& {
        engine::GameObject& go = engine::GameObject::Create(name, parent);
        go.SetActive(false);
        Players::Bullet& bullet = ShapeBullet(go, name, true);
        bullet._maxDistance = 30.0f;
        engine::GameObject& hit = engine::Object::Instantiate(effect, &go.transform());
        bullet._HitEffect = hit.GetComponent<engine::ParticleSystem>();
        return go;
    });
    engine::BuildScope scope;
    engine::GameObject& go = engine::Object::Instantiate(prefab, nullptr);
    return *go.GetComponent<Players::Bullet>();
}

FullLevel BuildFullLevel(const FullLevelOptions& options) {
    engine::BuildScope scope;
    FullLevel level;
    FlowLevel& flow = level.flow;

    // The survivors first, as the first scene of a run creates them.
    level.ads = &AddApplovinManager(options.minutesToInterstitial, options.adsSettings);
    flow.analytics =
        &AddAmplitudeManager(options.analytics ? options.analytics : GameWorld::ActiveAnalytics());
    flow.manager = &AddLevelManager(options.slowlyTime);
    flow.manager->_winClip = Tone(FullLevelLayout::kWinClip, 880.0f);
    flow.manager->_loseClip = Tone(FullLevelLayout::kLoseClip, 220.0f);
    flow.levelConst = &AddLevelConst();
    flow.audio = &AddAudioManager();

    std::vector<Levels::Way*> ways;
    for (int r = 0; r < options.routes; ++r) {
        Levels::Way& way = AddRoute("Route " + std::to_string(r), Layout::kStops, {}, Layout::kSpacing);
        MakeGenerationStops(way, {1});
        // The obstacle of stop 1 stands ahead on the route, not beside it.
        if (engine::Transform* at = StopOf(way, 1).GeneratePoint())
            at->SetLocalPosition({0.0f, 0.0f, Layout::kObstacleZ - Layout::kSpacing});
        AddScenery(way, 3);
        ways.push_back(&way);
        flow.routes.emplace_back(&way);
    }
    Levels::Obstacle& obstacle = AddObstacleTemplate("Obstacle", false, 1.0f, &FillSteeringObstacle);
    flow.templates.emplace_back(&obstacle);
    std::vector<engine::GameObject*> windows;
    for (int w = 0; w < 2; ++w) {
        engine::GameObject& window = AddWindow("Window " + std::to_string(w));
        windows.push_back(&window);
        flow.windows.emplace_back(&window);
    }
    GeneratorSettings generator;
    generator.percentObstacles = 1.0f;
    generator.minObstacles = 1;
    generator.maxObstacles = 1;
    flow.generator = &AddLevelGenerator(ways, {&obstacle}, windows, generator);
    level.bulletTemplate = &AddSteeredBulletTemplate("Bullet");
    flow.generator->_bulletPref = level.bulletTemplate;

    level.player = AddPlayer(flow);
    level.player.player->_clip = Tone(FullLevelLayout::kShotClip, 440.0f);
    // The gun takes its bullet from the generator's template on its first shot, as in the level
    // scene; the kit's own bullet is not wanted.
    if (Players::Bullet* own = level.player.bullet.Get()) engine::Object::Destroy(&own->gameObject());
    level.player.gun->_bullet.Reset();
    level.player.bullet.Reset();
    level.camera = &level.player.camera->gameObject().AddComponent<engine::Camera>();

    level.screens = AddScreens();
    level.settings = AddSettings();

    engine::Canvas& hud = AddHudCanvas("HUD");
    UI::BonusItem& label = AddBonusTemplate(hud.transform());
    level.bonus = &AddAddBonus(*level.camera, label);

    engine::GameObject& confetti = engine::GameObject::Create("Confetti");
    auto& random = confetti.AddComponent<Levels::ConfettiRandom>();
    random._particles = {&AddBurstEffect("Confetti 0"), &AddBurstEffect("Confetti 1")};
    random._timeToNext = 0.5f;
    level.confetti = &random;
    return level;
}

}  // namespace GameTest
