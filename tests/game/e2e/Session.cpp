/*
 * Drives the whole game headlessly for the end-to-end tests: it seeds the stored keys, builds the
 * level, plays it with queued touches and reads back what the run left. Time moves only through
 * Frame, so a queued touch reaches the game at the next frame and the waits count simulated
 * seconds. Seed the store before Launch, which reads it; Launch also supplies the scene builder
 * that later reloads and Relaunch run again. The checks read the preferences, the world's trace
 * and events, and the mixer's log as plain strings and numbers that tests compare whole.
 */
#include "tests/game/e2e/Session.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>

#include <gtest/gtest.h>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/Constants.h"
#include "game/Levels/LevelManager.h"
#include "game/Players/Bullet.h"
#include "game/Players/Gun.h"
#include "services/ads/AdSdk.h"
#include "services/ads/LocalAdNetwork.h"
#include "tests/game/support/ShootingKit.h"

namespace E2e {

namespace {

/// Share of the remaining heading error the finger takes back each frame: small enough that the
/// one frame the bullet lags behind the finger never makes it overshoot.
constexpr float kSteerGain = 0.2f;
/// A finger moves at most this far in one frame.
constexpr float kMaxPixelsPerFrame = 60.0f;
constexpr float kDegrees = 57.29578f;

using Prefs = Constants::Prefs;

}  // namespace

Session::Session(const SessionOptions& options)
    : adsScope(GameTest::ScopedAds::Network::Local), m_options(options) {}

// The stored layout belongs to a level marked as ended, so the launch generates a fresh layout for
// levelNumber instead of loading this one.
void Session::ReturningPlayer(int levelNumber, int coins) {
    engine::PlayerPrefs::SetInt(Prefs::FIRST_SESSION, 0);
    engine::PlayerPrefs::SetInt(Prefs::LEVEL, levelNumber);
    engine::PlayerPrefs::SetInt(Prefs::LEVEL_IS_END, Constants::Number::TRUE);
    engine::PlayerPrefs::SetString(
        Prefs::IDS, R"({"WayId":0,"ObstacleIds":[0],"EnvironmentIds":[1],"WindowIds":[true,false]})");
    engine::PlayerPrefs::SetInt(Prefs::IS_CONTINUE, Constants::Number::FALSE);
    engine::PlayerPrefs::SetInt(Prefs::COINS, coins);
    engine::PlayerPrefs::SetFloat(Prefs::AUDIO_VOLUME, Constants::Number::AUDIO_ON);
    engine::PlayerPrefs::SetInt(Prefs::VIBRATION_IS, Constants::Number::TRUE);
}

void Session::Launch() {
    GameTest::FullLevelOptions options;
    options.minutesToInterstitial = m_options.minutesToInterstitial;
    options.adsSettings = adsScope.Settings();
    // The builder runs at each load, not just here: it refills level with the new scene's objects
    // and counts the load. It captures this, so the session must stay in place while the world can
    // still load.
    world.LoadLevel([this, options] {
        ++loads;
        level = GameTest::BuildFullLevel(options);
    });
    Frame();
}

// Input is reset first because a run may be cut off with a finger still down, and that touch must
// not carry into the next one. With firstFrame false the rebuilt scene can be examined before it
// has run a frame.
void Session::Relaunch(bool firstFrame) {
    engine::Input::Reset();
    world.Relaunch();
    world.Load();
    if (firstFrame) Frame();
}

// ---- time

void Session::Frame() {
    GameTest::InputFrame(world.Engine(), kFrame);
}

void Session::Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
}

void Session::Seconds(double seconds) {
    // The small tolerance keeps rounding in the summed frame times from adding an extra frame when
    // t lands just short of the target.
    for (double t = 0; t < seconds - 1e-9; t += kFrame) Frame();
}

bool Session::Until(const std::function<bool()>& condition, double maxSeconds) {
    // The condition is tested before each frame, so one that already holds costs no time, and once
    // more after the last frame, so a change made by that frame still counts.
    for (double t = 0; t < maxSeconds; t += kFrame) {
        if (condition()) return true;
        Frame();
    }
    return condition();
}

// ---- what the screen shows

GameStatusType Session::Status() const {
    return level.flow.manager ? level.flow.manager->GameStatus() : GameStatusType::Start;
}

bool Session::Shown(const engine::Ref<engine::GameObject>& object) {
    return object && object->ActiveInHierarchy();
}

Players::Bullet* Session::FlyingBullet() const {
    Players::Gun* gun = level.player.gun.Get();
    Players::Bullet* bullet = gun ? gun->_bullet.Get() : nullptr;
    return bullet && bullet->gameObject().ActiveInHierarchy() ? bullet : nullptr;
}

services::ads::LocalAdNetwork& Session::Network() const {
    return *services::ads::AdSdk::Local();
}

// ---- a player's actions

void Session::TapAt(engine::Vector2 screen) {
    GameTest::QueueTap(screen);
    Frame();
}

void Session::Tap(engine::Component& element) {
    TapAt(GameTest::ScreenCenter(element));
}

void Session::WaitForTheHint() {
    ASSERT_TRUE(Until([&] { return Shown(level.screens.tapToShoot); }, 10.0)) << "the tap hint never showed";
}

void Session::ShootStraight() {
    WaitForTheHint();
    TapAt({kGameAreaX, kGameAreaY});
}

