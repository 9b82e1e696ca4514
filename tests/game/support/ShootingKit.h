#pragma once
// Builders for the shooting pieces of a test scene: bullets and the bullet template, guns, the
// camera mover, the on-screen joystick on its canvas, and the whole player character (body with
// animator, gun, bullet) beside a FlowLevel. Call them inside a scene build (GameWorld::LoadLevel's
// function, or an engine::BuildScope) like the other kits. Frames() steps the engine the way the
// platform loop does, applying queued input first, for tests that tap or drag.

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/DynamicJoystick.h"
#include "game/Players/Bullet.h"
#include "game/Players/CameraMove.h"
#include "game/Players/Gun.h"
#include "game/Players/Player.h"
#include "game/SliderController.h"
#include "tests/game/support/SceneKit.h"

namespace engine {
class EventSystem;
}

namespace GameTest {

// ---- stepping with input ----

/// One frame as the platform loop runs it: queued input applied, then the engine's frame.
void InputFrame(engine::Engine& engine, double dt = 1.0 / 60.0);
/// `frames` such frames.
void InputFrames(engine::Engine& engine, int frames, double dt = 1.0 / 60.0);
/// Such frames until `seconds` of real time have passed.
void InputSeconds(engine::Engine& engine, double seconds, double dt = 1.0 / 60.0);
/// Queues a press and its release at screen pixel (x, y up) for the next frame: a tap.
void QueueTap(engine::Vector2 screen = {360.0f, 640.0f});
/// Queues a press (or a move, or a release) at screen pixel (x, y up).
void QueuePress(engine::Vector2 screen);
void QueueMove(engine::Vector2 screen);
void QueueRelease(engine::Vector2 screen);

// ---- bullets, guns, camera ----

/// Makes `go` a bullet: "Bullet" tag, a 0.1 kinematic swept trigger, a mesh renderer, the
/// Bullet component with its look and wind children.
Players::Bullet& ShapeBullet(engine::GameObject& go, const std::string& name, bool player);

/// A bullet as a level holds it, with a mesh renderer (which EnemyKit's AddBullet has not):
/// tagged "Bullet", a 0.1 trigger sphere on a kinematic swept body, a follow point; inactive until
/// a gun (or the test) activates it. A player's bullet has IsPlayer and the steering switch on,
/// an enemy's both off.
Players::Bullet& AddVisibleBullet(const std::string& name, bool player, engine::Transform* parent = nullptr);
/// The same built from a template, so the level generator can clone it (GetNewBullet).
Players::Bullet& AddBulletTemplate(const std::string& name, bool player);
/// A gun with its muzzle 0.5 ahead, a follow point behind and a muzzle flash; `bullet` may be
/// nullptr (the gun then asks the level generator on first use).
Players::Gun& AddGun(const std::string& name, Players::Bullet* bullet, float timeToFire,
                     engine::Transform* parent = nullptr);
/// The camera mover on a camera object tagged "MainCamera", with a start view at
/// `startPosition` and a speed-lines effect.
Players::CameraMove& AddCameraMove(engine::Vector3 startPosition = {0, 5, -10}, float speed = 5.0f,
                                   float speedRotation = 5.0f);

// ---- joystick ----

/// The joystick as the level places it: an overlay canvas at a constant `scaleFactor`, a control
/// area covering the screen (a raycast target, so the EventSystem routes presses to it), a
/// 200-unit base anchored at the area's bottom left and a 100-unit handle.
struct JoystickParts {
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<DynamicJoystick> joystick;
    engine::Ref<engine::RectTransform> area;
    engine::Ref<engine::RectTransform> background;
    engine::Ref<engine::RectTransform> handle;
};
JoystickParts AddJoystick(float scaleFactor = 1.0f);
/// The EventSystem that routes the pointer to the UI; create it before the game's objects.
engine::EventSystem& AddEventSystem();

// ---- the player character ----

struct PlayerOptions {
    /// Run speed, units per game second.
    float speed = 20.0f;
    /// Length of the "Fire" clip: the tap fires after half of it.
    float fireLength = 0.4f;
    /// The gun's delay before the muzzle flash.
    float timeToFire = 0.1f;
    /// Where the character stands at the start, from the first stop of the route the stored
    /// level plays (levels 1 to 20: route level - 1; others: route 0).
    engine::Vector3 position = {0, 0, -5};
    /// Also make the camera mover, the joystick (set on the level manager) and an EventSystem.
    bool camera = true;
    bool joystick = true;
    /// Progress-bar variants for routes with 1 to this many stops with enemies.
    int progressBars = 4;
};

struct PlayerParts {
    engine::Ref<Players::Player> player;
    engine::Ref<Players::Body> body;
    engine::Ref<Players::Gun> gun;
    engine::Ref<Players::Bullet> bullet;
    engine::Ref<Players::CameraMove> camera;
    JoystickParts joystick;
    /// The progress-bar variants, entry n - 1 for n stops with enemies.
    std::vector<engine::Ref<SliderController>> bars;
};

/// One progress-bar variant with `n` segments (empty) and `n` markers (grey), and its two labels;
/// inactive, as the scene keeps the variants it does not use.
SliderController& AddProgressBar(int n);

/// The player character of `level`: a root tagged "Player" with a trigger capsule on a
/// kinematic body, a Body with the humanoid rig and an animator playing its clips (Fire at
/// `options.fireLength`), a head, a gun at the front and its player's bullet, the progress-bar
/// variants and the done picture "progress-done"; with the camera mover and the joystick when
/// asked.
PlayerParts AddPlayer(FlowLevel& level, const PlayerOptions& options = {});

}  // namespace GameTest
