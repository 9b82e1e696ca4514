#pragma once
// A perspective camera on its object's transform, looking along the object's +z with its +y up
// (left-handed; scale is ignored). Screen points are pixels with (0, 0) at the bottom left of the
// screen and y up; the camera's viewport is a pixel rectangle of the screen, the whole screen
// (Screen::Width/Height, read at each call) unless set.

#include "engine/camera/Ray.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Camera : public Component {
public:
    struct Viewport {
        float x = 0, y = 0, width = 0, height = 0;
    };
    /// What the renderer fills the viewport with before drawing.
    enum class ClearMode {
        Sky,         ///< the sky gradient
        SolidColor,  ///< BackgroundColor()
        DepthOnly,   ///< keep the colour (a camera drawn over another)
    };

    /// The first enabled camera on an active object tagged "MainCamera", else the first enabled
    /// camera, else nullptr. Cameras count in creation order.
    static Camera* Main();

    float FieldOfView() const { return m_fov; }
    /// Vertical field of view in degrees, in (0, 180); other values are refused (logged).
    void SetFieldOfView(float degrees);
    float NearClip() const { return m_near; }
    float FarClip() const { return m_far; }
    /// 0 < near < far, both finite; other values are refused (logged).
    void SetClipPlanes(float nearClip, float farClip);

    /// The viewport in screen pixels.
    Viewport PixelRect() const;
    /// Sets a viewport; one with no area is refused (logged).
    void SetPixelRect(Viewport rect);
    /// Back to the whole screen.
    void ResetPixelRect() { m_hasRect = false; }
    float Aspect() const;

    Color BackgroundColor() const { return m_background; }
    void SetBackgroundColor(Color color) { m_background = color; }
    ClearMode GetClearMode() const { return m_clear; }
    void SetClearMode(ClearMode mode) { m_clear = mode; }

    /// Camera to OpenGL clip space (depth -1..1), left-handed.
    Matrix4x4 ProjectionMatrix() const;
    /// World to camera space: the camera at the origin looking along +z.
    Matrix4x4 ViewMatrix() const;

    /// Pixel position of a world point; z is its depth in world units along the camera's forward
    /// (negative behind the camera, where x and y mean nothing).
    Vector3 WorldToScreenPoint(Vector3 world) const;
    /// The ray from the near plane through a screen pixel (a Vector2 works too; z is ignored).
    Ray ScreenPointToRay(Vector3 screen) const;
    /// The world point at screen pixel (x, y) and depth z along the camera's forward.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;

private:
    /// View-space direction through a screen pixel, with z = 1.
    Vector3 ViewDirection(float sx, float sy) const;

    float m_fov = 60.0f;
    float m_near = 0.3f;
    float m_far = 1000.0f;
    bool m_hasRect = false;
    Viewport m_rect;
    Color m_background = Color::FromHex("#5BB8F5");
    ClearMode m_clear = ClearMode::Sky;
};

}  // namespace engine
