#pragma once
// A marker the level designers put on scene objects; no game code looks it up.
// Kept on purpose, not dead code: one of the game's own components, there for a scene to place.

#include "engine/core/Component.h"

namespace Players {

class KillObject : public engine::Component {};

}  // namespace Players
