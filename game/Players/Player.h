#pragma once
// The player character: a humanoid that runs the level's route from stop to stop, halts at every
// stop with an obstacle and, on a tap, fires one bullet at that stop's enemies. It drives the
// whole shot (aim, gun, slow motion, camera, the end of the slow motion when the bullet nears its
// target or the finger lifts) and the verdict after it: a cleared stop sends it on, a surviving
// enemy makes the stop's enemies shoot it. Passing the last stop wins the level. It also keeps
// the route progress bar.

#include <cstdint>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/Sprite.h"
#include "game/Players/Humanoid.h"

namespace engine {
class Slider;
class Transform;
}  // namespace engine

namespace Levels {
class Way;
class WayPoint;
enum class GameStatusType : std::int32_t;
}  // namespace Levels

class SliderController;

namespace Players {

class Bullet;

class Player : public Humanoid {
public:
    /// Game seconds between the arrival at an obstacle stop and the tap being accepted.
    static constexpr float kArmTapDelay = 1.0f;
    /// Game seconds a progress-bar segment takes to fill.
    static constexpr float kSegmentFill = 1.5f;
    /// BulletNearTarget acts only below this time scale.
    static constexpr float kSlowTimeScale = 0.3f;

    /// The single player character of the scene; empty once destroyed with its scene.
    static inline engine::Ref<Player> Instance;

    /// The fire event: raised when the character fires at a stop (through the tutorial on level
    /// 1). The runner's own gun-firing handler is subscribed at start.
    engine::Event<> Shoot;

    // Scene values
    /// The shot sound.
    engine::AudioClipPtr _clip;
    /// The done picture given to a completed progress-bar marker.
    engine::Sprite _image;
    /// Progress-bar variants: entry n - 1 is the bar for a route with n stops with enemies.
    std::vector<engine::Ref<SliderController>> _slider1;

    /// Index in the route of the current stop: the one run to, stood at or shot at.
    int _pointId = 0;

    /// Instance rule: a second player character destroys its component.
    void Awake() override;
    /// Takes the route, subscribes to status changes and its own Shoot, waits for Play, sets up
    /// the progress bar.
    void Start() override;
    /// Tap check; then, unless suspended, turn and run toward the current stop, hold at obstacle
    /// stops, win past the last stop, and advance the progress bar.
    void Update() override;

    /// Starts the shot at the current stop, or moves on when its enemies are already dead.
    void OnPoint();
    /// Kills the character once ("Dead"); later calls do nothing.
    void KillPlayer();
    bool Alive() const override;
    /// false: sets the level status to Lose first (its handlers run now), then stores the flag.
    /// true: only stores it.
    void SetAlive(bool value) override;
    /// The stop the character runs to or holds at: stop _pointId of its route; nullptr without a
    /// route, past its last stop (or before its first) and when that stop is gone. Logs nothing.
    Levels::WayPoint* CurrentStop() const;
    /// The enemy of the current stop nearest to the character; nullptr without one.
    engine::Transform* NearTarget();
    /// The bullet of the body's gun; nullptr without a gun.
    Players::Bullet* Bullet();
    /// Distance from the character to NearTarget(); +infinity without a target.
    float DistToTarget();
    /// Completes the last marker of the progress bar (the level's last enemy has died).
    void SetLastImage();

private:
    void FireGun();
    void Fire();
    void BulletShot();
    void Shot();
    void BulletNearTarget();
    void CheckShotWayPoint();
    void RunToNextPoint();
    void BulletNoKillEnemies();
    void ChangeGS(Levels::GameStatusType status);
    engine::Routine SetRotEnumerator();
    void PlayStayIfStaying();

    void sliderValueNew();
    void SetSlider();
    void SliderSetValue();
    /// Fills, over 1.5 s from `from`, the segment named by jh - 1 at each step of the tween.
    void StartFillTween(float from);
    void LightMarker(int index);
    engine::Slider* Segment(int index) const;
    SliderController* Bar() const;

    engine::Ref<Levels::Way> _way;
    bool _stay = false;
    bool _canShoot = false;
    bool isOneTimeShoot = false;
    bool stayOnPoint = false;

    std::vector<int> rangeBetweenPointsWithObstacle;
    int jh = 0;
    bool SetLastImageUsedOneTime = false;
};

}  // namespace Players
