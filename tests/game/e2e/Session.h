#pragma once
// One player's sessions with the full level scene (FullLevelKit.h), headless, on the local
// house-ad network and an offline analytics client in a fresh data directory. The player acts
// only through the input layer: taps and drags queued as window pixels, the way the platform
// loop feeds them. What it reads to decide (the bullet's flight, the ad's close button, the
// screens) is what a person sees on the screen; the game is only ever read, never driven by a
// call.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "game/Levels/GameStatusType.h"
#include "tests/game/support/FullLevelKit.h"
#include "tests/game/support/GameWorld.h"
#include "tests/game/support/ScreenKit.h"

namespace engine {
class Component;
class GameObject;
}  // namespace engine

namespace services::ads {
class LocalAdNetwork;
}

namespace E2e {

using Levels::GameStatusType;
using Layout = GameTest::FullLevelLayout;

/// The stored keys as text: ints in decimal, the float with one decimal, the layout as stored;
/// a key holding another kind of value reads "<kind?>", a missing key is absent.
using Keys = std::map<std::string, std::string>;

struct SessionOptions {
    float minutesToInterstitial = 0.0f;
};

class Session {
public:
    /// Real seconds of one frame.
    static constexpr double kFrame = 1.0 / 60.0;
    /// Where a tap on the game area lands: the middle of the screen, clear of every button.
    static constexpr float kGameAreaX = 360.0f;
    static constexpr float kGameAreaY = 640.0f;

    explicit Session(const SessionOptions& options = {});
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    /// Before the first launch: the store as the game leaves it once level `level` - 1 is won
    /// (every key written, "LevelEnd" = 1, the old layout under "Ids").
    void ReturningPlayer(int level, int coins);
    /// Loads the level scene and runs its first frame.
    void Launch();
    /// The game is killed and launched again on the same data directory; with `firstFrame`, the
    /// new scene also runs its first frame.
    void Relaunch(bool firstFrame = true);

    // ---- time
    void Frame();
    void Frames(int n);
    void Seconds(double seconds);
    /// Frames until `condition` holds (checked before each) or `maxSeconds` have passed.
    bool Until(const std::function<bool()>& condition, double maxSeconds = 10.0);

    // ---- what the screen shows
    GameStatusType Status() const;
    static bool Shown(const engine::Ref<engine::GameObject>& object);
    /// The player's bullet while it is in flight, else nullptr.
    Players::Bullet* FlyingBullet() const;
    services::ads::LocalAdNetwork& Network() const;

    // ---- a player's actions
    void TapAt(engine::Vector2 screen);
    void Tap(engine::Component& element);
    /// Waits (up to 10 s) for the tap hint at the stop.
    void WaitForTheHint();
    /// Taps the game area once the hint shows: the bullet flies straight.
    void ShootStraight();
    /// Presses the game area once the hint shows and keeps the finger down; once time has
    /// slowed, drags so the bullet heads for `aim`, until the bullet nears its target; lifts.
    void ShootSteered(engine::Vector3 aim);
    /// Lets the full-screen ad count down and taps its close button.
    void CloseTheAdWhenItLets();

    // ---- what is left behind
    Keys StoredKeys() const;
    /// The game's analytics events from the trace ("name" or "name{key=value}"), without the
    /// banner's (their number follows the network's refresh) and the SDK's own.
    std::vector<std::string> GameEvents() const;
    int CountEvents(const std::string& event) const;
    /// The "layout" trace lines, oldest first.
    std::vector<nlohmann::ordered_json> Layouts() const;
    /// Trace lines of the player's shots with `event` (fired, released, near_target, put_away).
    int PlayerShots(const std::string& event) const;
    /// The coins of the "kill" trace lines since the last ClearTrace.
    int KilledCoins() const;
    /// The sounds the mixer started in this launch, oldest first: "<clip> <volume>", the volume
    /// with one decimal ("win 1.0").
    std::vector<std::string> Sounds();
    /// The trace lines of the game's flow (status, layout, shots, kills, analytics, ads, scene
    /// loads), one a line: what a failed expectation prints to show how the run went.
    std::string Story() const;

    GameTest::ScopedAds adsScope;
    GameTest::GameWorld world;
    GameTest::FullLevel level;
    /// Scene loads in this session (reloads and relaunches included).
    int loads = 0;

private:
    SessionOptions m_options;
};

}  // namespace E2e
