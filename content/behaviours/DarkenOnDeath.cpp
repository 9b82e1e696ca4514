#include "content/behaviours/DarkenOnDeath.h"

#include "content/scene/Look.h"
#include "engine/render/MeshRenderer.h"
#include "game/Players/Enemy.h"

namespace content {

void DarkenOnDeath::Update() {
    if (m_done || !enemy || enemy->Alive()) return;
    m_done = true;
    for (const auto& renderer : renderers) {
        if (renderer) renderer->SetMaterial(Look::Darker(renderer->GetMaterial()));
    }
    SetEnabled(false);
}

}  // namespace content
