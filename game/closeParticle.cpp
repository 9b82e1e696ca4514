/*
 * Runs on one subscription: Start hooks Close to the player's Shoot event, and Close unhooks
 * itself before it deactivates the object, so later shots do not reach it.
 */
#include "game/closeParticle.h"

#include "engine/core/Log.h"
#include "game/Players/Player.h"

void closeParticle::Start() {
    if (!Players::Player::Instance) {
        engine::Log::Warning("closeParticle '{}': no player character; the object is never hidden by a shot",
                             Name());
        return;
    }
    Players::Player::Instance->Shoot.Add(this, &closeParticle::Close);
}

void closeParticle::Close() {
    if (Players::Player::Instance) Players::Player::Instance->Shoot.Remove(this, &closeParticle::Close);
    gameObject().SetActive(false);
}
