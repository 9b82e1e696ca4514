#pragma once
// An enemy waiting at a stop of the route: it patrols its walk points, turns and shoots the player
// character when the stop raises the alarm (a covered enemy first steps out), and when the
// player's bullet or a blast reaches it, dies as a ragdoll, counts down the level's enemies and
// pays its coins once, more for a head shot. It carries a target outline.

#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/ITargetHit.h"
#include "game/Players/Humanoid.h"

namespace engine {
class Animator;
class Collider;
class Outline;
class Transform;
}  // namespace engine

namespace Players {

class Enemy : public Humanoid, public ITargetHit {
public:
    // Scene values
    /// Patrol points; with two or more the enemy patrols them in order.
    std::vector<engine::Ref<engine::Transform>> _walkPoints;
    /// The target outline (off in the scene).
    engine::Ref<engine::Outline> _outline;
    /// Switched off at death so the ragdoll's bodies take over.
    engine::Ref<engine::Animator> _animator;
    int _headBonus = 0;
    /// A covered enemy steps out to _point before it can shoot.
    bool _isUnderObstacale = false;
    engine::Ref<engine::Transform> _point;
    /// Where a covered enemy walks after its shot.
    engine::Ref<engine::Transform> _point2;
    /// Coins for a body kill and for a blast kill.
    int _bodyBonus = 0;

    /// The per-frame behaviour (patrol, alarm); emptied for good at death.
    engine::Event<> OnAliveUpdate;

    /// A death as the enemy settled it. `by` is what struck it ("head", "body", "explosion"; empty
    /// when the hit reached no part it could name) and `coins` what it paid for it (0 when it had
    /// paid before).
    struct Kill {
        Enemy* enemy = nullptr;
        const char* by = "";
        int coins = 0;
        bool Head() const;
    };
    /// Raised once, when the enemy dies, after its coins are paid: effects that follow kills
    /// subscribe here instead of watching Alive().
    engine::Event<const Kill&> Killed;

    /// With two or more walk points: subscribes the patrol and plays "Walk".
    void Awake() override;
    /// Runs OnAliveUpdate.
    void Update() override;

    /// The alarm: the enemy halts, turns to the player character and shoots it (a covered enemy
    /// first steps out). Called by the obstacle for each of its live enemies.
    void KillPlayer();
    /// Settles a hit by `other` (the enemy's own trigger and its hit volumes call it): kills,
    /// releases the ragdoll, counts the enemy down and pays coins by head, body or blast. Every
    /// call after a settled kill is ignored.
    void CallTriggerEnter(engine::Collider& other);

    /// Outlines a live enemy; a dead one ignores it.
    void Highlight() override;
    void UnHighlight() override;
    bool IsHighlight() const override;
    void SetIsHighlight(bool value) override;

    bool Alive() const override;
    /// false: stops patrol and alarm for good, vibrates, un-highlights, and on the first death
    /// switches the animator off and hides the gun. Then stores the value.
    void SetAlive(bool value) override;

protected:
    /// A player's bullet or any other collider (logged) goes on to CallTriggerEnter; an enemy's
    /// bullet is ignored.
    void OnTriggerEnter(engine::Collider& other) override;
    using Humanoid::SetRotation;
    /// A 0.3 s turn toward `obj`.
    void SetRotation(engine::Transform* obj) override;

private:
    void Walk();
    void RotateToPlayerAndKill();
    engine::Routine StartMove();
    engine::Routine waitTime();
    void Fire();
    void CallBonus(engine::Vector3 pos, int count);
    void ReleaseRagdoll();
    /// CallTriggerEnter's rules: what the hit did, by and coins empty when it settled nothing.
    Kill Settle(engine::Collider& other);
    /// Traces the kill and returns it.
    Kill EmitKill(const char* by, int coins);
    engine::Transform* PlayerTransform() const;

    int _walkPointId = 0;
    bool _stay = false;
    bool _isBonus = false;
    bool isexloded = false;
    bool isDead = false;
    bool rotateOneTime = false;
    bool _isHighlight = false;
};

}  // namespace Players
