#pragma once
// A whole level scene for end-to-end runs, built from the other kits: the advertising and
// analytics managers, LevelManager, LevelConst, AudioManager, 24 routes of three stops, one
// obstacle template (two armed enemies with ragdoll hit volumes and an explosive prop) that the
// generator places ahead of stop 1 of every route, scenery and windows, LevelGenerator with its
// bullet template, the player character with its gun (taking its bullet from the template), the
// camera, the joystick, the screens, the settings panel and the HUD (coin popups, confetti).
// Call BuildFullLevel inside the scene function, so every load (and every relaunch) rebuilds it.
//
// Every route runs along +z from the world origin (they overlap: only the chosen one gets an
// obstacle), so whichever route a level plays, the geometry below holds. The shot from stop 1
// flies level along x = 0 and misses everything; the two enemies stand on one line to the right
// that a steered bullet can follow through both, and the prop stands further right, where a
// bullet steered at it sets it off and its blast reaches both enemies.

#include <optional>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "tests/game/support/SceneKit.h"
#include "tests/game/support/ScreenKit.h"
#include "tests/game/support/ShootingKit.h"

namespace engine {
class Camera;
}

namespace Levels {
class ConfettiRandom;
}

namespace UI {
class AddBonus;
}

namespace GameTest {

/// World positions of the full level (every route shares them).
struct FullLevelLayout {
    static constexpr int kStops = 3;
    /// Stop i stands at z = kSpacing * i; stop 1 is the generation stop.
    static constexpr float kSpacing = 10.0f;
    /// The obstacle is built at (0, 0, kObstacleZ), facing the stop.
    static constexpr float kObstacleZ = 30.0f;
    /// Height of the muzzle and of the obstacle's shot point: the shot flies level.
    static constexpr float kAimHeight = 1.2f;
    /// The two enemies' roots (the nearer is the stop's near target).
    static engine::Vector3 NearEnemy() { return {2.0f, 0.0f, 26.0f}; }
    static engine::Vector3 FarEnemy() { return {3.2f, 0.0f, 31.7f}; }
    /// The far enemy's chest: a bullet steered at it from where time slows passes through the
    /// near enemy on the way.
    static engine::Vector3 FarChest() { return FarEnemy() + engine::Vector3{0.0f, kAimHeight, 0.0f}; }
    /// The prop's root (its hit volume is there too).
    static engine::Vector3 Prop() { return {4.6f, kAimHeight, 25.5f}; }
    static constexpr float kBlastRadius = 7.0f;
    /// Names of the level's sounds (LevelManager's win and lose, the player's shot).
    static constexpr const char* kWinClip = "win";
    static constexpr const char* kLoseClip = "lose";
    static constexpr const char* kShotClip = "shot";
};

struct FullLevelOptions {
    /// Levels 1 to 20 play route level - 1; later ones draw from 6 to the second last.
    int routes = 24;
    /// The advertising manager's pacing (only the first scene's manager counts).
    float minutesToInterstitial = 0.0f;
    /// Its account settings: by default those of the live ScopedAds (none outside one).
    std::optional<services::config::AdsSettings> adsSettings = ScopedAds::Active();
    float slowlyTime = 0.1f;
    /// The analytics manager's; unset: the live GameWorld's as the scene builds (a relaunch gives
    /// the world a new client), none outside one.
    std::optional<Managers::AnalyticsSetup> analytics;
};

/// What BuildFullLevel made; assign it inside the scene function, so a reload refreshes it. The
/// advertising and analytics managers of a reloaded scene are copies that destroy themselves;
/// reach the survivors through their class-wide instances.
struct FullLevel {
    FlowLevel flow;
    PlayerParts player;
    ScreenParts screens;
    SettingsParts settings;
    engine::Ref<Managers::ApplovinManager> ads;
    engine::Ref<engine::Camera> camera;
    engine::Ref<UI::AddBonus> bonus;
    engine::Ref<Levels::ConfettiRandom> confetti;
    engine::Ref<Players::Bullet> bulletTemplate;
};

/// The whole level scene (see the top of this file).
FullLevel BuildFullLevel(const FullLevelOptions& options = {});

/// The contents of the obstacle template, run on every build: the shot point at aim height, the
/// two enemies and the prop at the FullLevelLayout positions (for an obstacle at kObstacleZ
/// facing -z).
void FillSteeringObstacle(Levels::Obstacle& obstacle);

/// A player's bullet template with a 30-unit look-ahead and an exit effect (itself built from a
/// template, so the bullet can clone it where it leaves a body); inactive.
Players::Bullet& AddSteeredBulletTemplate(const std::string& name);

}  // namespace GameTest
