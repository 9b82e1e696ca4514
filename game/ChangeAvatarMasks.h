#pragma once
// A scene placeholder with no behaviour: it holds two animation mask names and an animator for
// the designers; the code never reads them. (The engine's animator has no layers or masks, so the
// masks are kept by name.)
// Kept on purpose, not dead code: one of the game's own components, there for a scene to place.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Animator;
}

class ChangeAvatarMasks : public engine::Component {
public:
    // Scene values
    std::string _avatarMask1;
    std::string _avatarMask2;
    engine::Ref<engine::Animator> _animator;

    /// Does nothing.
    void Start() override {}
    /// Does nothing.
    void Update() override {}
};
