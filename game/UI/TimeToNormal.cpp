#include "game/UI/TimeToNormal.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "game/Levels/LevelConst.h"
#include "game/Players/Bullet.h"
#include "game/Players/Player.h"

namespace UI {

void TimeToNormal::Update() {
    Players::Player* player = Players::Player::Instance.Get();
    Levels::LevelConst* constants = Levels::LevelConst::Instance.Get();
    Players::Bullet* bullet = player ? player->Bullet() : nullptr;
    if (!player || !constants || !bullet) {
        if (!m_warned) {
            engine::Log::Warning(
                "TimeToNormal '{}': no player character, bullet or LevelConst; the indicator stays as it is",
                Name());
            m_warned = true;
        }
        return;
    }

    const float p = player->DistToTarget();
    const float t = constants->DistToTarget();
    const float b = bullet->DistToTarget() - t;
    if (!std::isfinite(p) || !std::isfinite(b)) {
        // No near target: there is nothing to drain toward. That is the end of every level (the
        // last stop is behind), not a fault, so it is a debug line.
        if (!m_warned) {
            engine::Log::Debug(
                "TimeToNormal '{}': the player character has no near target; the indicator stays as it is",
                Name());
            m_warned = true;
        }
        return;
    }
    if (b <= 0.0f) {
        gameObject().SetActive(false);
        return;
    }
    if (!_image) {
        if (!m_warned) {
            engine::Log::Warning("TimeToNormal '{}': no image to fill", Name());
            m_warned = true;
        }
        return;
    }
    // A character already within the threshold of its target leaves no span to drain over: the
    // bullet is still outside it, so the picture reads full.
    const float span = p - t;
    _image->SetFillAmount(span > 0.0f ? std::clamp(b / span, 0.0f, 1.0f) : 1.0f);
}

}  // namespace UI
