/*
 * Turns anchors, pivot, size and anchored position into the Transform's local x and y, and turns
 * outside moves of that Transform back into an anchored position. Setters adopt such a move first,
 * change one field or two, then lay out the object and everything below it. Rects are computed
 * from the layout fields by walking up the parents, while positions are written downwards. Each
 * write is remembered together with its parent and anchor reference, and the next comparison with
 * the Transform relies on that record. World queries bring the chain above up to date before they
 * read.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"

namespace engine {
namespace {

bool Finite(Vector2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

Vector2 Mul(Vector2 a, Vector2 b) {
    return {a.x * b.x, a.y * b.y};
}

}  // namespace

// True means the caller must stop. Setters ask before touching any field, so a refused value
// leaves the layout as it was.
bool RectTransform::Refuse(const char* what, Vector2 v) const {
    if (Finite(v)) return false;
    Log::Error("RectTransform '{}': {} ({}, {}) is not a number; the old value is kept", Name(), what, v.x,
               v.y);
    return true;
}

// ---------------------------------------------------------------- tracking the Transform

void RectTransform::Bind() const {
    if (m_bound) return;
    m_bound = true;
    const Vector3 local = transform().LocalPosition();
    m_written = local;
    // No layout has run yet, so the reference is zero and the local position is taken whole as the
    // anchored position.
    m_writtenReference = Vector2::Zero();
    m_writtenParent = transform().Parent();
    m_anchoredPosition = {local.x, local.y};
}

// Compares the Transform with the last write. It is const because plain reads call it too, hence
// the mutable fields.
void RectTransform::Adopt() const {
    Bind();
    const Vector3 local = transform().LocalPosition();
    if (transform().Parent() != m_writtenParent) {
        // Re-parented: the Transform kept the world or the local pose as asked; keep that pose
        // against the new parent's anchors.
        m_writtenParent = transform().Parent();
        // With a new parent rect from x 0 to 200 and both anchors at 0.5 the reference is 100, so
        // a local x of 130 becomes an anchored x of 30.
        m_writtenReference = AnchorReference(ParentRect());
        m_anchoredPosition = {local.x - m_writtenReference.x, local.y - m_writtenReference.y};
        m_written = local;
    } else if (local.x != m_written.x || local.y != m_written.y) {
        // Moved through the Transform: the move was made against the layout last written.
        m_anchoredPosition = {local.x - m_writtenReference.x, local.y - m_writtenReference.y};
        m_written = local;
    }
}

Vector2 RectTransform::AnchoredPosition() const {
    Adopt();
    return m_anchoredPosition;
}

// ---------------------------------------------------------------- setters

void RectTransform::SetAnchorMin(Vector2 anchor) {
    if (Refuse("anchorMin", anchor)) return;
    // Adopting comes before the assignment because a pending re-parent is measured with the
    // current anchors.
    Adopt();
    m_anchorMin = anchor;
    LayoutSubtree();
}

void RectTransform::SetAnchorMax(Vector2 anchor) {
    if (Refuse("anchorMax", anchor)) return;
    Adopt();
    m_anchorMax = anchor;
    LayoutSubtree();
}

void RectTransform::SetAnchors(Vector2 anchorMin, Vector2 anchorMax) {
    // Both values are checked before either is stored, so one bad anchor leaves the pair
    // unchanged.
    if (Refuse("anchorMin", anchorMin) || Refuse("anchorMax", anchorMax)) return;
    Adopt();
    m_anchorMin = anchorMin;
    m_anchorMax = anchorMax;
    LayoutSubtree();
}

// The anchored position stays, so the rect shifts around it: with coinciding anchors and width
// 100, going from pivot x 0.5 to 0 moves the rect 50 to the right.
void RectTransform::SetPivot(Vector2 pivot) {
    if (Refuse("pivot", pivot)) return;
    Adopt();
    m_pivot = pivot;
    LayoutSubtree();
}

void RectTransform::SetAnchoredPosition(Vector2 position) {
    if (Refuse("anchoredPosition", position)) return;
    // Without this, a pending outside move would be adopted during the layout below and overwrite
    // the new position.
    Adopt();
    m_anchoredPosition = position;
    LayoutSubtree();
}

void RectTransform::SetSizeDelta(Vector2 sizeDelta) {
    if (Refuse("sizeDelta", sizeDelta)) return;
    Adopt();
    m_sizeDelta = sizeDelta;
    LayoutSubtree();
}

Vector2 RectTransform::OffsetMin() const {
    return AnchoredPosition() - Mul(m_sizeDelta, m_pivot);
}

Vector2 RectTransform::OffsetMax() const {
    return AnchoredPosition() + Mul(m_sizeDelta, Vector2::One() - m_pivot);
}

void RectTransform::SetOffsetMin(Vector2 offset) {
    if (Refuse("offsetMin", offset)) return;
    // OffsetMin() also adopts any outside move, so the fields changed below are current.
    const Vector2 change = offset - OffsetMin();
    m_sizeDelta -= change;
    // With pivot 0.5, size 100 and position 0 the edges are -50 and 50. Setting -30 gives a change
    // of 20, size 80 and position 10, so the far edge stays at 50.
    m_anchoredPosition += Mul(change, Vector2::One() - m_pivot);
    LayoutSubtree();
}

void RectTransform::SetOffsetMax(Vector2 offset) {
    if (Refuse("offsetMax", offset)) return;
    const Vector2 change = offset - OffsetMax();
    m_sizeDelta += change;
    // Mirror case: from the same start, setting 70 gives size 120 and position 10, and the near
    // edge stays at -50.
    m_anchoredPosition += Mul(change, m_pivot);
    LayoutSubtree();
}

void RectTransform::SetSize(Vector2 size) {
    if (Refuse("size", size)) return;
    Adopt();
    const UiRect parent = ParentRect();
    // In a parent 400 wide with anchors 0.25 and 0.75 the anchored span is 200, so a size of 300
    // stores a delta of 100.
    m_sizeDelta = size - Mul(parent.Size(), m_anchorMax - m_anchorMin);
    LayoutSubtree();
}

// ---------------------------------------------------------------- rects

Vector2 RectTransform::AnchorReference(const UiRect& parentRect) const {
    // The pivot picks the point between the anchors: 0.25 and 0.75 with pivot 0.5 give 0.5, the
    // middle of the parent.
    const Vector2 fraction = m_anchorMin + Mul(m_anchorMax - m_anchorMin, m_pivot);
    return parentRect.Min() + Mul(parentRect.Size(), fraction);
}

UiRect RectTransform::RectIn(const UiRect& parentRect) const {
    const Vector2 size = Mul(parentRect.Size(), m_anchorMax - m_anchorMin) + m_sizeDelta;
    return {-m_pivot.x * size.x, -m_pivot.y * size.y, size.x, size.y};
}

// Recurses through ParentRect() up to a canvas or a parent without UI. It reads layout fields and
// no Transform positions, so it needs no layout pass first.
UiRect RectTransform::Rect() const {
    if (IsDrivenByCanvas()) return GetComponent<Canvas>()->LocalRect();
    return RectIn(ParentRect());
}

UiRect RectTransform::ParentRect() const {
    // Only the direct parent counts; a plain object in between is not skipped to reach a canvas
    // further up.
    if (Transform* parent = transform().Parent()) {
        const GameObject& above = parent->gameObject();
        if (const auto* rect = above.GetComponent<RectTransform>()) return rect->Rect();
        if (const auto* canvas = above.GetComponent<Canvas>()) return canvas->LocalRect();
    }
    if (!m_warnedNoParentRect && !IsDrivenByCanvas()) {
        m_warnedNoParentRect = true;
        Log::Warning("RectTransform '{}': no canvas or UI object above it; it is laid out in an empty rect",
                     Name());
    }
    return {};
}

Canvas* RectTransform::RootCanvas() const {
    Canvas* root = nullptr;
    for (const Transform* t = &transform(); t; t = t->Parent()) {
        // Later finds overwrite earlier ones, so the canvas nearest the top of the hierarchy wins.
        if (auto* canvas = t->gameObject().GetComponent<Canvas>()) root = canvas;
    }
    return root;
}

bool RectTransform::IsDrivenByCanvas() const {
    const Canvas* canvas = GetComponent<Canvas>();
    return canvas && canvas->IsRootCanvas();
}

// ---------------------------------------------------------------- layout

void RectTransform::ApplyLayout(const UiRect& parentRect) {
    // Must precede the write below, which would otherwise erase a move made through the Transform.
    Adopt();
    if (IsDrivenByCanvas()) return;  // the canvas places its own object
    const Vector2 reference = AnchorReference(parentRect);
    const Vector3 local = transform().LocalPosition();
    const Vector3 placed{reference.x + m_anchoredPosition.x, reference.y + m_anchoredPosition.y, local.z};
    transform().SetLocalPosition(placed);
    // Recording exactly what was written keeps the next Adopt() from taking the layout's own write
    // for an outside move.
    m_written = placed;
    m_writtenReference = reference;
    m_writtenParent = transform().Parent();
}

// Goes depth first, handing each child's rect down. A child with neither a RectTransform nor a
// Canvas passes on an empty rect, matching ParentRect().
void RectTransform::LayoutChildren(Transform& parent, const UiRect& parentRect) {
    for (Transform* child : parent.Children()) {
        GameObject& object = child->gameObject();
        UiRect rect;
        if (auto* rt = object.GetComponent<RectTransform>()) {
            rt->ApplyLayout(parentRect);
            rect =
                rt->IsDrivenByCanvas() ? object.GetComponent<Canvas>()->LocalRect() : rt->RectIn(parentRect);
        } else if (auto* canvas = object.GetComponent<Canvas>()) {
            rect = canvas->LocalRect();
        }
        LayoutChildren(*child, rect);
    }
}

void RectTransform::LayoutSubtree() {
    ApplyLayout(ParentRect());
    LayoutChildren(transform(), Rect());
}

void RectTransform::SyncChain() {
    // Index 0 is this object and the last index is the top of the hierarchy, so both loops below
    // count down.
    std::vector<Transform*> chain;
    for (Transform* t = &transform(); t; t = t->Parent()) chain.push_back(t);
    int start = int(chain.size()) - 1;
    for (int i = start; i >= 0; --i) {
        if (auto* canvas = chain[std::size_t(i)]->gameObject().GetComponent<Canvas>()) {
            canvas->PlaceRoot();
            // PlaceRoot() handles the canvas object, so layout resumes one below it. Without a
            // canvas, start stays at the top and every rect in the chain is laid out.
            start = i - 1;
            break;
        }
    }
    for (int i = start; i >= 0; --i) {
        if (auto* rt = chain[std::size_t(i)]->gameObject().GetComponent<RectTransform>())
            rt->ApplyLayout(rt->ParentRect());
    }
}

// ---------------------------------------------------------------- world

Vector3 RectTransform::Position() {
    SyncChain();
    return transform().Position();
}

std::array<Vector3, 4> RectTransform::WorldCorners() {
    SyncChain();
    const UiRect r = Rect();
    const Transform& t = transform();
    // Corners go through the full transform, so rotation and scale show in them.
    return {t.TransformPoint(Vector3(r.x, r.y, 0)), t.TransformPoint(Vector3(r.x, r.y + r.height, 0)),
            t.TransformPoint(Vector3(r.x + r.width, r.y + r.height, 0)),
            t.TransformPoint(Vector3(r.x + r.width, r.y, 0))};
}

std::array<Vector2, 4> RectTransform::ScreenCorners() {
    // This also syncs the chain, so nothing more is needed before projecting.
    const std::array<Vector3, 4> world = WorldCorners();
    const Canvas* canvas = RootCanvas();
    const Camera* camera = canvas ? canvas->EventCamera() : nullptr;
    std::array<Vector2, 4> out;
    for (std::size_t i = 0; i < 4; ++i) {
        out[i] = camera ? Vector2(camera->WorldToScreenPoint(world[i])) : Vector2(world[i]);
    }
    return out;
}

}  // namespace engine
