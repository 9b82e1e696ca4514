#pragma once
// A solid outline around every mesh renderer of its object and its children (a segmented
// character outlines as one shape), a constant width in pixels at any distance. Switch it on and
// off with SetEnabled.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Outline : public Component {
public:
    static constexpr float kMaxWidth = 32.0f;

    Outline() = default;
    explicit Outline(Color color, float widthPixels = 3.0f) : m_color(color) { SetWidth(widthPixels); }

    Color GetColor() const { return m_color; }
    void SetColor(Color color) { m_color = color; }
    /// Width in screen pixels, in (0, kMaxWidth]; other values are refused (logged).
    float Width() const { return m_width; }
    void SetWidth(float pixels);
    /// Drawn over whatever stands in front (off: only where the outlined shape's edge is
    /// visible).
    bool ThroughObjects() const { return m_throughObjects; }
    void SetThroughObjects(bool through) { m_throughObjects = through; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderWorld;
    Color m_color = Color::FromHex("#FFE14D");
    float m_width = 3.0f;
    bool m_throughObjects = false;
    int m_worldIndex = -1;
};

}  // namespace engine
