// The level scene: everything one level needs, built from the content file in the order the
// engine's lifecycle wants it (the event system first, the level generator after every route and
// template it chooses from, the route switch after the generator and before the player).

#include <algorithm>
#include <string>
#include <utility>

#include "content/Content.h"
#include "content/behaviours/ActiveRoute.h"
#include "content/behaviours/FirstTargetMarks.h"
#include "content/behaviours/PlayArrayOnEnable.h"
#include "content/behaviours/SceneGuides.h"
#include "content/behaviours/ScreenFit.h"
#include "content/data/ContentLoader.h"
#include "content/scene/Characters.h"
#include "content/scene/ContactLayers.h"
#include "content/scene/Effects.h"
#include "content/scene/Feedback.h"
#include "content/scene/Interface.h"
#include "content/scene/KillCamView.h"
#include "content/scene/Look.h"
#include "content/scene/Obstacles.h"
#include "content/scene/Sounds.h"
#include "content/scene/Sprites.h"
#include "content/scene/World.h"
#include "engine/audio/AudioSource.h"
#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Light.h"
#include "engine/render/RenderWorld.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiFactory.h"
#include "game/Constants.h"
#include "game/Levels/AudioManager.h"
#include "game/Levels/ConfettiRandom.h"
#include "game/Levels/LevelConst.h"
#include "game/Levels/LevelGenerator.h"
#include "game/Levels/LevelManager.h"
#include "game/Levels/Obstacle.h"
#include "game/Levels/Way.h"
#include "game/Managers/AmplitudeManager.h"
#include "game/Managers/ApplovinManager.h"
#include "game/Other/ParticleArray.h"
#include "game/Players/Bullet.h"
#include "game/Players/CameraMove.h"
#include "game/Players/Player.h"
#include "game/UI/UIManager.h"

