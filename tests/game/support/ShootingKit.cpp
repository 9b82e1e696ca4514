/*
 * Assembles bullets, guns, a camera mover, a joystick and a complete player character out of bare
 * engine objects, and feeds them pointer input. Each Add* function opens its own BuildScope,
 * creates its objects and wires the game components' fields directly. AddPlayer is put together
 * from the others and hands the results back in PlayerParts. The Queue* functions only store
 * pointer events; these reach the game at the next InputFrame, so a test queues first and steps
 * afterwards.
 */
#include "tests/game/support/ShootingKit.h"

#include "engine/anim/Animator.h"
#include "engine/anim/HumanoidClips.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/core/Prefab.h"
#include "engine/core/Screen.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/input/Input.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/Constants.h"
#include "game/Players/Body.h"

namespace GameTest {

namespace {

// The offset is in the parent's space, so the child follows as the parent moves. Callers that need
// the object rather than its transform go through gameObject().
engine::Transform& Child(engine::GameObject& parent, const std::string& name, engine::Vector3 local) {
    engine::GameObject& child = engine::GameObject::Create(name, &parent.transform());
    child.transform().SetLocalPosition(local);
    return child.transform();
}

// Input is queued in window pixels (y down); tests speak screen pixels (y up).
float WindowY(float screenY) {
    // On a screen 1280 high, y 200 becomes 1080. The height is read when the event is queued, so
    // set the screen size before queueing.
    return static_cast<float>(engine::Screen::Height()) - screenY;
}

}  // namespace

// Opens no BuildScope and leaves the active state alone: both callers here open the scope and
// deactivate `go` first.
Players::Bullet& ShapeBullet(engine::GameObject& go, const std::string& name, bool player) {
    go.SetTag(Constants::Tags::BULLET);
    auto& sphere = go.AddComponent<engine::SphereCollider>();
    sphere.SetRadius(0.1f);
    sphere.SetIsTrigger(true);
    auto& body = go.AddComponent<engine::Rigidbody>();
    body.SetIsKinematic(true);
    body.SetUseGravity(false);
    // The sphere is only 0.2 across, so a fast bullet can cover more than its own width in one
    // physics step; sweeping keeps it from jumping over a thin target.
    body.SetContinuous(true);
    go.AddComponent<engine::MeshRenderer>();
    auto& bullet = go.AddComponent<Players::Bullet>();
    bullet.IsPlayer = player;
    bullet._playerBullet = player;
    bullet._moveLook = &Child(go, name + " look", {0.0f, 0.3f, -1.0f});
    bullet._wind = &Child(go, name + " wind", {});
    bullet._speedRotationWind = 360.0f;
    return bullet;
}

// ---- stepping with input ----

void InputFrame(engine::Engine& engine, double dt) {
    // Must come before Tick: the other way round, a tap queued for this frame would reach the game
    // one frame late.
    engine::Input::BeginFrame();
    engine.Tick(dt);
}

void InputFrames(engine::Engine& engine, int frames, double dt) {
    for (int i = 0; i < frames; ++i) InputFrame(engine, dt);
}

void InputSeconds(engine::Engine& engine, double seconds, double dt) {
    // Summing 1/60 can land a hair under the target, and the 1e-9 keeps that from adding a frame.
    // Spans that are not whole frames round up: 0.04 s at 1/60 runs 3 frames. Zero or less runs
    // none.
    for (double t = 0; t < seconds - 1e-9; t += dt) InputFrame(engine, dt);
}

// Both events land in the same frame. For a hold or a drag, call QueuePress and QueueRelease with
// frames between them.
void QueueTap(engine::Vector2 screen) {
    QueuePress(screen);
    QueueRelease(screen);
}

void QueuePress(engine::Vector2 screen) {
    engine::Input::QueuePointerDown(screen.x, WindowY(screen.y));
}
void QueueMove(engine::Vector2 screen) {
    engine::Input::QueuePointerMove(screen.x, WindowY(screen.y));
}
void QueueRelease(engine::Vector2 screen) {
    engine::Input::QueuePointerUp(screen.x, WindowY(screen.y));
}

// ---- bullets, guns, camera ----

Players::Bullet& AddVisibleBullet(const std::string& name, bool player, engine::Transform* parent) {
    engine::BuildScope scope;
    engine::GameObject& go = engine::GameObject::Create(name, parent);
    // Deactivated before the components go on, so the bullet is at no point active with only some
    // of its parts.
    go.SetActive(false);
    return ShapeBullet(go, name, player);
}

Players::Bullet& AddBulletTemplate(const std::string& name, bool player) {
    // `name` and `player` are captured by value, so a later run of the builder for a clone does
    // not depend on the caller's string.
    engine::Prefab prefab(name, [name, player](engine::Transform* parent) -> engine::GameObject& {
        engine::GameObject& go = engine::GameObject::Create(name, parent);
        go.SetActive(false);
        ShapeBullet(go, name, player);
        return go;
    });
    engine::BuildScope scope;
    engine::GameObject& go = engine::Object::Instantiate(prefab, nullptr);
    // The builder puts a Bullet on every object it makes, so the lookup finds one.
    return *go.GetComponent<Players::Bullet>();
}

Players::Gun& AddGun(const std::string& name, Players::Bullet* bullet, float timeToFire,
                     engine::Transform* parent) {
    engine::BuildScope scope;
    engine::GameObject& go = engine::GameObject::Create(name, parent);
    auto& gun = go.AddComponent<Players::Gun>();
    engine::Transform& muzzle = Child(go, name + " muzzle", {0.0f, 0.0f, 0.5f});
    gun._firePoint = &muzzle;
    gun._moveLook = &Child(go, name + " look", {0.0f, 0.5f, -1.5f});
    // The flash sits on the muzzle object itself, so it appears exactly at the fire point. With
    // playOnAwake off it stays dark until something plays it, instead of going off as the scene
    // starts.
    auto& flash = muzzle.gameObject().AddComponent<engine::ParticleSystem>();
    flash.Settings().playOnAwake = false;
    gun._fire = &flash;
    gun._timeToFire = timeToFire;
    gun._bullet = bullet;
    return gun;
}

Players::CameraMove& AddCameraMove(engine::Vector3 startPosition, float speed, float speedRotation) {
    engine::BuildScope scope;
    // A separate root object, not a child of the camera: it keeps marking the starting view after
    // the camera has moved away.
    engine::GameObject& start = engine::GameObject::Create("Start view");
    start.transform().SetPosition(startPosition);
    engine::GameObject& go = engine::GameObject::Create("Main Camera");
    go.SetTag("MainCamera");
    go.transform().SetPosition(startPosition);
    auto& camera = go.AddComponent<Players::CameraMove>();
    camera._startCamera = &start.transform();
    camera._speed = speed;
    camera._speedRotation = speedRotation;
    // Parented to the camera so the effect travels with it. Once started it loops until stopped.
    auto& lines = Child(go, "Speed lines", {}).gameObject().AddComponent<engine::ParticleSystem>();
    lines.Settings().playOnAwake = false;
    lines.Settings().looping = true;
    camera._speedParticle = &lines;
    return camera;
}

// ---- joystick ----

JoystickParts AddJoystick(float scaleFactor) {
    engine::BuildScope scope;
    JoystickParts parts;
    engine::GameObject& root = engine::GameObject::Create("Joystick canvas");
    auto& canvas = root.AddComponent<engine::Canvas>();
    canvas.SetScaleMode(engine::Canvas::ScaleMode::ConstantPixelSize);
    // One canvas unit is `scaleFactor` pixels: at 2 the 200-unit base covers 400 pixels.
    canvas.SetConstantScaleFactor(scaleFactor);
    root.AddComponent<engine::RectTransform>();
    parts.canvas = &canvas;

    engine::GameObject& area = engine::GameObject::Create("Joystick", &root.transform());
    auto& areaRect = area.AddComponent<engine::RectTransform>();
    // Anchors in opposite corners with a zero size delta make the area exactly as large as the
    // canvas, whatever the screen size.
    areaRect.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    areaRect.SetSizeDelta({0.0f, 0.0f});
    // The image is there to be hit by raycasts; the clear colour keeps it invisible.
    auto& pad = area.AddComponent<engine::Image>();
    pad.SetColor(engine::Color::Clear());
    // The pad shares the finger with the game: a tap on it is still a shot.
    pad.SetLetsPressThrough(true);
    parts.area = &areaRect;

    engine::GameObject& base = engine::GameObject::Create("Joystick background", &area.transform());
    auto& baseRect = base.AddComponent<engine::RectTransform>();
    baseRect.SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
    baseRect.SetSizeDelta({200.0f, 200.0f});
    parts.background = &baseRect;

    engine::GameObject& knob = engine::GameObject::Create("Joystick handle", &base.transform());
    auto& knobRect = knob.AddComponent<engine::RectTransform>();
    knobRect.SetSizeDelta({100.0f, 100.0f});
    parts.handle = &knobRect;

    auto& joystick = area.AddComponent<DynamicJoystick>();
    joystick.background = &baseRect;
    joystick.handle = &knobRect;
    parts.joystick = &joystick;
    return parts;
}

engine::EventSystem& AddEventSystem() {
    engine::BuildScope scope;
    return engine::GameObject::Create("EventSystem").AddComponent<engine::EventSystem>();
}

// ---- the player character ----

SliderController& AddProgressBar(int n) {
    engine::BuildScope scope;
    engine::GameObject& go = engine::GameObject::Create("Progress bar " + std::to_string(n));
    go.SetActive(false);
    auto& bar = go.AddComponent<SliderController>();
    // Slider k and marker k are added in the same pass, so both lists have n entries and matching
    // indices.
    for (int k = 0; k < n; ++k) {
        const std::string index = std::to_string(k);
        bar._slider.emplace_back(
            &engine::GameObject::Create("Segment " + index, &go.transform()).AddComponent<engine::Slider>());
        auto& marker =
            engine::GameObject::Create("Marker " + index, &go.transform()).AddComponent<engine::Image>();
        marker.SetColor({0.5f, 0.5f, 0.5f, 0.5f});
        bar._image.emplace_back(&marker);
    }
    bar._firstText = &engine::GameObject::Create("Level", &go.transform()).AddComponent<engine::Text>();
    bar._lastText = &engine::GameObject::Create("Next level", &go.transform()).AddComponent<engine::Text>();
    return bar;
}

// Reads the level's manager and routes, so the FlowLevel must be built first.
PlayerParts AddPlayer(FlowLevel& level, const PlayerOptions& options) {
    engine::BuildScope scope;
    PlayerParts parts;
    if (options.joystick) {
        AddEventSystem();
        parts.joystick = AddJoystick();
        if (level.manager) level.manager->_joystick = parts.joystick.joystick;
    }
    if (options.camera) parts.camera = &AddCameraMove();

    engine::GameObject& root = engine::GameObject::Create("Player");
    root.SetTag(Constants::Tags::PLAYER);
    // Levels 1 to 20 play route level - 1; later ones draw a route when the generator wakes, so
    // they start beside the first route.
    const int stored = engine::PlayerPrefs::GetInt(Constants::Prefs::LEVEL, 1);
    // Stored level 3 gives index 2; 0 or 21 gives 0. The range is checked before the cast, which
    // would turn a negative number into a huge index.
    const std::size_t routeIndex = stored >= 1 && stored <= 20 ? static_cast<std::size_t>(stored - 1) : 0;
    engine::Vector3 origin;
    // The order of the tests matters: index in range, then route present, then at least one stop.
    // If one fails, `origin` keeps its default and the character stands at `options.position`.
    if (routeIndex < level.routes.size() && level.routes[routeIndex] &&
        level.routes[routeIndex]->Count() > 0) {
        origin = StopOf(*level.routes[routeIndex], 0).transform().Position();
    }
    // With the default offset, a first stop at z 30 puts the character at z 25.
    root.transform().SetPosition(origin + options.position);
    auto& capsule = root.AddComponent<engine::CapsuleCollider>();
    capsule.SetIsTrigger(true);
    auto& rigidbody = root.AddComponent<engine::Rigidbody>();
    rigidbody.SetIsKinematic(true);
    rigidbody.SetUseGravity(false);

    engine::GameObject& model = engine::GameObject::Create("Player body", &root.transform());
    engine::HumanoidRig::Build(model.transform());
    auto& animator = model.AddComponent<engine::Animator>();
    // Only the Fire length is overridden; the other clips keep their default lengths.
    engine::HumanoidClipLengths lengths;
    lengths.fire = options.fireLength;
    animator.SetController(engine::HumanoidClips::Controller(lengths));
    auto& body = model.AddComponent<Players::Body>();
    body._animator = &animator;
    body._moveLook = &Child(model, "Player follow", {0.0f, 2.0f, -4.0f});
    body._head = &Child(model, "Player head", {0.0f, 1.7f, 0.0f});
    body._headLookAt = &Child(model, "Player head look", {0.0f, 1.7f, 0.0f});

    // Given no parent, so the character's own movement does not carry the bullet along.
    Players::Bullet& bullet = AddVisibleBullet("Player bullet", true);
    // The muzzle ends up 1.5 ahead of the character, clear of its own trigger.
    Players::Gun& gun = AddGun("Player gun", &bullet, options.timeToFire, &model.transform());
    // AddGun places the muzzle 0.5 ahead of the gun, so 1.0 here gives the 1.5.
    gun.transform().SetLocalPosition({0.0f, 1.2f, 1.0f});
    body._gun = &gun;

    auto& player = root.AddComponent<Players::Player>();
    player._body = &body;
    player._rigidbody = &rigidbody;
    player._speed = options.speed;
    player._image = engine::Sprite::Named("progress-done");
    // Counting from 1 puts the bar for n stops at index n - 1 in both lists. All of them are left
    // inactive.
    for (int n = 1; n <= options.progressBars; ++n) {
        parts.bars.emplace_back(&AddProgressBar(n));
        player._slider1.push_back(parts.bars.back());
    }

    // `camera` and `joystick` stay empty when the options switch them off, so check them before
    // use.
    parts.player = &player;
    parts.body = &body;
    parts.gun = &gun;
    parts.bullet = &bullet;
    return parts;
}

}  // namespace GameTest
