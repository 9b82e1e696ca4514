#pragma once
// Draws the particles of the ParticleSystem on the same object as camera-facing quads, while
// enabled and active. A particle system without one is simulated but not drawn.

#include "engine/core/Component.h"

namespace engine {

class ParticleSystem;

class ParticleRenderer : public Component {
public:
    enum class Blend {
        Alpha,     ///< smoke, debris, confetti: drawn back to front over the scene
        Additive,  ///< fire, flashes, sparks: light added to what is behind
    };
    enum class Shape {
        SoftCircle,  ///< a round blob fading to its edge
        Circle,      ///< a round dot with a crisp edge
        Square,      ///< a solid square (confetti, pixels)
    };

    ParticleRenderer() = default;
    explicit ParticleRenderer(Blend blend, Shape shape = Shape::SoftCircle)
        : m_blend(blend), m_shape(shape) {}

    Blend GetBlend() const { return m_blend; }
    void SetBlend(Blend blend) { m_blend = blend; }
    Shape GetShape() const { return m_shape; }
    void SetShape(Shape shape) { m_shape = shape; }
    /// The system drawn: the first ParticleSystem on this object, or nullptr.
    ParticleSystem* System() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderWorld;
    Blend m_blend = Blend::Alpha;
    Shape m_shape = Shape::SoftCircle;
    int m_worldIndex = -1;
};

}  // namespace engine
