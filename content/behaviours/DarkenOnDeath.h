#pragma once
// Darkens an enemy's pieces once it is dead, so fallen enemies read apart from living ones. The
// enemy tells its death; the darkening happens in the physics step that killed it, before the
// frame is drawn.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/Players/Enemy.h"

namespace engine {
class MeshRenderer;
}

namespace content {

class DarkenOnDeath : public engine::Component {
public:
    engine::Ref<Players::Enemy> enemy;
    std::vector<engine::Ref<engine::MeshRenderer>> renderers;

    /// Listens to `enemy`; one that is dead already is darkened at once.
    void Start() override;
    void OnDestroy() override;

private:
    void OnKilled(const Players::Enemy::Kill& kill);
    void Darken();

    bool m_done = false;
};

}  // namespace content
