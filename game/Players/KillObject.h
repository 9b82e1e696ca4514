#pragma once
// A marker the level designers put on scene objects; no game code looks it up.

#include "engine/core/Component.h"

namespace Players {

class KillObject : public engine::Component {};

}  // namespace Players
