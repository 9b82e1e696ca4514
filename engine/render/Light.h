#pragma once
// The directional light (the sun): it shines along its object's forward (+z). The first enabled
// light of the scene lights it; without one the renderer uses a default sun from high behind
// the left of a player looking along +z.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Light : public Component {
public:
    /// The rotation of the default sun (and a good one for a Light).
    static Quaternion DefaultRotation() { return Quaternion::Euler(50.0f, 35.0f, 0.0f); }

    Color GetColor() const { return m_color; }
    void SetColor(Color color) { m_color = color; }
    /// Multiplies the colour (0.8 by default, balanced with the default ambient); 0..8, other
    /// values are clamped (logged).
    float Intensity() const { return m_intensity; }
    void SetIntensity(float intensity);
    bool Shadows() const { return m_shadows; }
    void SetShadows(bool shadows) { m_shadows = shadows; }
    /// How dark a shadow is: 0 none, 1 no direct light at all. Clamped to [0, 1].
    float ShadowStrength() const { return m_shadowStrength; }
    void SetShadowStrength(float strength) { m_shadowStrength = Mathf::Clamp01(strength); }

    void OnEnable() override;
    void OnDisable() override;

private:
    Color m_color = Color::FromHex("#FFF4E0");
    float m_intensity = 0.8f;
    bool m_shadows = true;
    float m_shadowStrength = 0.75f;
};

}  // namespace engine
