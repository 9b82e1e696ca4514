#include "game/Players/Player.h"

#include <limits>
#include <string>

#include "engine/anim/Tween.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/Constants.h"
#include "game/DynamicJoystick.h"
#include "game/Levels/AudioManager.h"
#include "game/Levels/GameStatusType.h"
#include "game/Levels/LevelGenerator.h"
#include "game/Levels/LevelManager.h"
#include "game/Levels/Obstacle.h"
#include "game/Levels/Way.h"
#include "game/Levels/WayPoint.h"
#include "game/Players/Bullet.h"
#include "game/Players/CameraMove.h"
#include "game/Players/Gun.h"
#include "game/SaturatingInt.h"
#include "game/SliderController.h"
#include "game/UI/UIManager.h"

namespace Players {

namespace {

using Levels::GameStatusType;

Levels::LevelManager* Manager() {
    return Levels::LevelManager::Instance.Get();
}
UI::UIManager* Screens() {
    return UI::UIManager::Instance.Get();
}

void Watch(ICameraMoveLook* obj, bool inParent) {
    if (CameraMove* camera = CameraMove::Instance.Get()) camera->WatchFor(obj, inParent);
}

}  // namespace

// ---------------------------------------------------------------- life

void Player::Awake() {
    if (Instance) {
        Destroy(this);
        return;
    }
    Instance = this;
}

void Player::Start() {
    Levels::LevelGenerator* generator = Levels::LevelGenerator::Instance.Get();
    _way = generator ? generator->WayNow() : nullptr;
    if (!_way)
        engine::Log::Error("Player '{}': no route to run (no LevelGenerator or no usable route)", Name());

    if (Levels::LevelManager* manager = Manager())
        manager->ChangeGameStatus.Add(this, &Player::ChangeGS);
    else
        engine::Log::Error("Player '{}': no LevelManager in the scene; the level never starts", Name());

    _stay = true;
    Shoot.Add(this, &Player::FireGun);

    sliderValueNew();
    SetSlider();
}

void Player::Update() {
    // The tap check runs whatever the other flags are; a tap before the hint is armed is dropped,
    // and so is a press the interface takes (the settings button, a panel, any button).
    if (engine::Input::GetMouseButtonDown(engine::Input::kPrimaryButton) && _canShoot &&
        !engine::EventSystem::IsPressOnInterface()) {
        _canShoot = false;
        isOneTimeShoot = false;
        stayOnPoint = false;
        OnPoint();
    }
    if (_stay) return;
    Levels::Way* way = _way.Get();
    if (!way) return;

    if (_pointId < way->Count()) {
        Levels::WayPoint* stop = CurrentStop();
        if (!stop) {
            engine::Log::Error("Player: stop {} of the route is gone; running on to the next", _pointId);
            ++_pointId;
            return;
        }
        RotateToObject(stayOnPoint ? stop->LookAt() : stop->Point());
        if (TranslateToObject(stop->Point(), false)) {
            if (stop->IsObstacle()) {
                // Held already: nothing more this frame (the bar does not move while holding).
                if (isOneTimeShoot) return;
                isOneTimeShoot = true;
                stayOnPoint = true;
                PlayAnimation(Constants::Anim::STAY, {}, 1.0f);
                StartCoroutine(SetRotEnumerator());
            } else {
                // A stop without obstacle is run through, never stood at.
                ++_pointId;
            }
        }
    } else {
        if (Levels::LevelManager* manager = Manager()) manager->SetGameStatus(GameStatusType::Win);
        _stay = true;
    }
    SliderSetValue();
}

engine::Routine Player::SetRotEnumerator() {
    co_await engine::WaitForSeconds(kArmTapDelay);
    if (UI::UIManager* screens = Screens()) screens->SetTapToSHootUI(true);
    _canShoot = true;
}

// ---------------------------------------------------------------- the shot

void Player::OnPoint() {
    Levels::WayPoint* stop = CurrentStop();
    Levels::Obstacle* obstacle = stop ? stop->Obstacle() : nullptr;
    if (!obstacle || obstacle->IsKillEnemies()) {
        // Nothing left to shoot here: run on. No animation, the hint stays, _stay stays false.
        ++_pointId;
    } else {
        _stay = true;
        PlayAnimation(Constants::Anim::FIRE, engine::Bind(this, &Player::Fire), 2.0f);
        if (UI::UIManager* screens = Screens()) screens->SetTapToSHootUI(false);
    }
    _canShoot = false;
}

void Player::Fire() {
    Players::Gun* gun = Gun();
    Levels::WayPoint* stop = CurrentStop();
    if (gun && stop) gun->LookAt(stop->LookAt());

    Levels::LevelManager* manager = Manager();
    UI::UIManager* screens = Screens();
    if (manager && manager->Level() == 1 && screens) {
        // The tutorial shows its hint and raises Shoot itself.
        screens->StartTutor();
    } else {
        Shoot.Invoke();
    }
    Watch(gun, false);
}

void Player::FireGun() {
    Players::Gun* gun = Gun();
    if (!gun) {
        engine::Log::Error("Player '{}': no gun on the body, the shot is dropped", Name());
        return;
    }
    Levels::WayPoint* stop = CurrentStop();
    gun->Fire(engine::Bind(this, &Player::BulletShot), engine::Bind(this, &Player::Shot),
              engine::Bind(this, &Player::BulletNearTarget), stop ? stop->LookAt() : nullptr);
}

void Player::BulletShot() {
    if (Levels::AudioManager* audio = Levels::AudioManager::Instance.Get()) audio->PlayOneShotAudio(_clip);
    Levels::LevelManager* manager = Manager();
    if (manager) manager->TimeScaleSlowly();
    Watch(Bullet(), true);
    if (UI::UIManager* screens = Screens()) screens->SetActiveTimeToNormalImage(true);
    if (DynamicJoystick* joystick = manager ? manager->Joystick() : nullptr) {
        joystick->OnUpHand.Add(this, &Player::BulletNearTarget);
    }
    PlayAnimation(Constants::Anim::FIRE, engine::Bind(this, &Player::PlayStayIfStaying), 1.0f);
}

void Player::PlayStayIfStaying() {
    if (_stay) PlayAnimation(Constants::Anim::STAY, {}, 1.0f);
}

void Player::BulletNearTarget() {
    // Only once the slow scale has set in: in the first 0.25 s (scale 0.7) nothing happens and the
    // subscriptions stay for a later call.
    if (!(engine::Time::TimeScale() < kSlowTimeScale)) return;
    Levels::LevelManager* manager = Manager();
    if (DynamicJoystick* joystick = manager ? manager->Joystick() : nullptr) {
        joystick->OnUpHand.Remove(this, &Player::BulletNearTarget);
    }
    if (manager) manager->TimeScaleNormal();
    Watch(CurrentStop(), false);
    if (Players::Gun* gun = Gun()) gun->RemoveOnBulletNearTarget();
}

void Player::Shot() {
    Levels::LevelManager* manager = Manager();
    if (manager) manager->TimeScaleNormal();
    Levels::WayPoint* stop = CurrentStop();
    Watch(stop, false);
    if (!manager) {
        engine::Log::Error("Player '{}': no LevelManager to wait for the verdict; judging now", Name());
        CheckShotWayPoint();
        return;
    }
    // The verdict waits for the obstacle's settling time, in game seconds.
    manager->Coroutine(stop ? stop->TimeToKill() : 0.0f, engine::Bind(this, &Player::CheckShotWayPoint));
}

void Player::CheckShotWayPoint() {
    Levels::WayPoint* stop = CurrentStop();
    // One bullet a stop: any surviving enemy means the enemies shoot back.
    if (!stop || stop->IsKillEnemies())
        RunToNextPoint();
    else
        BulletNoKillEnemies();
}

void Player::RunToNextPoint() {
    ++_pointId;
    Watch(this, false);
    _stay = false;
    Levels::Way* way = _way.Get();
    if (way && _pointId < way->Count()) PlayAnimation(Constants::Anim::RUN, {}, 1.0f);
}

void Player::BulletNoKillEnemies() {
    Watch(this, false);
    if (Levels::WayPoint* stop = CurrentStop()) stop->KillPlayer();
}

// ---------------------------------------------------------------- status and life

void Player::ChangeGS(GameStatusType status) {
    switch (status) {
        case GameStatusType::Play: {
            // The manager still holds the status being left: only the first start runs; after a
            // continue the resurrection has played "StandUp" already.
            Levels::LevelManager* manager = Manager();
            if (manager && manager->GameStatus() == GameStatusType::Start)
                PlayAnimation(Constants::Anim::RUN, {}, 1.0f);
            Watch(this, false);
            _stay = false;
            break;
        }
        case GameStatusType::Win:
        case GameStatusType::Lose:
            PlayAnimation(Constants::Anim::STAY, {}, 1.0f);
            break;
        case GameStatusType::Start:
            break;
    }
}

void Player::KillPlayer() {
    if (!Alive()) return;
    SetAlive(false);
    PlayAnimation(Constants::Anim::DEAD, {}, 1.0f);
}

bool Player::Alive() const {
    return _alive;
}

void Player::SetAlive(bool value) {
    if (!value) {
        // The status handlers (this runner's "Stay" among them) run before the flag is stored.
        if (Levels::LevelManager* manager = Manager()) manager->SetGameStatus(GameStatusType::Lose);
    }
    _alive = value;
}

// ---------------------------------------------------------------- reads

Levels::WayPoint* Player::CurrentStop() const {
    Levels::Way* way = _way.Get();
    return way ? way->At(_pointId) : nullptr;
}

engine::Transform* Player::NearTarget() {
    Levels::WayPoint* stop = CurrentStop();
    return stop ? stop->NearObject() : nullptr;
}

Players::Bullet* Player::Bullet() {
    Players::Gun* gun = Gun();
    return gun ? gun->Bullet() : nullptr;
}

float Player::DistToTarget() {
    engine::Transform* target = NearTarget();
    if (!target) return std::numeric_limits<float>::infinity();
    return engine::Vector3::Distance(transform().Position(), target->Position());
}

// ---------------------------------------------------------------- progress bar

void Player::sliderValueNew() {
    rangeBetweenPointsWithObstacle.clear();
    Levels::Way* way = _way.Get();
    if (!way) return;
    for (int i = 0; i < way->Count(); ++i) {
        Levels::WayPoint* stop = (*way)[i];
        if (stop && !stop->Enemies().empty()) rangeBetweenPointsWithObstacle.push_back(i);
    }
}

SliderController* Player::Bar() const {
    const int n = static_cast<int>(rangeBetweenPointsWithObstacle.size());
    if (n == 0 || n > static_cast<int>(_slider1.size())) return nullptr;
    return _slider1[static_cast<std::size_t>(n - 1)].Get();
}

void Player::SetSlider() {
    const int n = static_cast<int>(rangeBetweenPointsWithObstacle.size());
    if (n == 0) return;  // a route without enemies shows no bar
    SliderController* bar = Bar();
    if (!bar) {
        engine::Log::Error("Player '{}': no progress bar for {} stops with enemies ({} variants set)", Name(),
                           n, _slider1.size());
        return;
    }
    bar->gameObject().SetActive(true);
    const int level = engine::PlayerPrefs::GetInt(Constants::Prefs::LEVEL, 0);
    if (bar->_firstText) bar->_firstText->SetText(std::to_string(level));
    if (bar->_lastText) bar->_lastText->SetText(std::to_string(Saturating::Add(level, 1)));
}

engine::Slider* Player::Segment(int index) const {
    SliderController* bar = Bar();
    if (!bar || index < 0 || index >= static_cast<int>(bar->_slider.size())) return nullptr;
    return bar->_slider[static_cast<std::size_t>(index)].Get();
}

void Player::StartFillTween(float from) {
    // The tween names its segment through jh - 1 at each of its steps, so a later change of jh
    // moves the rest of the fill to the next segment.
    engine::Tween::Value(from, 1.0f, kSegmentFill, [this](float v) {
        if (engine::Slider* segment = Segment(jh - 1)) segment->SetValue(v);
    }).SetTarget(gameObject());
}

void Player::SliderSetValue() {
    const int n = static_cast<int>(rangeBetweenPointsWithObstacle.size());
    if (jh >= n) return;
    if (rangeBetweenPointsWithObstacle[static_cast<std::size_t>(jh)] < _pointId) {
        // The runner has moved past this stop: its segment fills (named jh - 1 once jh has moved
        // on below) and its marker lights.
        if (engine::Slider* segment = Segment(jh)) StartFillTween(segment->Value());
        LightMarker(jh);
        ++jh;
    }
    if (jh == n - 1 && !SetLastImageUsedOneTime) {
        SetLastImageUsedOneTime = true;
        if (Levels::LevelGenerator* generator = Levels::LevelGenerator::Instance.Get()) {
            StartCoroutine(generator->enemyCheck(engine::Bind(this, &Player::SetLastImage)));
        } else {
            engine::Log::Error("Player '{}': no LevelGenerator to wait for the last enemy", Name());
        }
    }
}

void Player::SetLastImage() {
    // jh is not advanced here: the tween goes to the previous stop's segment, already full or
    // filling; a route with a single stop with enemies has none.
    if (jh > 0) {
        if (engine::Slider* segment = Segment(jh - 1)) StartFillTween(segment->Value());
    }
    LightMarker(jh);
}

void Player::LightMarker(int index) {
    SliderController* bar = Bar();
    if (!bar) return;
    if (index < 0 || index >= static_cast<int>(bar->_image.size()) ||
        !bar->_image[static_cast<std::size_t>(index)]) {
        engine::Log::Error("Player '{}': the progress bar has no marker {}", Name(), index);
        return;
    }
    engine::Image* marker = bar->_image[static_cast<std::size_t>(index)].Get();
    marker->SetSprite(_image);
    marker->SetColor(engine::Color::White());
}

}  // namespace Players
