/*
 * Gathers the kills of a frame and answers them together, with one call-out, one burst, one camera
 * kick and two sounds. Start subscribes to the player's shots and to the enemies on the current
 * route; OnKilled only queues, and LateUpdate empties the queue. The chain count runs across
 * frames until the next shot sets it back to zero. OnDestroy undoes the subscriptions.
 */
#include "content/behaviours/KillFeedback.h"

#include <algorithm>
#include <cmath>

#include "content/behaviours/CameraKick.h"
#include "content/scene/Sounds.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/ui/Text.h"
#include "game/Levels/AudioManager.h"
#include "game/Levels/LevelGenerator.h"
#include "game/Levels/Way.h"
#include "game/Levels/WayPoint.h"
#include "game/Players/Enemy.h"
#include "game/Players/Player.h"

namespace content {

namespace {

void Play(const engine::AudioClipPtr& clip) {
    if (Levels::AudioManager* audio = Levels::AudioManager::Instance.Get()) audio->PlayOneShotAudio(clip);
}

}  // namespace

KillFeedback::Call KillFeedback::CallFor(int kills, int heads, int chain) {
    Call call;
    if (kills <= 0) return call;
    static const char* kCounts[] = {"", "", "DOUBLE KILL!", "TRIPLE KILL!"};
    // The chain outranks the headshot: a lone body kill gives no text, and from two kills on the
    // count is named even if heads were hit. Size grows by 0.12 a kill, 1.12 for two and 1.24 for
    // three, and stops at 1.3; the head bonus comes after that cap, so a chain of four with a head
    // reaches 1.36.
    if (chain >= 2) {
        call.text = chain < 4 ? kCounts[chain] : "MULTI KILL!";
        call.size = std::min(1.0f + 0.12f * static_cast<float>(chain - 1), 1.3f);
        if (heads > 0) call.size += 0.06f;
    } else if (heads > 0) {
        call.text = "HEADSHOT!";
        call.size = 1.0f;
    }
    return call;
}

void KillFeedback::Start() {
    if (Players::Player* player = Players::Player::Instance.Get()) {
        player->Shoot.Add(this, &KillFeedback::OnShoot);
        m_subscribed = true;
    }
    if (Levels::LevelGenerator* generator = Levels::LevelGenerator::Instance.Get()) {
        if (Levels::Way* way = generator->WayNow()) {
            // Only enemies on the route when Start runs are subscribed to; one added to a stop
            // later would go unheard here.
            for (int i = 0; i < way->Count(); ++i) {
                const Levels::WayPoint* stop = (*way)[i];
                if (!stop) continue;
                for (const auto& enemy : stop->Enemies()) {
                    if (!enemy) continue;
                    enemy->Killed.Add(this, &KillFeedback::OnKilled);
                    m_enemies.push_back(enemy);
                }
            }
        }
    }
    if (callout) callout->gameObject().SetActive(false);
    if (shadow) shadow->gameObject().SetActive(false);
}

void KillFeedback::OnDestroy() {
    if (m_subscribed && Players::Player::Instance)
        Players::Player::Instance->Shoot.Remove(this, &KillFeedback::OnShoot);
    for (const auto& enemy : m_enemies)
        if (enemy) enemy->Killed.Remove(this, &KillFeedback::OnKilled);
}

void KillFeedback::OnShoot() {
    m_chain = 0;
}

void KillFeedback::OnKilled(const Players::Enemy::Kill& kill) {
    // Kills arrive from the physics step; the ones of a frame read as one call-out.
    m_pending.push_back({kill.enemy, kill.Head()});
}

void KillFeedback::LateUpdate() {
    // Runs ahead of the empty check, since a call-out has to go on animating in frames without a
    // new kill.
    m_punch.Animate(callout.Get(), shadow.Get(), engine::Time::UnscaledDeltaTime());
    if (m_pending.empty()) return;
    const int kills = static_cast<int>(m_pending.size());
    const int heads = static_cast<int>(
        std::count_if(m_pending.begin(), m_pending.end(), [](const Pending& p) { return p.head; }));
    // The burst goes where the first of them lies now, ragdoll and all.
    engine::Vector3 at{};
    if (const Players::Enemy* first = m_pending.front().enemy.Get())
        at = first->transform().Position() + engine::Vector3{0.0f, 1.2f, 0.0f};
    m_pending.clear();
    // Added before CallFor, which counts the new kills as part of the chain: one kill, then two
    // more in a later frame of the same shot, read as a triple.
    m_chain += kills;
    Show(CallFor(kills, heads, m_chain));
    if (impact) {
        impact->transform().SetPosition(at);
        impact->Play();
    }
    if (kick) kick->Kick(heads > 0 || kills > 1 ? 5.0f : 3.0f, 0.25f);
    Play(heads > 0 ? Sounds::HeadHit() : Sounds::BodyHit());
    Play(Sounds::CoinTick());
}

void KillFeedback::Show(const Call& call) {
    if (call.text.empty()) return;
    m_punch.Show(callout.Get(), shadow.Get(), call.text, call.size);
}

}  // namespace content
