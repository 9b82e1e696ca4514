#pragma once
// The base of every character, the player's and the enemies': it holds the character's body and
// main physics body, moves and turns the character toward scene objects one step per call, plays
// animations with a completion callback, and dies when a bullet or a blast touches its trigger.

#include <string>

#include "engine/core/Callback.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/Players/ICameraMoveLook.h"

namespace engine {
class Collider;
class Rigidbody;
class Transform;
}  // namespace engine

namespace Levels::Interaction {
class ExplodingObject;
}

namespace Players {

class Body;
class Gun;

class Humanoid : public engine::Component, public ICameraMoveLook {
public:
    // Scene values
    /// The character's animated model.
    engine::Ref<Players::Body> _body;
    /// The main physics body; it takes the blast push.
    engine::Ref<engine::Rigidbody> _rigidbody;
    /// Speed of TranslateToObject in units per second of game time.
    float _speed = 0.0f;

    /// The follow point of the body; nullptr without a body.
    engine::Transform* MoveLook() override;
    /// True until a bullet, a blast or the subclass's own logic kills the character.
    virtual bool Alive() const;
    /// Stores the flag; subclasses add their death or revival behaviour.
    virtual void SetAlive(bool value);
    /// The transform of the body; nullptr without a body.
    engine::Transform* BodyTransform() const;
    /// The head of the body; nullptr without a body.
    engine::Transform* Head() const;
    /// The body; nullptr when the scene gave none.
    Players::Body* Body() const;

    /// Plays `anim` on the body; `onComplete` (may be empty) runs after the clip's length divided
    /// by `speed`, in game seconds, as a delayed action of the level manager.
    void PlayAnimation(const std::string& anim, engine::Action onComplete, float speed);

protected:
    /// A bullet kills ("Dead", then Alive false); a blast kills and throws the character away from
    /// the prop. Other tags do nothing. Runs after the physics step, never inside it.
    void OnTriggerEnter(engine::Collider& other) override;
    /// Starts a 1.3 s turn about the vertical toward `obj` (nullptr: nothing).
    virtual void SetRotation(engine::Transform* obj);
    /// Starts a turn of `time` game seconds about the vertical toward `obj` (nullptr: nothing).
    virtual void SetRotation(engine::Transform* obj, float time);

    /// The gun of the body; nullptr without a body or gun.
    Players::Gun* Gun() const;
    /// One step of at most _speed * Time::DeltaTime() toward `obj` at the character's own height;
    /// true once the remaining distance is below LevelConst MinDistToMove. `correctY` is unused.
    bool TranslateToObject(engine::Transform* obj, bool correctY);
    /// Starts a turn when `obj` is a new target and reports whether body and head-look headings
    /// already agree; the same target again returns false and does nothing.
    bool RotateToObject(engine::Transform* obj);
    /// The same with a turn of `time` game seconds.
    bool RotateToObject(engine::Transform* obj, float time);

    bool _alive = true;

private:
    bool TakeNewTarget(engine::Transform* obj);
    bool HeadingsAgree() const;
    void UnLockRotateRigidBody();
    void AddForceExplode(Levels::Interaction::ExplodingObject* explode);

    engine::Ref<engine::Transform> saveObj;
    bool m_warnedNoTarget = false;
};

}  // namespace Players
