#pragma once
// What a flying bullet passes through and what it hits. Its trigger flies on through enemies,
// their hit volumes and explosive props ("Enemy", "Body", "Head", "Explode"): they react on their
// own side. Anything else stops it. The look-ahead that outlines the enemies a bullet is heading
// for sees past enemies, explosive props and other bullets ("Enemy", "Explode", "Bullet"), and
// ends at the first target on anything else. The bullet and the autoplay bot's flight probe both
// read these lists.

#include <array>

#include "game/Constants.h"

namespace engine {
class GameObject;
}

namespace Players {

/// Tags the bullet's trigger flies through.
inline constexpr std::array<const char*, 4> kBulletFliesThrough = {
    Constants::Tags::ENEMY, Constants::HumanBody::BODY, Constants::HumanBody::HEAD, Constants::Tags::EXPLODE};
/// Tags of targets the look-ahead sees past.
inline constexpr std::array<const char*, 3> kBulletLooksPast = {
    Constants::Tags::ENEMY, Constants::Tags::EXPLODE, Constants::Tags::BULLET};

/// The bullet's trigger flies through `object` (it carries a tag of kBulletFliesThrough).
bool BulletFliesThrough(const engine::GameObject& object);
/// The look-ahead sees past a target on `object` (it carries a tag of kBulletLooksPast).
bool BulletLooksPast(const engine::GameObject& object);

}  // namespace Players
