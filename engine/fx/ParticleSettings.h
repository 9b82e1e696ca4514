#pragma once
// What a particle system emits and how its particles live. Builders fill it in after
// AddComponent (or pass it to the constructor); values are read live, and checked on Play.

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct ParticleSettings {
    /// A value picked uniformly in [min, max] for each particle; one number means no spread.
    struct Range {
        float min = 0, max = 0;
        constexpr Range() = default;
        constexpr Range(float value) : min(value), max(value) {}  // NOLINT: a constant reads naturally
        constexpr Range(float lo, float hi) : min(lo), max(hi) {}
    };
    /// `count` particles at `time` seconds into each cycle.
    struct Burst {
        float time = 0;
        int count = 0;
    };
    /// The axis the emission cone opens around, in the system's object space.
    enum class Axis {
        Forward,  ///< +z, for muzzle flashes and sprays
        Up,       ///< +y, for blasts, smoke and confetti rising from the ground
    };
    enum class Space {
        Local,  ///< particles move with the system's object
        World,  ///< particles stay where they were emitted (trails, debris)
    };

    float duration = 1.0f;    ///< seconds in one emission cycle
    bool looping = false;     ///< start the cycle again at its end
    bool playOnAwake = true;  ///< play each time the component is enabled
    Range lifetime = 1.0f;    ///< seconds
    Range startSpeed = 5.0f;  ///< units per second along the emission direction
    Range startSize = 0.1f;
    Color startColor = Color::White();
    float rateOverTime = 10.0f;  ///< particles per second while the cycle runs
    std::vector<Burst> bursts;
    Axis axis = Axis::Up;
    /// Half-angle in degrees of the emission cone: 0 a straight jet, 90 a hemisphere, 180 all round.
    float coneAngle = 25.0f;
    /// Particles start at random points within this radius of the system's origin.
    float radius = 0.0f;
    /// Multiple of (0, -9.81, 0) world units/s² applied to every particle.
    float gravityModifier = 0.0f;
    /// Size multiplier at birth and at death, blended linearly over each particle's life.
    float sizeOverLifeStart = 1.0f;
    float sizeOverLifeEnd = 1.0f;
    /// Colour multiplier at birth and at death (alpha included), blended over life.
    Color colorOverLifeStart = Color::White();
    Color colorOverLifeEnd = Color::White();
    Space space = Space::Local;
    int maxParticles = 1000;
    /// Seed of this system's own random draws; 0 takes one number from the shared source at the
    /// first emission, so effects disturb the game's random sequence by that one draw at most.
    std::uint32_t randomSeed = 0;
};

}  // namespace engine
