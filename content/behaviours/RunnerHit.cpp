/*
 * Watches the player's Alive() each frame and answers the change from alive to dead once, with
 * burst, flash, camera kick and sound; the change back only rearms it. The fade runs ahead of that
 * check, so a flash lit in this frame keeps its full flashAlpha until the next.
 */
#include "content/behaviours/RunnerHit.h"

#include <algorithm>

#include "content/behaviours/CameraKick.h"
#include "content/scene/Sounds.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "game/Levels/AudioManager.h"
#include "game/Players/Player.h"

namespace content {

void RunnerHit::Start() {
    if (flash) flash->gameObject().SetActive(false);
}

void RunnerHit::LateUpdate() {
    if (m_flashLeft > 0.0f && flash) {
        m_flashLeft = std::max(0.0f, m_flashLeft - engine::Time::UnscaledDeltaTime());
        engine::Color c = flash->GetColor();
        // Linear in the time left: with 0.4 over 0.6 seconds, 0.3 left gives 0.2. m_flashLeft is
        // raised above zero only when flashSeconds is positive, which keeps the division valid.
        c.a = flashAlpha * (m_flashLeft / flashSeconds);
        flash->SetColor(c);
        if (m_flashLeft <= 0.0f) flash->gameObject().SetActive(false);
    }
    Players::Player* player = Players::Player::Instance.Get();
    if (!player) return;
    const bool alive = player->Alive();
    if (alive == m_alive) return;
    m_alive = alive;
    if (alive) return;
    if (impact) {
        impact->transform().SetPosition(player->transform().Position() + engine::Vector3{0.0f, 1.3f, 0.0f});
        impact->Play();
    }
    if (flash && flashSeconds > 0.0f) {
        flash->gameObject().SetActive(true);
        m_flashLeft = flashSeconds;
        engine::Color c = flash->GetColor();
        c.a = flashAlpha;
        flash->SetColor(c);
    }
    if (kick) kick->Kick(7.0f, 0.35f);
    if (Levels::AudioManager* audio = Levels::AudioManager::Instance.Get())
        audio->PlayOneShotAudio(Sounds::RunnerHit());
}

}  // namespace content
