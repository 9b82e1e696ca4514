#pragma once
// What a kill feels like: a call-out ("HEADSHOT!", or the count of a multi-kill, larger the longer
// the chain of one shot), an impact burst on the enemy, a zoom punch of the camera and the hit's
// sound. It listens to the enemies of the level's route: each tells its death and what struck it;
// the game's own rules are untouched.

#include <string>
#include <vector>

#include "content/behaviours/CalloutPunch.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/fx/ParticleSystem.h"
#include "game/Players/Enemy.h"

namespace engine {
class ParticleSystem;
class Text;
}  // namespace engine

namespace content {

class CameraKick;

class KillFeedback : public engine::Component {
public:
    /// The call-out and its drop shadow (a copy under it), hidden between kills.
    engine::Ref<engine::Text> callout;
    engine::Ref<engine::Text> shadow;
    /// Moved to each kill and played.
    engine::Ref<engine::ParticleSystem> impact;
    engine::Ref<CameraKick> kick;

    /// What the kills of one frame read as: `kills` new deaths, `heads` of them in the head,
    /// `chain` kills so far in this shot (these included).
    struct Call {
        std::string text;   ///< empty: no call-out
        float size = 1.0f;  ///< scale of the call-out
    };
    static Call CallFor(int kills, int heads, int chain);

    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void OnShoot();
    void OnKilled(const Players::Enemy::Kill& kill);
    void Show(const Call& call);

    /// A kill told since the last frame.
    struct Pending {
        engine::Ref<Players::Enemy> enemy;
        bool head = false;
    };
    std::vector<engine::Ref<Players::Enemy>> m_enemies;  // subscribed to, to leave on destroy
    std::vector<Pending> m_pending;
    int m_chain = 0;
    CalloutPunch m_punch{{.punch = 0.12f, .hold = 0.75f, .fade = 0.3f}};  // real seconds
    bool m_subscribed = false;
};

}  // namespace content
