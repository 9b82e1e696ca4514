/*
 * Drives a level through queued input and stepped frames, so a test reads the result of an action
 * as soon as the call returns. Lookups by object name feed one another: Find gives the object,
 * PointIn and Middle its place, Reachable adds a raycast, and Tap acts only on what passes.
 * Waiting goes through Until, which steps frames itself, so its limits count simulated time rather
 * than wall time. Launch has to succeed before the scripted plays, which build on these pieces.
 */
#include "tests/content/ShippedLevel.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/Levels/LevelManager.h"
#include "game/Players/Bullet.h"
#include "services/ads/AdSdk.h"
#include "tests/game/support/ShootingKit.h"

namespace ContentTest {

namespace {

constexpr double kFrame = 1.0 / 60.0;

}  // namespace

// The member order in the class matters: ads is declared before world, so its settings exist when
// world is built from them, and it outlives world on destruction.
ShippedLevel::ShippedLevel(int level)
    : ads(GameTest::ScopedAds::Network::Local), world(level, 7, {ads.Settings(), true, std::nullopt}) {}

bool ShippedLevel::Launch() {
    if (!world.Load()) return false;
    Frames(1);
    return true;
}

// ---- time

void ShippedLevel::Frames(int n) {
    world.Frames(n);
}

void ShippedLevel::Seconds(double seconds) {
    // The small tolerance absorbs rounding in the summed frame times, which could otherwise add a
    // frame to a whole number of them. A part frame rounds up: 0.02 s runs two frames.
    for (double t = 0; t < seconds - 1e-9; t += kFrame) Frames(1);
}

// The condition is tested before each frame and once more after the last, so one that already
// holds costs no frame.
bool ShippedLevel::Until(const std::function<bool()>& condition, double maxSeconds) {
    for (double t = 0; t < maxSeconds; t += kFrame) {
        if (condition()) return true;
        Frames(1);
    }
    return condition();
}

// ---- what the player sees

engine::GameObject* ShippedLevel::Find(const std::string& name) const {
    for (engine::RectTransform* rect :
         engine::Engine::Current().FindObjectsOfType<engine::RectTransform>(/*includeInactive=*/true)) {
        engine::GameObject& o = rect->gameObject();
        // An object waiting to be destroyed can still turn up in the search, so it is passed over
        // in favour of a live one with the same name.
        if (o.Name() == name && !o.IsDestroyRequested()) return &o;
    }
    return nullptr;
}

bool ShippedLevel::Shown(const std::string& name) const {
    engine::GameObject* o = Find(name);
    return o && o->ActiveInHierarchy();
}

std::optional<engine::Vector2> ShippedLevel::PointIn(const std::string& name, float fx, float fy) const {
    engine::GameObject* o = Find(name);
    auto* rect = o ? o->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect) return std::nullopt;
    const auto corners = rect->ScreenCorners();
    // Taking the extremes of the corners makes the result independent of their order. With x from
    // 100 to 300, an fx of 0.25 gives 150.
    engine::Vector2 lo = corners[0], hi = corners[0];
    for (const auto& c : corners) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
    }
    return engine::Vector2{lo.x + (hi.x - lo.x) * fx, lo.y + (hi.y - lo.y) * fy};
}

std::optional<engine::Vector2> ShippedLevel::Middle(const std::string& name) const {
    return PointIn(name, 0.5f, 0.5f);
}

bool ShippedLevel::Reachable(const std::string& name) const {
    engine::GameObject* o = Find(name);
    const auto at = Middle(name);
    if (!o || !at || !o->ActiveInHierarchy()) return false;
    const engine::EventSystem::Hit hit = engine::EventSystem::Raycast(*at);
    // The raycast may land on a child, such as a label on a button, which still counts as touching
    // the element.
    return hit.object && (hit.object == o || hit.object->transform().IsChildOf(o->transform()));
}

Levels::GameStatusType ShippedLevel::Status() const {
    Levels::LevelManager* manager = Levels::LevelManager::Instance.Get();
    // Start is also the answer when there is no manager, so it doesn't prove that a level is
    // loaded.
    return manager ? manager->GameStatus() : Levels::GameStatusType::Start;
}

std::vector<std::string> ShippedLevel::Events() {
    return world.World().Events();
}

int ShippedLevel::Count(const std::vector<std::string>& events, const std::string& event) const {
    return static_cast<int>(std::count(events.begin(), events.end(), event));
}

int ShippedLevel::PlayerShots(const std::string& event) {
    int n = 0;
    for (const auto& line : world.World().Trace("shot"))
        n += line.value("event", "") == event && line.value("player", false);
    return n;
}

services::ads::LocalAdNetwork& ShippedLevel::Network() const {
    return *services::ads::AdSdk::Local();
}

// ---- a player's finger

bool ShippedLevel::Tap(const std::string& name) {
    if (!Reachable(name)) {
        ADD_FAILURE() << "'" << name << "' is not on screen where a finger could tap it";
        return false;
    }
    TapAt(*Middle(name));
    return true;
}

void ShippedLevel::TapAt(engine::Vector2 screen) {
    GameTest::QueueTap(screen);
    Frames(1);
}

void ShippedLevel::Press(engine::Vector2 screen) {
    GameTest::QueuePress(screen);
    Frames(1);
}

void ShippedLevel::Release(engine::Vector2 screen) {
    GameTest::QueueRelease(screen);
    Frames(1);
}

bool ShippedLevel::PlayToTheFirstStop() {
    if (!Tap("Play button")) return false;
    return Until([&] { return Shown("Tap to shoot"); }, 10.0);
}

bool ShippedLevel::ShootStraight() {
    if (!Until([&] { return Shown("Tap to shoot"); }, 10.0)) return false;
    TapAt(kGameArea);
    return true;
}

bool ShippedLevel::ShootWide() {
    if (!Until([&] { return Shown("Tap to shoot"); }, 10.0)) return false;
    engine::Vector2 finger = kGameArea;
    Press(finger);
    if (!Until([&] { return engine::Time::TimeScale() < Players::Bullet::kSteerTimeScale; }, 5.0))
        return false;
    // Hard left and a little up: the bullet turns away from the stop and into the scenery.
    const int putAway = PlayerShots("put_away");
    // The trace keeps earlier shots, hence the comparison with the count taken before the drag.
    // From x = 360 at 12 pixels a frame, the finger reaches the clamp at 20 on the 29th step;
    // after 40 steps it lifts even if the bullet is still flying.
    for (int i = 0; i < 40 && PlayerShots("put_away") == putAway; ++i) {
        finger.x = std::max(20.0f, finger.x - 12.0f);
        finger.y = std::min(1260.0f, finger.y + 4.0f);
        GameTest::QueueMove(finger);
        Frames(1);
    }
    Release(finger);
    return true;
}

bool ShippedLevel::CloseTheAdWhenItLets() {
    const bool closable = Until(
        [&] {
            // The ad can be showing before it has a close button, so both are awaited.
            auto ad = Network().ShowingAd();
            return ad && ad->closeButton.has_value();
        },
        5.0);
    if (!closable) return false;
    TapAt(GameTest::FromWindow(Network().ShowingAd()->closeButton->Center()));
    Frames(2);
    return !Network().ShowingAd().has_value();
}

}  // namespace ContentTest
