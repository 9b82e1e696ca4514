#pragma once
// A particle emitter and simulation on game time, stepped in the component's Update. Emission
// runs in cycles of settings.duration: continuous emission at rateOverTime plus bursts at their
// times in each cycle; a non-looping system stops emitting after one cycle. Particles move in a
// straight line under gravityModifier and die at the end of their lifetime. Play, Stop and Clear
// reach the particle systems of the children too unless asked not to.
//
// Space::Local positions are relative to the object's position and rotation (its scale is not
// applied). Bursts at time 0 are emitted by Play itself.
//
// Playing means: from Play() until Stop(), or for a non-looping system until its cycle has ended
// and its last particle has died. Stop() only stops emission: particles already out live on
// (IsAlive()) unless cleared.

#include <random>
#include <span>
#include <vector>

#include "engine/core/Component.h"
#include "engine/fx/Particle.h"
#include "engine/fx/ParticleSettings.h"

namespace engine {

class ParticleSystem : public Component {
public:
    /// Gravity a modifier of 1 applies, in world units per second squared.
    static constexpr Vector3 kGravity{0.0f, -9.81f, 0.0f};

    ParticleSystem() = default;
    explicit ParticleSystem(ParticleSettings settings) : m_settings(std::move(settings)) {}

    ParticleSettings& Settings() { return m_settings; }
    const ParticleSettings& Settings() const { return m_settings; }

    /// Starts a new emission cycle (particles still alive stay). A system already playing goes on
    /// undisturbed. Settings are checked here: bad values are logged and replaced.
    void Play(bool withChildren = true);
    /// Stops emission; with `clear` the particles vanish too.
    void Stop(bool withChildren = true, bool clear = false);
    /// Removes every particle (emission state unchanged).
    void Clear(bool withChildren = true);
    /// Emits `count` particles now, playing or not (up to maxParticles).
    void Emit(int count);
    /// Puts exactly `particles` on show, sizes and colours as given, in the system's simulation
    /// space: for a player of recorded effects, which calls it every frame after the systems'
    /// steps. Draws nothing from any random source; emission state unchanged.
    void ShowParticles(std::span<const Particle> particles);

    bool IsPlaying() const { return m_playing; }
    /// Emission still running in the current cycle.
    bool IsEmitting() const { return m_emitting; }
    /// Playing, or particles still alive.
    bool IsAlive() const { return m_playing || !m_particles.empty(); }
    int ParticleCount() const { return int(m_particles.size()); }
    /// The live particles, oldest first. Valid until the next step, Emit or Clear.
    std::span<const Particle> Particles() const;
    /// A particle's position in world space, whatever the simulation space.
    Vector3 WorldPosition(const Particle& particle) const;
    /// Seconds into the current emission cycle.
    float CycleTime() const { return float(m_cycleTime); }

    /// Advances the simulation by `deltaSeconds`: ages, moves and retires particles, then emits.
    /// Update calls it with Time::DeltaTime(); tests and tools may call it directly.
    void Simulate(float deltaSeconds);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    std::vector<ParticleSystem*> Targets(bool withChildren);
    void PlaySelf();
    void CheckSettings();
    void Spawn(int count);
    float Draw(ParticleSettings::Range range);
    void Animate(Particle& p) const;

    ParticleSettings m_settings;
    // Size and colour over life only feed what is drawn: a step leaves them stale and the first
    // read after it brings them up to date, so a headless run never pays for them.
    mutable std::vector<Particle> m_particles;
    mutable bool m_looksStale = false;
    std::mt19937 m_random;
    bool m_seeded = false;
    bool m_playing = false;
    bool m_emitting = false;
    bool m_cycleFresh = false;  // the next step begins a cycle: bursts at exactly its start fire
    double m_cycleTime = 0;
    double m_emitCarry = 0;  // fraction of a particle owed by continuous emission
    bool m_capLogged = false;
};

}  // namespace engine
