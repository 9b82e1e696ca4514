#pragma once
// One live particle, as the simulation leaves it after a step: what the renderer draws and what
// tests read.

#include "engine/core/Math.h"

namespace engine {

struct Particle {
    Vector3 position;  ///< in the system's simulation space (see ParticleSettings::space)
    Vector3 velocity;  ///< units per second, same space
    float size = 1;    ///< start size times size over life
    Color color;       ///< start colour times colour over life
    float age = 0;     ///< seconds since emission
    float lifetime = 1;
    float startSize = 1;
};

}  // namespace engine