void Session::ShootSteered(engine::Vector3 aim) {
    WaitForTheHint();
    // The trace keeps earlier shots, so the loop below waits for the count to rise above this
    // value; a second steered shot would otherwise end at once.
    const int nearBefore = PlayerShots("near_target");
    engine::Vector2 finger{kGameAreaX, kGameAreaY};
    GameTest::QueuePress(finger);
    Frame();
    ASSERT_TRUE(Until(
        [&] { return FlyingBullet() && engine::Time::TimeScale() < Players::Bullet::kSteerTimeScale; }, 5.0))
        << "the bullet was not released into slow motion";

    // Like a person watching the bullet: drag toward the side the aim lies on, less as it comes
    // round, until the bullet nears its target and normal time returns.
    for (double t = 0; t < 15.0 && PlayerShots("near_target") == nearBefore; t += kFrame) {
        Players::Bullet* bullet = FlyingBullet();
        const float scale = engine::Time::TimeScale();
        if (!bullet || !(scale < Players::Bullet::kSteerTimeScale)) break;
        const engine::Transform& b = bullet->transform();
        // In the bullet's own axes z is forward, so the angles are heading errors: an aim at local
        // (1, 0, 1) gives a yaw of 45 degrees and a pitch of 0.
        const engine::Vector3 local = b.InverseTransformDirection(aim - b.Position());
        const float yaw = std::atan2(local.x, local.z) * kDegrees;
        const float pitch = std::atan2(local.y, std::hypot(local.x, local.z)) * kDegrees;
        // Slow motion shrinks the turn a pixel buys, so the drag is divided by it. At 0.1 degrees
        // per pixel, an error of 10 takes back 2 degrees with 20 pixels, while an error of 45
        // would need 90 and is held to 60.
        const float degreesPerPixel = Players::Bullet::kTurnPerPixel * static_cast<float>(kFrame) * scale;
        const auto step = [&](float error) {
            return std::clamp(error * kSteerGain / degreesPerPixel, -kMaxPixelsPerFrame, kMaxPixelsPerFrame);
        };
        finger += engine::Vector2{step(yaw), step(pitch)};
        GameTest::QueueMove(finger);
        Frame();
    }
    // The finger is lifted however the loop ended, so the next press starts a new touch.
    GameTest::QueueRelease(finger);
    Frame();
}

void Session::CloseTheAdWhenItLets() {
    ASSERT_TRUE(Until(
        [&] {
            auto ad = Network().ShowingAd();
            return ad && ad->closeButton.has_value();
        },
        5.0))
        << "no full-screen ad with a close button";
    TapAt(GameTest::FromWindow(Network().ShowingAd()->closeButton->Center()));
    Frames(2);
    ASSERT_FALSE(Network().ShowingAd().has_value()) << "the ad did not close";
}

// ---- what is left behind

Keys Session::StoredKeys() const {
    Keys keys;
    for (const char* key : {Prefs::LEVEL, Prefs::LEVEL_IS_END, Prefs::IS_CONTINUE, Prefs::COINS,
                            Prefs::FIRST_SESSION, Prefs::VIBRATION_IS}) {
        // An absent key is left out of the result, so comparing whole maps also catches keys that
        // are missing or unexpected.
        if (!engine::PlayerPrefs::HasKey(key)) continue;
        // The fallback marks a key that exists but does not read back as an int; it shows as
        // "<int?>" rather than passing for a real value. The float and string below use NaN and a
        // non-JSON string the same way.
        const int value = engine::PlayerPrefs::GetInt(key, INT_MIN);
        keys[key] = value == INT_MIN ? "<int?>" : std::to_string(value);
    }
    if (engine::PlayerPrefs::HasKey(Prefs::AUDIO_VOLUME)) {
        const float volume =
            engine::PlayerPrefs::GetFloat(Prefs::AUDIO_VOLUME, std::numeric_limits<float>::quiet_NaN());
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", static_cast<double>(volume));
        keys[Prefs::AUDIO_VOLUME] = std::isnan(volume) ? "<float?>" : text;
    }
    if (engine::PlayerPrefs::HasKey(Prefs::IDS)) {
        const std::string kNone = "\x01";
        const std::string ids = engine::PlayerPrefs::GetString(Prefs::IDS, kNone);
        keys[Prefs::IDS] = ids == kNone ? "<string?>" : ids;
    }
    return keys;
}

std::vector<std::string> Session::GameEvents() const {
    std::vector<std::string> out;
    for (const std::string& e : world.Events()) {
        if (e != Constants::Amplitude::EVENT_BANNER_STARTED &&
            e != Constants::Amplitude::EVENT_BANNER_COMPLETED)
            out.push_back(e);
    }
    return out;
}

// Matches the full rendered text, parameters included, as in "level_started{level_id=3}", and sees
// the banner events that GameEvents drops.
int Session::CountEvents(const std::string& event) const {
    const auto events = world.Events();
    return static_cast<int>(std::count(events.begin(), events.end(), event));
}

std::vector<nlohmann::ordered_json> Session::Layouts() const {
    return world.Trace("layout");
}

int Session::PlayerShots(const std::string& event) const {
    int n = 0;
    // The comparison adds 1 or 0, and a line lacking either field counts as 0.
    for (const auto& line : world.Trace("shot"))
        n += line.value("event", "") == event && line.value("player", false);
    return n;
}

int Session::KilledCoins() const {
    int coins = 0;
    for (const auto& line : world.Trace("kill")) coins += line.value("coins", 0);
    return coins;
}

std::vector<std::string> Session::Sounds() {
    std::vector<std::string> out;
    for (const engine::PlayedSound& sound : world.Engine().GetModule<engine::AudioMixer>().PlayedLog()) {
        char volume[32];
        std::snprintf(volume, sizeof volume, "%.1f", static_cast<double>(sound.volume));
        out.push_back(sound.clip + " " + volume);
    }
    return out;
}

std::string Session::Story() const {
    std::string out;
    for (const auto& line : world.Trace()) {
        const std::string type = line.value("type", "");
        if (type == "prefs" || type == "log" || type == "vibrate") continue;
        out += line.dump() + "\n";
    }
    return out;
}

}  // namespace E2e
