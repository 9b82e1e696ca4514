#pragma once
// The 2D layout of a UI object, beside its Transform: anchors in the parent's rect, a pivot, a size
// and a position from the anchors. The layout writes the Transform's local x and y:
//   localPosition.xy = parentRect.min + parentRect.size * lerp(anchorMin, anchorMax, pivot)
//                      + anchoredPosition
// The anchored position is the master. A move made through the Transform (SetLocalPosition,
// SetPosition, a tween) is noticed at the next read or layout pass and taken as a new anchored
// position, so game code may move UI objects either way; after a re-parent the pose the Transform
// kept is measured against the new parent's anchors. Local z, rotation and scale are the
// Transform's own; world corners and hit tests follow them.
//
// Layout is recomputed when a setter here runs (for this object and everything below it), when a
// RectTransform query that needs world positions runs (for the chain above), and by
// Canvas::UpdateLayout (the EventSystem runs it each frame before routing the pointer, the
// renderer before drawing). A raw Transform read can lag a window resize until the next pass.

#include <array>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/UiRect.h"

namespace engine {

class Camera;
class Canvas;

class RectTransform : public Component {
public:
    /// Defaults: anchors and pivot at the centre (0.5, 0.5), size 100x100, position 0.
    Vector2 AnchorMin() const { return m_anchorMin; }
    Vector2 AnchorMax() const { return m_anchorMax; }
    Vector2 Pivot() const { return m_pivot; }
    Vector2 SizeDelta() const { return m_sizeDelta; }
    /// The pivot's offset from the anchor reference point, taking in any move made through the
    /// Transform since the last layout.
    Vector2 AnchoredPosition() const;

    /// Anchors are fractions of the parent's rect (0..1 usual, others allowed); non-finite values
    /// are refused with a log line, as in every setter here.
    void SetAnchorMin(Vector2 anchor);
    void SetAnchorMax(Vector2 anchor);
    void SetAnchors(Vector2 anchorMin, Vector2 anchorMax);
    /// The point of the rect that sits at the position (0,0 bottom left, 1,1 top right).
    void SetPivot(Vector2 pivot);
    void SetAnchoredPosition(Vector2 position);
    /// Size minus the anchored span of the parent (the size itself when both anchors coincide).
    void SetSizeDelta(Vector2 sizeDelta);
    /// The bottom-left corner's offset from the min anchor point.
    Vector2 OffsetMin() const;
    /// The top-right corner's offset from the max anchor point.
    Vector2 OffsetMax() const;
    /// Moves the bottom-left corner, keeping the top-right one (changes position and size).
    void SetOffsetMin(Vector2 offset);
    /// Moves the top-right corner, keeping the bottom-left one.
    void SetOffsetMax(Vector2 offset);
    /// Sets the size in the current parent keeping anchors and pivot position.
    void SetSize(Vector2 size);

    /// The rect in this object's local space (the pivot at the origin), resolved now in the
    /// parent's rect. A root canvas's object reports the canvas rect (Screen size / scale factor).
    UiRect Rect() const;
    /// The parent's rect in its own local space: its RectTransform's, a canvas object's, or an
    /// empty rect (logged once) when the parent is no UI object.
    UiRect ParentRect() const;
    /// World position of the pivot, with the layout above brought up to date first. For overlay
    /// canvases world space is screen pixels.
    Vector3 Position();
    /// Corners in world space: bottom left, top left, top right, bottom right.
    std::array<Vector3, 4> WorldCorners();
    /// Corners in screen pixels (y up), through the root canvas's camera when it has one; same
    /// order as WorldCorners.
    std::array<Vector2, 4> ScreenCorners();

    /// The top-most Canvas at or above this object, or nullptr.
    Canvas* RootCanvas() const;
    /// True when this object carries the root canvas, which sizes and places it.
    bool IsDrivenByCanvas() const;

    /// Brings the root canvas placement and the layout of every rect from it down to this one up
    /// to date, so world queries on this object are exact.
    void SyncChain();
    /// Recomputes this object's local position from the layout, then every rect below it.
    void LayoutSubtree();

private:
    friend class Canvas;
    /// Starts tracking the Transform the first time it is needed (the constructor cannot reach
    /// it): the local position found there becomes the anchored position.
    void Bind() const;
    /// Takes a move made through the Transform as the new anchored position.
    void Adopt() const;
    /// Writes the local position from the layout in `parentRect`.
    void ApplyLayout(const UiRect& parentRect);
    UiRect RectIn(const UiRect& parentRect) const;
    Vector2 AnchorReference(const UiRect& parentRect) const;
    static void LayoutChildren(Transform& parent, const UiRect& parentRect);
    bool Refuse(const char* what, Vector2 v) const;

    Vector2 m_anchorMin{0.5f, 0.5f};
    Vector2 m_anchorMax{0.5f, 0.5f};
    Vector2 m_pivot{0.5f, 0.5f};
    Vector2 m_sizeDelta{100.0f, 100.0f};
    mutable Vector2 m_anchoredPosition;
    // The local position the layout last wrote and the anchor reference it used; a different
    // local position means the Transform was moved from outside.
    mutable Vector3 m_written;
    mutable Vector2 m_writtenReference;
    mutable const Transform* m_writtenParent = nullptr;
    mutable bool m_bound = false;
    mutable bool m_warnedNoParentRect = false;
};

}  // namespace engine
