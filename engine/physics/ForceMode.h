#pragma once
// How Rigidbody::AddForce reads its vector.

namespace engine {

enum class ForceMode {
    Force,           ///< newtons, continuous: over one step it changes velocity by F * dt / mass
    Acceleration,    ///< m/s², continuous, mass ignored: changes velocity by a * dt
    Impulse,         ///< newton-seconds, at once: changes velocity by I / mass
    VelocityChange,  ///< m/s, at once, mass ignored
};

}  // namespace engine
