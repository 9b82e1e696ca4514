/*
 * Swaps each listed renderer's material for a darker one, at start if the enemy is already dead,
 * otherwise when its death event arrives; both ways end in Darken.
 */
#include "content/behaviours/DarkenOnDeath.h"

#include "content/scene/Look.h"
#include "engine/render/MeshRenderer.h"

namespace content {

void DarkenOnDeath::Start() {
    if (!enemy) return;
    if (!enemy->Alive()) {
        Darken();
        return;
    }
    enemy->Killed.Add(this, &DarkenOnDeath::OnKilled);
}

void DarkenOnDeath::OnDestroy() {
    if (enemy) enemy->Killed.Remove(this, &DarkenOnDeath::OnKilled);
}

void DarkenOnDeath::OnKilled(const Players::Enemy::Kill& /*kill*/) {
    Darken();
}

void DarkenOnDeath::Darken() {
    // A second run would darken the already darkened materials.
    if (m_done) return;
    m_done = true;
    for (const auto& renderer : renderers) {
        if (renderer) renderer->SetMaterial(Look::Darker(renderer->GetMaterial()));
    }
}

}  // namespace content
