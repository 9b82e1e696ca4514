/*
 * Emits particles and moves them step by step. Play checks the settings, starts a cycle and fires
 * the bursts at its start; Update then passes the frame's delta to Simulate, which ages, drops and
 * moves the live particles before it emits what the step covers. Bursts, the steady rate and Emit
 * all go through Spawn, which applies the particle limit. Size and colour wait until Particles is
 * read, tracked by m_looksStale. When a cycle ends without looping, m_emitting drops first and
 * m_playing stays until the last particle is gone.
 */
#include "engine/fx/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/UniformDraws.h"

namespace engine {
namespace {

// Simulate takes at least this much off the step for each cycle it passes, so its loop ends.
constexpr float kMinDuration = 0.01f;
// Keeps the division by lifetime in Animate away from zero for spawned particles.
constexpr float kMinLifetime = 0.001f;
constexpr int kParticleCeiling = 100000;

}  // namespace

std::vector<ParticleSystem*> ParticleSystem::Targets(bool withChildren) {
    std::vector<ParticleSystem*> out{this};
    if (withChildren) {
        for (ParticleSystem* p : gameObject().GetComponentsInChildren<ParticleSystem>()) {
            // This system is already first in the list; a second entry would act on it twice.
            if (p != this) out.push_back(p);
        }
    }
    return out;
}

void ParticleSystem::Play(bool withChildren) {
    for (ParticleSystem* p : Targets(withChildren)) p->PlaySelf();
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
    for (ParticleSystem* p : Targets(withChildren)) {
        // Without clear the live particles stay, and Update goes on simulating them until they
        // die.
        p->m_playing = false;
        p->m_emitting = false;
        if (clear) p->m_particles.clear();
    }
}

void ParticleSystem::Clear(bool withChildren) {
    for (ParticleSystem* p : Targets(withChildren)) {
        p->m_particles.clear();
        // A system past its last emission has nothing left to wait for; one still emitting plays
        // on.
        if (!p->m_emitting) p->m_playing = false;
    }
}

void ParticleSystem::PlaySelf() {
    // Playing again during emission changes nothing. Once emission has ended, a new cycle starts
    // and particles still alive are kept.
    if (m_playing && m_emitting) return;
    CheckSettings();
    m_playing = true;
    m_emitting = true;
    m_cycleTime = 0;
    m_emitCarry = 0;
    m_capLogged = false;
    // Bursts at the very start belong to the Play call, so an effect shows the frame it is asked.
    for (const auto& b : m_settings.bursts) {
        if (b.time <= 0.0f) Spawn(b.count);
    }
    // The bursts at 0 have just fired; with the flag down, Simulate takes only bursts strictly
    // after 0 and does not repeat them.
    m_cycleFresh = false;
}

// Writes each correction back into m_settings, so later steps use the corrected value and the next
// Play does not log it again. The duration comes before the bursts because they are measured
// against it.
void ParticleSystem::CheckSettings() {
    ParticleSettings& s = m_settings;
    const std::string& who = Name();
    auto positive = [&](float& v, float fallback, const char* what) {
        if (std::isfinite(v) && v > 0.0f) return;
        Log::Error("ParticleSystem '{}': {} {} is not a positive number; using {}", who, what, v, fallback);
        v = fallback;
    };
    auto range = [&](ParticleSettings::Range& r, float lowest, float fallback, const char* what) {
        if (!std::isfinite(r.min) || !std::isfinite(r.max) || r.min < lowest || r.max < lowest) {
            Log::Error("ParticleSystem '{}': {} range {}..{} is not usable; using {}", who, what, r.min,
                       r.max, fallback);
            r = fallback;
        } else if (r.min > r.max) {
            Log::Warning("ParticleSystem '{}': {} range {}..{} is reversed; swapped", who, what, r.min,
                         r.max);
            std::swap(r.min, r.max);
        }
    };
    positive(s.duration, 1.0f, "duration");
    if (s.duration < kMinDuration) s.duration = kMinDuration;
    range(s.lifetime, kMinLifetime, 1.0f, "lifetime");
    // Negative speeds pass: such particles move against the emission direction.
    range(s.startSpeed, -1e6f, 0.0f, "start speed");
    range(s.startSize, 0.0f, 0.1f, "start size");
    if (!std::isfinite(s.rateOverTime) || s.rateOverTime < 0.0f) {
        Log::Error("ParticleSystem '{}': rate {} per second is not usable; using 0", who, s.rateOverTime);
        s.rateOverTime = 0.0f;
    }
    for (auto& b : s.bursts) {
        // A burst past the cycle's end would never be reached. In a 1 s cycle, one at 1.5 s moves
        // to 0 and fires on Play.
        if (!std::isfinite(b.time) || b.time < 0.0f || b.time > s.duration || b.count < 0) {
            Log::Error(
                "ParticleSystem '{}': burst of {} at {} s does not fit a {} s cycle; placed at 0 with {}",
                who, b.count, b.time, s.duration, std::max(b.count, 0));
            b.time = 0.0f;
            b.count = std::max(b.count, 0);
        }
    }
    if (!std::isfinite(s.coneAngle) || s.coneAngle < 0.0f || s.coneAngle > 180.0f) {
        float fixed = std::isfinite(s.coneAngle) ? Mathf::Clamp(s.coneAngle, 0.0f, 180.0f) : 0.0f;
        Log::Error("ParticleSystem '{}': cone angle {} outside 0..180; using {}", who, s.coneAngle, fixed);
        s.coneAngle = fixed;
    }
    if (!std::isfinite(s.radius) || s.radius < 0.0f) {
        Log::Error("ParticleSystem '{}': radius {} is not usable; using 0", who, s.radius);
        s.radius = 0.0f;
    }
    if (!std::isfinite(s.gravityModifier)) {
        Log::Error("ParticleSystem '{}': gravity modifier is not a number; using 0", who);
        s.gravityModifier = 0.0f;
    }
    if (s.maxParticles < 0 || s.maxParticles > kParticleCeiling) {
        int fixed = std::clamp(s.maxParticles, 0, kParticleCeiling);
        Log::Error("ParticleSystem '{}': max particles {} outside 0..{}; using {}", who, s.maxParticles,
                   kParticleCeiling, fixed);
        s.maxParticles = fixed;
    }
    // Reserved after the clamp, since a negative limit would turn into a huge size_t.
    m_particles.reserve(std::size_t(s.maxParticles));
}

float ParticleSystem::Draw(ParticleSettings::Range range) {
    // Without a spread no random number is used, so giving a range a spread shifts the draws that
    // follow it.
    if (!(range.max > range.min)) return range.min;
    return DrawUnitFloat(m_random) * (range.max - range.min) + range.min;
}

void ParticleSystem::Emit(int count) {
    Spawn(count);
}

void ParticleSystem::Spawn(int count) {
    if (count <= 0) return;
    const ParticleSettings& s = m_settings;
    // Seeded once, at the first emission; a later Play continues the sequence instead of repeating
    // it.
    if (!m_seeded) {
        m_seeded = true;
        std::uint32_t seed = s.randomSeed;
        if (seed == 0) seed = std::uint32_t(Random::Generator()());
        m_random.seed(seed);
    }
    // The ceiling is applied again because settings may change after Play checked them. With a
    // limit of 100, 95 alive and a count of 10, room is 5: five are spawned and the rest dropped,
    // with one warning per Play.
    const int room = std::max(0, std::min(s.maxParticles, kParticleCeiling) - int(m_particles.size()));
    if (count > room) {
        if (!m_capLogged) {
            Log::Warning("ParticleSystem '{}': at its limit of {} particles; further emission dropped",
                         Name(), s.maxParticles);
            m_capLogged = true;
        }
        count = room;
    }
    auto unit = [this] { return DrawUnitFloat(m_random); };
    const float cosCone = std::cos(Mathf::Clamp(s.coneAngle, 0.0f, 180.0f) * Mathf::kDeg2Rad);
    const Vector3 origin = transform().Position();
    const Quaternion rotation = transform().Rotation();
    for (int i = 0; i < count; ++i) {
        // Uniform over the spherical cap of the cone: cos(theta) uniform in [cos(angle), 1].
        const float cosT = 1.0f - unit() * (1.0f - cosCone);
        // Rounding can push cosT * cosT just past 1; the floor of 0 keeps the root from giving
        // NaN.
        const float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
        const float phi = unit() * 2.0f * Mathf::kPi;
        const float a = sinT * std::cos(phi), b = sinT * std::sin(phi);
        const Vector3 dir =
            s.axis == ParticleSettings::Axis::Forward ? Vector3(a, b, cosT) : Vector3(a, cosT, b);
        Vector3 offset;
        if (s.radius > 0.0f) {
            // Points of the cube outside the unit ball are drawn again, which keeps the spread
            // even through the ball. The number of draws therefore varies from particle to
            // particle.
            do {
                offset = {unit() * 2.0f - 1.0f, unit() * 2.0f - 1.0f, unit() * 2.0f - 1.0f};
            } while (offset.SqrMagnitude() > 1.0f);
            offset *= s.radius;
        }
        Particle p;
        const float speed = Draw(s.startSpeed);
        // World particles take the object's pose once, at birth. Local ones stay in object space,
        // and WorldPosition applies the pose when asked.
        if (s.space == ParticleSettings::Space::World) {
            p.position = origin + rotation * offset;
            p.velocity = rotation * dir * speed;
        } else {
            p.position = offset;
            p.velocity = dir * speed;
        }
        p.startSize = Draw(s.startSize);
        p.lifetime = std::max(Draw(s.lifetime), kMinLifetime);
        p.age = 0.0f;
        m_particles.push_back(p);
        m_looksStale = true;
    }
}

// With a start size of 2, multipliers from 1 to 0 and a quarter of the life gone, the size is 2 *
// 0.75 = 1.5.
void ParticleSystem::Animate(Particle& p) const {
    const ParticleSettings& s = m_settings;
    const float t = Mathf::Clamp01(p.age / p.lifetime);
    p.size = p.startSize * Mathf::Lerp(s.sizeOverLifeStart, s.sizeOverLifeEnd, t);
    p.color = s.startColor * Color::Lerp(s.colorOverLifeStart, s.colorOverLifeEnd, t);
}

void ParticleSystem::ShowParticles(std::span<const Particle> particles) {
    m_particles.assign(particles.begin(), particles.end());
    // The given sizes and colours are kept as they are until the next step or emission marks them
    // stale.
    m_looksStale = false;
}

std::span<const Particle> ParticleSystem::Particles() const {
    // Worked out at most once per change, however often it is read. The returned span views
    // m_particles, so it must not be held across a step, an emission or a clear.
    if (m_looksStale) {
        for (Particle& p : m_particles) Animate(p);
        m_looksStale = false;
    }
    return m_particles;
}

Vector3 ParticleSystem::WorldPosition(const Particle& particle) const {
    if (m_settings.space == ParticleSettings::Space::World) return particle.position;
    return transform().Position() + transform().Rotation() * particle.position;
}

void ParticleSystem::Simulate(float deltaSeconds) {
    // At time scale 0 the delta is 0, and particles and cycle both stand still.
    if (!std::isfinite(deltaSeconds) || deltaSeconds <= 0.0f) return;
    const ParticleSettings& s = m_settings;
    const float dt = deltaSeconds;

    Vector3 gravity = kGravity * s.gravityModifier;
    // Gravity is a world direction, so for local particles it is turned into the object's frame.
    if (s.space == ParticleSettings::Space::Local)
        gravity = Quaternion::Inverse(transform().Rotation()) * gravity;
    // Ageing and moving come before emission, so particles spawned in this step start at age 0 and
    // first move in the next one.
    for (auto& p : m_particles) p.age += dt;
    std::erase_if(m_particles, [](const Particle& p) { return p.age >= p.lifetime; });
    for (auto& p : m_particles) {
        // Velocity is updated first, and the position then uses the new velocity; swapping the two
        // changes every path.
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    m_looksStale = true;

    if (m_emitting) {
        const double duration = std::max(s.duration, kMinDuration);
        double from = m_cycleTime;
        double to = from + dt;
        // Each pass covers the part of the step inside one cycle. With a looping 1 s cycle at 0.9
        // and a step of 0.3, the first pass covers 0.9 to 1.0 and the second 0 to 0.2.
        while (true) {
            const double end = std::min(to, duration);
            for (const auto& b : s.bursts) {
                // The start of the span is left out because the step before included it as its
                // end; only a fresh cycle takes it in, for bursts at 0.
                const bool reached = m_cycleFresh ? b.time >= from : b.time > from;
                if (reached && b.time <= end) Spawn(b.count);
            }
            const double rate = std::isfinite(s.rateOverTime) ? std::max(s.rateOverTime, 0.0f) : 0.0;
            // The fraction carries over: at 10 per second and steps of 0.016 s each adds 0.16, so
            // the seventh reaches 1.12, emits one and keeps 0.12.
            m_emitCarry += rate * (end - from);
            // A hair of slack so 10 per second over 0.5 s of frame steps makes 5, not 4.
            const double whole = std::floor(m_emitCarry + 1e-9);
            m_emitCarry -= whole;
            Spawn(int(whole));
            m_cycleFresh = false;
            if (to < duration) {
                m_cycleTime = to;
                break;
            }
            if (!s.looping) {
                m_emitting = false;
                m_cycleTime = duration;
                break;
            }
            from = 0.0;
            to -= duration;
            m_cycleFresh = true;
        }
    }
    // Checked after emission, so particles spawned in the final step keep the system playing.
    if (m_playing && !m_emitting && m_particles.empty()) m_playing = false;
}

void ParticleSystem::OnEnable() {
    if (m_settings.playOnAwake) PlaySelf();
}

void ParticleSystem::OnDisable() {
    m_playing = false;
    m_emitting = false;
    m_particles.clear();
}

void ParticleSystem::Update() {
    // Live particles are enough to go on, which covers those left by Stop and those from Emit
    // without Play.
    if (m_playing || !m_particles.empty()) Simulate(Time::DeltaTime());
}

}  // namespace engine