namespace content {

namespace {

void Daylight() {
    engine::RenderSettings& s = engine::RenderWorld::Get().Settings();
    s.skyTop = Palette::kSkyTop;
    s.skyHorizon = Palette::kSkyHorizon;
    s.fog = true;
    s.fogColor = Palette::kSkyHorizon;
    s.fogStart = 40.0f;
    s.fogEnd = 190.0f;
    s.shadowDistance = 45.0f;
    engine::GameObject& sun = engine::GameObject::Create("Sun");
    sun.transform().SetRotation(engine::Light::DefaultRotation());
    sun.AddComponent<engine::Light>();
}

}  // namespace

void BuildLevelScene(const ContentData& data, const RunSettings& run) {
    engine::BuildScope scope;
    const Tuning& t = data.tuning;
    // The pointer must be routed before any game Update of the first frame.
    engine::UiFactory::CreateEventSystem();
    AddSprites();
    Daylight();
    ContactLayers::Apply();

    // Managers. The analytics and advertising managers of later loads find the first scene's
    // copies and remove themselves.
    auto& analytics =
        engine::GameObject::Create("AmplitudeManager").AddComponent<Managers::AmplitudeManager>();
    analytics._analyticsSetup = run.analytics;
    auto& ads = engine::GameObject::Create("ApplovinManager").AddComponent<Managers::ApplovinManager>();
    ads._minutesToInterstitial = t.minutesToInterstitial;
    ads._adsSettings = run.ads;
    auto& manager = engine::GameObject::Create("LevelManager").AddComponent<Levels::LevelManager>();
    manager._slowlyTime = t.slowlyTime;
    manager._winClip = Sounds::Win();
    manager._loseClip = Sounds::Lose();
    auto& constants = engine::GameObject::Create("LevelConst").AddComponent<Levels::LevelConst>();
    constants._distToTarget = t.levelConst.distToTarget;
    constants._minDistToRotate = t.levelConst.minDistToRotate;
    constants._minDistToMove = t.levelConst.minDistToMove;
    constants._maxDistToPlayer = t.levelConst.maxDistToPlayer;
    engine::GameObject& audioObject = engine::GameObject::Create("AudioManager");
    auto& audio = audioObject.AddComponent<Levels::AudioManager>();
    audio._audioSource = &audioObject.AddComponent<engine::AudioSource>();

    InterfaceParts ui = Interface::Build(t, std::max(1, data.MaxEnemyStops()));
    manager._joystick = ui.joystick;

    // Routes and their worlds, then the obstacle templates and the bullet the generator hands out.
    std::vector<RouteParts> routes;
    routes.reserve(data.routes.size());
    for (int i = 0; i < static_cast<int>(data.routes.size()); ++i) routes.push_back(World::Route(i, data));
    std::vector<Levels::Obstacle*> templates;
    for (const ObstacleDef& def : data.obstacles) templates.push_back(&Obstacles::Template(def, t));
    engine::ParticleSystem& hit = Effects::Hit(nullptr);
    Players::Bullet& bullet = Characters::BulletTemplate(t, hit.gameObject());

    auto& generator = engine::GameObject::Create("LevelGenerator").AddComponent<Levels::LevelGenerator>();
    for (const RouteParts& r : routes) {
        for (const auto& w : r.windows) generator._windows.push_back(w);
    }
    // Every route and template, in the content's order, so a saved layout's ids mean the same
    // whatever band reads them; the band of the level about to be played (the stored one) only
    // narrows what a new layout is drawn from.
    for (const RouteParts& r : routes) generator._ways.push_back(r.way);
    for (Levels::Obstacle* o : templates) generator._obstaclesPref.emplace_back(o);
    const GeneratorBand band =
        t.generator.For(std::max(1, engine::PlayerPrefs::GetInt(Constants::Prefs::LEVEL, 1)));
    generator._drawnWays = band.routes;
    generator._drawnObstacles = band.obstacles;
    generator._bulletPref = &bullet;
    generator._startLevelCount = t.generator.startLevelCount;
    generator._percentObstacles = band.percentObstacles;
    generator._minObstacles = band.minObstacles;
    generator._maxObstacles = band.maxObstacles;

    // Made after the generator, so its Awake sees the chosen route.
    auto& active = engine::GameObject::Create("Route switch").AddComponent<ActiveRoute>();
    for (const RouteParts& r : routes) {
        active.ways.push_back(r.way);
        active.decor.push_back(r.decor);
    }
    active.startAt = t.camera.startAt;
    active.startLookAt = t.camera.startLookAt;
    // The first level points at its first target (its route is route 0, which no later level plays).
    if (!routes.empty() && routes.front().decor) FirstTargetMarks::Build(routes.front().decor->transform());

    // The camera: start view, easing, speed lines, and the win confetti riding in front of it.
    engine::GameObject& startView = engine::GameObject::Create("Start view");
    engine::GameObject& cameraObject = engine::GameObject::Create("Main Camera");
    cameraObject.SetTag("MainCamera");
    auto& camera = cameraObject.AddComponent<engine::Camera>();
    camera.SetFieldOfView(t.camera.fieldOfView);
    camera.SetClipPlanes(0.1f, 400.0f);
    auto& cameraMove = cameraObject.AddComponent<Players::CameraMove>();
    cameraMove._startCamera = &startView.transform();
    cameraMove._speed = t.camera.speed;
    cameraMove._speedRotation = t.camera.speedRotation;
    cameraMove._speedParticle = &Effects::SpeedLines(cameraObject.transform());
    auto& confetti = engine::GameObject::Create("Confetti").AddComponent<Levels::ConfettiRandom>();
    confetti._timeToNext = t.confettiTimeToNext;
    const engine::Vector3 spots[] = {{-1.6f, -1.6f, 6.0f}, {1.6f, -1.6f, 6.0f}, {0.0f, -1.9f, 6.5f}};
    for (int i = 0; i < 3; ++i)
        confetti._particles.emplace_back(&Effects::Confetti(cameraObject.transform(), spots[i], i));
    // Two cannons high at the sides fire together as the win screen comes up.
    auto& winBurst = confetti.gameObject().AddComponent<Other::ParticleArray>();
    const engine::Vector3 cannons[] = {{-2.2f, 0.4f, 6.0f}, {2.2f, 0.4f, 6.0f}};
    for (int i = 0; i < 2; ++i)
        winBurst._list.emplace_back(&Effects::Confetti(cameraObject.transform(), cannons[i], i + 1));
    if (engine::GameObject* win = ui.screens ? ui.screens->_winUI.Get() : nullptr)
        win->AddComponent<PlayArrayOnEnable>().effects = &winBurst;

    PlayerParts player = Characters::Player(t, ui.bars);
    active.player = player.root;
    active.startView = &startView.transform();
    active.camera = &cameraObject.transform();

    Interface::AddCoinPopups(ui, camera);
    Feedback::Build(camera, ui.canvases);
    KillCamValues killCam = t.killCam;
    killCam.enabled = killCam.enabled && run.killCam;
    engine::Canvas& killCamCanvas = KillCamView::Build(camera, ui.canvases, killCam);
    engine::GameObject::Create("Scene guides").AddComponent<SceneGuides>().lookAhead = t.bullet.maxDistance;
    auto& fit = cameraObject.AddComponent<ScreenFit>();
    fit.canvases = ui.canvases;
    fit.canvases.emplace_back(&killCamCanvas);
    fit.camera = &camera;
    fit.fieldOfView = t.camera.fieldOfView;
}

void RegisterScenes(engine::Engine& engine, std::shared_ptr<const ContentData> data, RunSettings run) {
    engine.RegisterScene(kLevelScene, [data, run = std::move(run)] { BuildLevelScene(*data, run); });
}

bool RegisterScenes(engine::Engine& engine, const std::filesystem::path& contentFile) {
    LoadResult result = ContentLoader::LoadFile(contentFile);
    if (!result.Ok()) {
        engine::Log::Error("content: the level scene is not registered: '{}' has {} problem(s), listed above",
                           contentFile.string(), result.problems.size());
        return false;
    }
    engine::Log::Info("content: {} routes and {} obstacle templates from '{}'", result.data->routes.size(),
                      result.data->obstacles.size(), contentFile.string());
    RegisterScenes(engine, std::make_shared<const ContentData>(std::move(*result.data)));
    return true;
}

bool RegisterScenes(engine::Engine& engine) {
    return RegisterScenes(engine, ContentLoader::DefaultPath());
}

}  // namespace content
