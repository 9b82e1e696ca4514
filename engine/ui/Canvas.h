#pragma once
// The root of a screen-space UI tree. Put it on a root object (with a RectTransform if you like;
// the canvas sizes and places that object itself) and build the UI below it.
//
// Canvas units: a layout is written for the reference resolution (1080x1920 portrait) and scaled
// to the window by a factor that matches width and height half each, so one layout fits any
// window. The canvas rect is the window (or camera viewport) size divided by that factor.
//
// Render modes:
//   ScreenSpaceOverlay: world space of the tree is screen pixels (y up); drawn over everything.
//   ScreenSpaceCamera:  the tree is a plane PlaneDistance() in front of a camera, filling its
//                       viewport; without a live camera it behaves as an overlay (logged once).
// Order (drawing and the pointer): camera canvases first, then overlays; inside each, by sort
// order, then by creation; inside a canvas, parents before children and earlier siblings before
// later ones. A Canvas on an object below another canvas is part of that canvas's tree (its own
// sort order and scaling are unused); disabling it hides its subtree.
//
// Drawing, for the renderer: for each canvas of SortedRootCanvases(), call UpdateLayout(), then
// draw CollectGraphics() in order. Each Graphic gives its quad through
// GetRectTransform()->ScreenCorners() (or WorldCorners() with EventCamera() for a camera canvas)
// and its colour through DrawColor(); an Image adds GetSprite() and FilledPolygon() (local points:
// map them with the rect's Rect() to the quad), a Text adds Runs() and AlignmentFraction(). Font
// sizes are canvas units: times the text object's Transform LossyScale().y gives overlay pixels,
// the canvas scale and any tweened scale included.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/UiRect.h"

namespace engine {

class Camera;
class Graphic;

class Canvas : public Component {
public:
    enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };
    enum class ScaleMode {
        ConstantPixelSize,    ///< a fixed factor (ConstantScaleFactor)
        ScaleWithScreenSize,  ///< from the reference resolution (the default)
        FitReference,         ///< the whole reference fits: the smaller of the width and height ratios
    };
    static constexpr Vector2 kDefaultReferenceResolution{1080.0f, 1920.0f};

    /// Overlay by default.
    RenderMode GetRenderMode() const { return m_renderMode; }
    void SetRenderMode(RenderMode mode);
    /// The camera of ScreenSpaceCamera mode (kept as a Ref: a destroyed camera reads as none).
    Camera* WorldCamera() const { return m_camera.Get(); }
    void SetWorldCamera(Camera* camera);
    /// Distance of the canvas plane in front of the camera, in world units; must be > 0.
    float PlaneDistance() const { return m_planeDistance; }
    void SetPlaneDistance(float distance);
    /// Higher sort orders sit above lower ones of the same render mode; 0 by default.
    int SortOrder() const { return m_sortOrder; }
    void SetSortOrder(int order) { m_sortOrder = order; }

    /// ScaleWithScreenSize by default.
    ScaleMode GetScaleMode() const { return m_scaleMode; }
    void SetScaleMode(ScaleMode mode) { m_scaleMode = mode; }
    /// The size a layout is written for, 1080x1920 by default.
    Vector2 ReferenceResolution() const { return m_referenceResolution; }
    /// Both sides must be positive and finite; others are refused with a log line.
    void SetReferenceResolution(Vector2 resolution);
    /// 0 matches width, 1 height; clamped to [0, 1] (logged when out of range).
    float MatchWidthOrHeight() const { return m_match; }
    void SetMatchWidthOrHeight(float match);
    /// The factor of ConstantPixelSize mode, 1 by default.
    float ConstantScaleFactor() const { return m_constantScale; }
    /// Must be positive and finite.
    void SetConstantScaleFactor(float factor);

    /// The least ScaleWithScreenSize and FitReference may give, in points (Screen::PointScale) per canvas
    /// unit, so that a thumb-sized control stays thumb-sized on a small or wide screen; 0 (the default) for
    /// none. Must be finite and 0 or more.
    float MinimumPointsPerUnit() const { return m_minimumPointsPerUnit; }
    void SetMinimumPointsPerUnit(float points);

    /// exp2(lerp(log2(w / refW), log2(h / refH), match)) for a pixel size; 1 for a degenerate
    /// input (non-positive or non-finite).
    static float ComputeScaleFactor(Vector2 pixelSize, Vector2 referenceResolution, float match);
    /// Screen pixels per canvas unit now (a nested canvas reports its root's). ScaleWithScreenSize
    /// scales for the safe area's size (Screen::SafeInsets), so a layout written for the
    /// reference fits inside it, and never below MinimumPointsPerUnit.
    float ScaleFactor() const;
    /// The pixel area the canvas covers (y up): the screen, or the camera's viewport in camera
    /// mode.
    UiRect PixelRect() const;
    /// PixelRect size divided by ScaleFactor.
    Vector2 Size() const;
    /// The canvas rect in its object's local space, centred on the origin (a nested canvas: its
    /// RectTransform's rect, empty without one).
    UiRect LocalRect() const;
    /// The safe area (the screen less Screen::SafeInsets) in the same units and space as
    /// LocalRect; the whole LocalRect for a camera canvas.
    UiRect SafeLocalRect() const;
    /// The camera that sees this canvas (for hit tests and projection); nullptr for overlays.
    Camera* EventCamera() const;
    /// No Canvas on any object above this one.
    bool IsRootCanvas() const;

    /// Places the root object for the current window and camera, then lays out every rect below.
    /// Cheap; the EventSystem runs it each frame, the renderer should before drawing.
    void UpdateLayout();
    /// Every enabled Graphic of an active object in this canvas's tree, in drawing order (bottom
    /// first). Subtrees under a disabled nested canvas are left out.
    std::vector<Graphic*> CollectGraphics() const;
    /// Every enabled root canvas on an active object, in drawing order (bottom first).
    static std::vector<Canvas*> SortedRootCanvases();

private:
    friend class RectTransform;
    /// Writes the root object's Transform (position, rotation, scale) for the current screen.
    void PlaceRoot();
    bool HasLiveCamera() const;

    RenderMode m_renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> m_camera;
    float m_planeDistance = 100.0f;
    int m_sortOrder = 0;
    ScaleMode m_scaleMode = ScaleMode::ScaleWithScreenSize;
    Vector2 m_referenceResolution = kDefaultReferenceResolution;
    float m_match = 0.5f;
    float m_constantScale = 1.0f;
    float m_minimumPointsPerUnit = 0.0f;
    mutable bool m_warnedNoCamera = false;
    bool m_warnedParented = false;
};

}  // namespace engine
