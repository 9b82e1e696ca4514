#pragma once
// An explosive prop near a stop: set off by its hit volumes, it slows time for a moment, shows its
// blast, hides its mesh and switches its blast trigger on, which kills and throws the characters
// and sets off the props it reaches; some time later the prop switches itself off and normal time
// returns. Highlight requests pass to the enemies of its obstacle.

#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/ITargetHit.h"

namespace engine {
class Collider;
class GameObject;
class MeshRenderer;
}  // namespace engine

namespace Levels::Interaction {

class ExplodingObject : public engine::Component, public ITargetHit {
public:
    // Scene values
    /// The visible mesh, hidden at the explosion.
    engine::Ref<engine::MeshRenderer> _meshRenderer;
    /// The blast trigger, disabled in the scene; its object is tagged "Explode" and carries this
    /// component.
    engine::Ref<engine::Collider> _trigger;
    /// The blast effect, inactive in the scene.
    engine::Ref<engine::GameObject> _detonator;
    /// Push strength given to the characters the blast reaches.
    float _strong = 0.0f;
    /// Game seconds from the explosion to the switching off of the prop.
    float _timeToUnActive = 0.0f;

    /// The push strength.
    float Strong() const { return _strong; }
    /// Explodes unless already exploding; `other` is not examined.
    void CheckTrigger(engine::Collider& other);

    /// Sets the flag and highlights the obstacle's enemies not yet highlighted.
    void Highlight() override;
    /// Clears the flag and un-highlights the obstacle's enemies that are highlighted.
    void UnHighlight() override;
    bool IsHighlight() const override { return _isHighlight; }
    void SetIsHighlight(bool value) override { _isHighlight = value; }

private:
    /// The enemies of the obstacle on this object or its nearest ancestor, gathered on first use
    /// and kept (not refreshed as enemies die).
    const std::vector<engine::Ref<engine::Component>>& TargetHits();
    void Explode();
    void UnActiveObject();

    std::optional<std::vector<engine::Ref<engine::Component>>> _targetHits;
    bool _isExploding = false;
    bool _isHighlight = false;
};

}  // namespace Levels::Interaction
