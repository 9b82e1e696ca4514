/*
 * Checks an object's tag against the two pass-through lists; both queries share HasAnyTag and
 * differ only in the list they hand it.
 */
#include "game/Players/BulletPassThrough.h"

#include "engine/core/GameObject.h"

namespace Players {

namespace {

template <std::size_t N>
bool HasAnyTag(const engine::GameObject& object, const std::array<const char*, N>& tags) {
    for (const char* tag : tags) {
        if (object.CompareTag(tag)) return true;
    }
    return false;
}

}  // namespace

bool BulletFliesThrough(const engine::GameObject& object) {
    return HasAnyTag(object, kBulletFliesThrough);
}

bool BulletLooksPast(const engine::GameObject& object) {
    return HasAnyTag(object, kBulletLooksPast);
}

}  // namespace Players
