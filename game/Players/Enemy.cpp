/*
 * Runs an enemy from patrol through alarm to death. While it lives, its frame work is whatever is
 * subscribed to OnAliveUpdate: Walk from Awake, then RotateToPlayerAndKill once KillPlayer raises
 * the alarm, with _stay muting the patrol meanwhile. A hit passes from CallTriggerEnter to Settle,
 * which releases the ragdoll, counts the enemy down, finds the struck part and pays the coins;
 * Killed is raised last. SetAlive(false) empties OnAliveUpdate, which ends both behaviours.
 */
#include "game/Players/Enemy.h"

#include <cstring>
#include <limits>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Outline.h"
#include "game/Constants.h"
#include "game/Levels/AudioManager.h"
#include "game/Levels/LevelGenerator.h"
#include "game/Levels/LevelManager.h"
#include "game/Players/Bullet.h"
#include "game/Players/Gun.h"
#include "game/Players/Player.h"
#include "game/SaturatingInt.h"
#include "game/UI/AddBonus.h"

namespace Players {

namespace {

constexpr float kCoverStepOutSpeed = 7.0f;
constexpr float kEnemyTurnSeconds = 0.3f;
// Used twice: for the halt after the alarm, and for the time a covered enemy stays out before
// walking to _point2.
constexpr float kAlarmPauseSeconds = 2.0f;
constexpr float kKillSlowDownSeconds = 0.08f;
constexpr float kHitPartRadius = 1.0f;

bool IsPlayerBullet(engine::Collider& other) {
    // The collider may sit on a child of the bullet, hence the search up through the parents.
    auto* bullet = other.gameObject().GetComponentInParent<Players::Bullet>();
    if (!bullet) {
        engine::Log::Warning("'{}' is tagged Bullet but carries no Bullet; its contact is ignored",
                             other.Name());
        return false;
    }
    return bullet->IsPlayer;
}

}  // namespace

void Enemy::Awake() {
    if (_walkPoints.size() >= 2) {
        OnAliveUpdate.Add(this, &Enemy::Walk);
        PlayAnimation(Constants::Anim::WALK, {}, 1.0f);
    }
}

void Enemy::Update() {
    if (!OnAliveUpdate.Empty()) OnAliveUpdate.Invoke();
}

engine::Transform* Enemy::PlayerTransform() const {
    return Player::Instance ? &Player::Instance->transform() : nullptr;
}

void Enemy::Walk() {
    if (_stay || !Alive() || _walkPoints.empty()) return;
    // The index wraps here, before use, not where it is incremented: with 3 points it runs 0, 1,
    // 2, and the 3 left by the last arrival becomes 0 on the next call.
    if (_walkPointId >= int(_walkPoints.size())) _walkPointId = 0;
    engine::Transform* point = _walkPoints[std::size_t(_walkPointId)].Get();
    RotateToObject(point);
    if (TranslateToObject(point, false)) ++_walkPointId;
}

void Enemy::KillPlayer() {
    // Walk stays subscribed during the alarm; this flag alone holds it still until waitTime clears
    // it.
    _stay = true;
    PlayAnimation(Constants::Anim::STAY, engine::Action([] {}), 1.0f);
    StartCoroutine(waitTime());
    OnAliveUpdate.Add(this, &Enemy::RotateToPlayerAndKill);
}

engine::Routine Enemy::waitTime() {
    co_await engine::WaitForSeconds(kAlarmPauseSeconds);
    if (_walkPoints.size() >= 2) PlayAnimation(Constants::Anim::WALK, {}, 1.0f);
    _stay = false;
}

void Enemy::RotateToPlayerAndKill() {
    if (_isUnderObstacale) {
        // The subscription outlives the frame while the enemy steps out, so without this test
        // every Update would start another StartMove.
        if (rotateOneTime) return;
        PlayAnimation(Constants::Anim::WALK, {}, 1.0f);
        RotateToObject(_point.Get());
        rotateOneTime = true;
        _speed = kCoverStepOutSpeed;
        StartCoroutine(StartMove());
        return;
    }
    _stay = true;
    RotateToObject(PlayerTransform());
    // An enemy in the open needs a single pass: it unsubscribes at once, and Fire is handed to the
    // animation as its action, not called here.
    OnAliveUpdate.Remove(this, &Enemy::RotateToPlayerAndKill);
    PlayAnimation(Constants::Anim::FIRE, engine::Bind(this, &Enemy::Fire), 1.0f);
}

engine::Routine Enemy::StartMove() {
    // Each walk below tests its point again before every step, so an unset or destroyed point ends
    // that walk instead of holding the routine in its loop.
    if (!_point || !_point2) {
        engine::Log::Warning("Enemy '{}': covered but its step-out points are not set; it shoots from cover",
                             Name());
    }
    // Stepping out and back runs on the physics step, the first move at once.
    while (_point && !TranslateToObject(_point.Get(), true)) co_await engine::WaitForFixedUpdate{};
    _stay = true;
    // Only a turn reported as done shoots and unsubscribes. Otherwise the alarm stays subscribed,
    // and once rotateOneTime is cleared at the end, the next frame begins a new step-out.
    if (RotateToObject(PlayerTransform())) {
        OnAliveUpdate.Remove(this, &Enemy::RotateToPlayerAndKill);
        PlayAnimation(Constants::Anim::FIRE, engine::Bind(this, &Enemy::Fire), 1.0f);
    }
    co_await engine::WaitForSeconds(kAlarmPauseSeconds);
    RotateToObject(_point2.Get());
    while (_point2 && !TranslateToObject(_point2.Get(), true)) co_await engine::WaitForFixedUpdate{};
    RotateToObject(PlayerTransform());
    rotateOneTime = false;
}

void Enemy::Fire() {
    Players::Gun* gun = Gun();
    if (!gun) {
        engine::Log::Warning("Enemy '{}': no gun on its body; it cannot shoot", Name());
        return;
    }
    Player* player = Player::Instance.Get();
    if (!player) {
        engine::Log::Warning("Enemy '{}': no player character to shoot at", Name());
        return;
    }
    // The player character's death is bound to the shot action, which the gun adds to the bullet's
    // OnBulletShot. It therefore comes when the bullet is put away at the end of its flight, not
    // at the moment of contact.
    gun->Fire({}, engine::Bind(player, &Player::KillPlayer), {}, &player->transform());
}

void Enemy::OnTriggerEnter(engine::Collider& other) {
    if (other.CompareTag(Constants::Tags::BULLET)) {
        if (!IsPlayerBullet(other)) return;
    } else {
        engine::Log::Debug("jeeeez cry");
    }
    CallTriggerEnter(other);
}

void Enemy::ReleaseRagdoll() {
    for (engine::Rigidbody* rb : gameObject().GetComponentsInChildren<engine::Rigidbody>())
        rb->SetIsKinematic(false);
}

bool Enemy::Kill::Head() const {
    // Compares the text, not the pointer; the default empty string gives false.
    return std::strcmp(by, "head") == 0;
}

void Enemy::CallTriggerEnter(engine::Collider& other) {
    // The gate is isDead, which Settle sets only for a blast, body or head kill, and not Alive().
    if (isDead) return;
    // Told on the hit that takes the enemy from alive to dead, whichever way it was settled, so
    // a listener sees each death once.
    const bool wasAlive = Alive();
    const Kill kill = Settle(other);
    // A death for which Settle named no part is still announced, with this enemy, an empty `by`
    // and 0 coins.
    if (wasAlive && !Alive()) Killed.Invoke(kill.enemy ? kill : Kill{this});
}

Enemy::Kill Enemy::Settle(engine::Collider& other) {
    // The base class is named explicitly: a plain call would reach Enemy's own override, which
    // leads back here through CallTriggerEnter.
    Humanoid::OnTriggerEnter(other);
    ReleaseRagdoll();

    Levels::LevelGenerator* generator = Levels::LevelGenerator::Instance.Get();
    if (!generator) engine::Log::Warning("Enemy '{}': no LevelGenerator to count the kill", Name());

    // A blast is settled without looking for a struck part, pays the body bonus and returns before
    // any slow motion.
    if (other.CompareTag(Constants::Tags::EXPLODE) && !isexloded) {
        if (generator) generator->DecreaseEnemyCount();
        isexloded = true;
        isDead = true;
        // The kill must be recorded before CallBonus, which sets _isBonus. With a body bonus of 10
        // the record says 10; in the other order it would say 0.
        const Kill kill = EmitKill("explosion", _isBonus ? 0 : _bodyBonus);
        CallBonus(transform().Position(), _bodyBonus);
        return kill;
    }

    // Which part was struck is the tag of the collider nearest to the contacting object, bullets
    // left out, whichever object that collider belongs to.
    const engine::Vector3 hit = other.transform().Position();
    // Stands in when the search finds no collider other than bullets; without a player character
    // it is null and the hit names no part.
    engine::Transform* nearest = PlayerTransform();
    float best = std::numeric_limits<float>::infinity();
    for (engine::Collider* c : engine::Physics::OverlapSphere(hit, kHitPartRadius)) {
        if (c->CompareTag(Constants::Tags::BULLET)) continue;
        // Measured to the collider's transform position, not its surface: of two parts at 0.4 and
        // 0.7 the first wins, and on a tie the one found earlier stays.
        const float d = engine::Vector3::Distance(c->transform().Position(), hit);
        if (d < best) {
            best = d;
            nearest = &c->transform();
        }
    }

    Levels::LevelManager* manager = Levels::LevelManager::Instance.Get();
    // Asked before the countdown below, while this enemy has not yet been subtracted.
    if (generator && generator->IsLastEnemy() && manager)
        StartCoroutine(manager->SlowDown(kKillSlowDownSeconds));
    if (generator) generator->DecreaseEnemyCount();

    if (!nearest) return {};
    if (nearest->gameObject().CompareTag(Constants::HumanBody::BODY)) {
        isDead = true;
        const Kill kill = EmitKill("body", _isBonus ? 0 : _bodyBonus);
        CallBonus(nearest->Position(), _bodyBonus);
        return kill;
    }
    if (nearest->gameObject().CompareTag(Constants::HumanBody::HEAD)) {
        isDead = true;
        const Kill kill = EmitKill("head", _isBonus ? 0 : _headBonus);
        CallBonus(nearest->Position(), _headBonus);
        // A head shot starts slow motion whether or not this was the last enemy; a body kill gets
        // it only through the test above.
        if (manager) StartCoroutine(manager->SlowDown(kKillSlowDownSeconds));
        return kill;
    }
    return {};
}

Enemy::Kill Enemy::EmitKill(const char* by, int coins) {
    const Kill kill{this, by, coins};
    // Tracing affects only the log: the Kill is returned either way, because Settle's callers
    // build the Killed event from it.
    if (!engine::Trace::Enabled()) return kill;
    nlohmann::ordered_json fields;
    fields["enemy"] = Name();
    fields["by"] = by;
    fields["coins"] = coins;
    engine::Trace::Emit("kill", fields);
    return kill;
}

void Enemy::CallBonus(engine::Vector3 pos, int count) {
    if (_isBonus) return;
    if (UI::AddBonus::Instance) {
        UI::AddBonus::Instance->DrawBonus(pos, count);
    } else if (Levels::LevelManager::Instance) {
        // No popups in this scene: the coins still count.
        engine::Log::Warning("Enemy '{}': no AddBonus to show {} coins; adding them directly", Name(), count);
        Levels::LevelManager::Instance->SetCoinPower(
            Saturating::Add(Levels::LevelManager::Instance->CoinPower(), count));
    } else {
        engine::Log::Warning("Enemy '{}': neither AddBonus nor LevelManager to pay {} coins", Name(), count);
    }
    // Set even when nobody could take the coins, so the payment is tried once per enemy.
    _isBonus = true;
}

bool Enemy::Alive() const {
    return _alive;
}

void Enemy::SetAlive(bool value) {
    if (!value) {
        // Nothing subscribes these behaviours again, so a later SetAlive(true) restores the flag
        // but not the patrol or alarm.
        OnAliveUpdate.Clear();
        if (Levels::AudioManager::Instance) Levels::AudioManager::Instance->Vibration();
        UnHighlight();
        // _alive is stored last, so here it still holds the old value and singles out the first
        // death.
        if (_alive) {
            if (_animator) _animator->SetEnabled(false);
            // The gun starts its release routine on itself, so hiding it keeps a shot still in its
            // aiming delay from being released.
            if (Players::Gun* gun = Gun()) gun->gameObject().SetActive(false);
        }
    }
    _alive = value;
}

void Enemy::SetRotation(engine::Transform* obj) {
    Humanoid::SetRotation(obj, kEnemyTurnSeconds);
}

void Enemy::Highlight() {
    // Keeps the outline that SetAlive removed from coming back on a dead enemy.
    if (!Alive()) return;
    _isHighlight = true;
    if (_outline) _outline->SetEnabled(true);
}

void Enemy::UnHighlight() {
    _isHighlight = false;
    if (_outline) _outline->SetEnabled(false);
}

bool Enemy::IsHighlight() const {
    return _isHighlight;
}

void Enemy::SetIsHighlight(bool value) {
    // Changes the flag alone; the outline is switched only by Highlight and UnHighlight.
    _isHighlight = value;
}

}  // namespace Players
