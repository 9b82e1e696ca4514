#pragma once
// Darkens an enemy's pieces once it is dead, so fallen enemies read apart from living ones.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class MeshRenderer;
}
namespace Players {
class Enemy;
}

namespace content {

class DarkenOnDeath : public engine::Component {
public:
    engine::Ref<Players::Enemy> enemy;
    std::vector<engine::Ref<engine::MeshRenderer>> renderers;
    void Update() override;

private:
    bool m_done = false;
};

}  // namespace content
