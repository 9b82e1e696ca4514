#pragma once
// The shipped level scene (content/scene and the real levels.json) as a player meets it, headless:
// the local house-ad network configured explicitly through the advertising manager's settings,
// an offline analytics client, a fresh data directory. The player acts only through engine::Input,
// pressing where the real layout puts an element (found by its object's name, its place read
// from its rect transform); a press is made only where that element is what the finger would
// touch, so a layout change that covers a button fails the test that needs it.

#include <functional>
#include <optional>
#include <string>

#include "engine/core/Math.h"
#include "game/Levels/GameStatusType.h"
#include "services/ads/LocalAdNetwork.h"
#include "tests/content/ContentWorld.h"
#include "tests/game/support/ScreenKit.h"

namespace engine {
class GameObject;
}

namespace ContentTest {

class ShippedLevel {
public:
    /// Where a tap on the play lands: the middle of the screen, clear of every button.
    static constexpr engine::Vector2 kGameArea{360.0f, 640.0f};

    /// The stored level is `level`; nothing is loaded yet.
    explicit ShippedLevel(int level = 1);
    ShippedLevel(const ShippedLevel&) = delete;
    ShippedLevel& operator=(const ShippedLevel&) = delete;

    /// Loads the scene and runs its first frame; false when it could not be built.
    bool Launch();

    // ---- time (frames of 1/60 s, queued input applied first)
    void Frames(int n);
    void Seconds(double seconds);
    bool Until(const std::function<bool()>& condition, double maxSeconds = 10.0);

    // ---- what the player sees
    /// The element called `name` in the live scene (active or not), or nullptr.
    engine::GameObject* Find(const std::string& name) const;
    /// Shown: active in the hierarchy.
    bool Shown(const std::string& name) const;
    /// Shown, and a finger on its middle touches it (nothing drawn over it takes the press).
    bool Reachable(const std::string& name) const;
    /// The middle of the element on screen (pixels, y up); nullopt when it is not in the scene.
    std::optional<engine::Vector2> Middle(const std::string& name) const;
    /// A point in the element's rect, at fractions of its width and height from its bottom left.
    std::optional<engine::Vector2> PointIn(const std::string& name, float fx, float fy) const;
    Levels::GameStatusType Status() const;
    /// The game's analytics events so far ("name" or "name{key=value}").
    std::vector<std::string> Events();
    int Count(const std::vector<std::string>& events, const std::string& event) const;
    /// Trace lines of the player's shots with `event` (fired, released, near_target, put_away).
    int PlayerShots(const std::string& event);
    services::ads::LocalAdNetwork& Network() const;

    // ---- a player's finger
    /// Taps the element where the finger touches it; fails the test (false) when it cannot be
    /// reached.
    bool Tap(const std::string& name);
    void TapAt(engine::Vector2 screen);
    void Press(engine::Vector2 screen);
    void Release(engine::Vector2 screen);
    /// PLAY, then up to 10 s for the tap hint at the first stop.
    bool PlayToTheFirstStop();
    /// Waits for the tap hint and taps the game area: the bullet flies straight ahead.
    bool ShootStraight();
    /// Waits for the tap hint, presses the game area and, once time has slowed, drags the finger
    /// far to the side so the bullet curves away from every enemy; lifts once it is put away.
    bool ShootWide();
    /// Lets the full-screen ad count down and taps its close button.
    bool CloseTheAdWhenItLets();

    GameTest::ScopedAds ads;
    ContentWorld world;
};

}  // namespace ContentTest
