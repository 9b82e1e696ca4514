#pragma once
// Anything the game can outline as the target of a shot: enemies, and exploding props, which pass
// the request on to the enemies of their obstacle.

class ITargetHit {
public:
    virtual ~ITargetHit() = default;
    /// Shows the target outline and sets IsHighlight; a target that can no longer be hit may refuse.
    virtual void Highlight() = 0;
    /// Hides the target outline and clears IsHighlight; always safe.
    virtual void UnHighlight() = 0;
    /// The current highlight flag.
    virtual bool IsHighlight() const = 0;
    /// Stores the flag only; the outline itself is not touched.
    virtual void SetIsHighlight(bool value) = 0;
};
