/*
 * Turns a window or camera viewport into a scale factor, a placed root object and a draw order for
 * a UI tree. PixelRect picks the pixel area, ScaleFactor derives pixels per canvas unit from it,
 * and Size and LocalRect divide by that factor. These values are worked out on each call rather
 * than stored, so a setter shows in the next query, but the root's transform follows only at the
 * next UpdateLayout. Setters that refuse a value log it and keep the old one. A nested canvas
 * takes its camera, pixel area and scale from the topmost canvas above it.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Canvas::SetRenderMode(RenderMode mode) {
    m_renderMode = mode;
    // Arms the missing-camera warning again, so EventCamera can log once more for the new setup.
    m_warnedNoCamera = false;
}

void Canvas::SetWorldCamera(Camera* camera) {
    m_camera = camera;
    m_warnedNoCamera = false;
}

void Canvas::SetPlaneDistance(float distance) {
    // The finite test is needed beside the range test: NaN compares false with everything, so
    // `distance <= 0` alone would let it in.
    if (!std::isfinite(distance) || distance <= 0.0f) {
        Log::Error("Canvas '{}': plane distance {} refused (must be > 0); it stays {}", Name(), distance,
                   m_planeDistance);
        return;
    }
    m_planeDistance = distance;
}

void Canvas::SetReferenceResolution(Vector2 resolution) {
    if (!std::isfinite(resolution.x) || !std::isfinite(resolution.y) || resolution.x <= 0.0f ||
        resolution.y <= 0.0f) {
        Log::Error("Canvas '{}': reference resolution {}x{} refused; it stays {}x{}", Name(), resolution.x,
                   resolution.y, m_referenceResolution.x, m_referenceResolution.y);
        return;
    }
    m_referenceResolution = resolution;
}

void Canvas::SetMatchWidthOrHeight(float match) {
    // Only a non-finite match is refused; a finite one is clamped below, so 1.5 is stored as 1.
    if (!std::isfinite(match)) {
        Log::Error("Canvas '{}': match {} is not a number; it stays {}", Name(), match, m_match);
        return;
    }
    if (match < 0.0f || match > 1.0f) {
        Log::Warning("Canvas '{}': match {} is outside [0, 1]; clamped", Name(), match);
    }
    m_match = Mathf::Clamp01(match);
}

void Canvas::SetConstantScaleFactor(float factor) {
    // ScaleFactor hands this value out unchanged in ConstantPixelSize mode and Size divides by it,
    // so zero must never be stored.
    if (!std::isfinite(factor) || factor <= 0.0f) {
        Log::Error("Canvas '{}': scale factor {} refused (must be > 0); it stays {}", Name(), factor,
                   m_constantScale);
        return;
    }
    m_constantScale = factor;
}

void Canvas::SetMinimumPointsPerUnit(float points) {
    // Zero is accepted here, unlike in the other setters, because it switches the floor in
    // ScaleFactor off.
    if (!std::isfinite(points) || points < 0.0f) {
        Log::Error("Canvas '{}': minimum of {} points per unit refused; it stays {}", Name(), points,
                   m_minimumPointsPerUnit);
        return;
    }
    m_minimumPointsPerUnit = points;
}

float Canvas::ComputeScaleFactor(Vector2 pixelSize, Vector2 reference, float match) {
    const bool usable = pixelSize.x > 0.0f && pixelSize.y > 0.0f && reference.x > 0.0f &&
                        reference.y > 0.0f && std::isfinite(pixelSize.x) && std::isfinite(pixelSize.y) &&
                        std::isfinite(match);
    // A window reported as 0 x 0 ends here, which spares log2 a zero ratio and callers a division
    // by zero.
    if (!usable) return 1.0f;
    // Averaging in log space keeps the factor symmetric: a window twice as wide and half as tall
    // as the reference scales by 1 at match 0.5.
    const float logWidth = std::log2(pixelSize.x / reference.x);
    const float logHeight = std::log2(pixelSize.y / reference.y);
    // For 2160x1920 against 1080x1920 the logs are 1 and 0; match 0.5 gives exp2(0.5), about 1.41.
    return std::exp2(Mathf::Lerp(logWidth, logHeight, match));
}

// Looks at this canvas's own mode and camera without climbing to the root as EventCamera does, and
// logs nothing.
bool Canvas::HasLiveCamera() const {
    return m_renderMode == RenderMode::ScreenSpaceCamera && m_camera.Get() != nullptr;
}

Camera* Canvas::EventCamera() const {
    const Canvas* root = this;
    if (!IsRootCanvas()) {
        // There is no early exit: each canvas found replaces the last, so the loop ends with the
        // topmost one.
        for (const Transform* t = transform().Parent(); t; t = t->Parent()) {
            if (const auto* c = t->gameObject().GetComponent<Canvas>()) root = c;
        }
    }
    if (root->m_renderMode != RenderMode::ScreenSpaceCamera) return nullptr;
    Camera* camera = root->m_camera.Get();
    if (!camera && !root->m_warnedNoCamera) {
        // The flag lives on the root, so all canvases nested in one tree share a single warning.
        root->m_warnedNoCamera = true;
        Log::Warning("Canvas '{}': camera mode without a live camera; drawn and hit as an overlay",
                     root->Name());
    }
    return camera;
}

UiRect Canvas::PixelRect() const {
    // EventCamera resolves the root, so a nested canvas gets its root's area, and a lost camera
    // falls through to the whole screen.
    if (Camera* camera = EventCamera()) {
        const Camera::Viewport v = camera->PixelRect();
        return {v.x, v.y, v.width, v.height};
    }
    return {0.0f, 0.0f, float(Screen::Width()), float(Screen::Height())};
}

float Canvas::ScaleFactor() const {
    if (!IsRootCanvas()) {
        const Canvas* root = this;
        for (const Transform* t = transform().Parent(); t; t = t->Parent()) {
            if (const auto* c = t->gameObject().GetComponent<Canvas>()) root = c;
        }
        // Recurses just once, since the topmost canvas passes the root test above.
        return root->ScaleFactor();
    }
    if (m_scaleMode == ScaleMode::ConstantPixelSize) return m_constantScale;
    Vector2 size = PixelRect().Size();
    // Only overlays give up the insets; a camera canvas is scaled for its whole viewport.
    if (!EventCamera()) {
        const Screen::Insets insets = Screen::SafeInsets();
        size = {size.x - insets.left - insets.right, size.y - insets.top - insets.bottom};
    }
    float match = m_match;
    // Compares the width and height ratios by cross-multiplying. A 1920x1080 window against
    // 1080x1920 has the larger width ratio, so match becomes 1 and the factor is the height's 1080
    // / 1920 = 0.5625.
    if (m_scaleMode == ScaleMode::FitReference)
        match = size.x * m_referenceResolution.y > size.y * m_referenceResolution.x ? 1.0f : 0.0f;
    const float fitted = ComputeScaleFactor(size, m_referenceResolution, match);
    // The floor wins on small windows: 540x960 fits at 0.5, but a minimum of 0.4 at point scale 2
    // gives 0.8. The canvas then measures 675x1200 units, less than the reference, so layouts must
    // cope with that.
    return std::max(fitted, m_minimumPointsPerUnit * Screen::PointScale());
}

Vector2 Canvas::Size() const {
    // The whole area is divided by a factor fitted to the safe area, so insets can make the canvas
    // larger than the reference. A 1080x2040 screen with a 120 pixel top inset has factor 1 and
    // size 1080x2040.
    return PixelRect().Size() / ScaleFactor();
}

UiRect Canvas::LocalRect() const {
    if (!IsRootCanvas()) {
        const auto* rect = GetComponent<RectTransform>();
        return rect ? rect->Rect() : UiRect{};
    }
    const Vector2 size = Size();
    // Centred because PlaceRoot puts the object's origin at the middle of the pixel area.
    return {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
}

UiRect Canvas::SafeLocalRect() const {
    const UiRect whole = LocalRect();
    if (!IsRootCanvas() || EventCamera()) return whole;
    const Screen::Insets insets = Screen::SafeInsets();
    const float scale = ScaleFactor();
    // Insets are pixels, hence the division. With y up, the bottom inset raises the origin while
    // the top one only shortens the rect: at scale 2, insets of 60 below and 100 above raise y by
    // 30 and take 80 off the height.
    return {whole.x + insets.left / scale, whole.y + insets.bottom / scale,
            whole.width - (insets.left + insets.right) / scale,
            whole.height - (insets.top + insets.bottom) / scale};
}

bool Canvas::IsRootCanvas() const {
    for (const Transform* t = transform().Parent(); t; t = t->Parent()) {
        // Enabled() is not asked, so a canvas below a disabled one is still nested.
        if (t->gameObject().GetComponent<Canvas>()) return false;
    }
    return true;
}

void Canvas::PlaceRoot() {
    if (!IsRootCanvas()) return;
    Transform& t = transform();
    if (t.Parent() && !m_warnedParented) {
        m_warnedParented = true;
        Log::Warning("Canvas '{}' is not on a root object; it is placed in world space regardless", Name());
    }
    const float scale = ScaleFactor();
    const UiRect pixels = PixelRect();
    // At distance 100 and a 60 degree field of view the visible height is 2 * 100 * tan(30), about
    // 115.5 world units. Over 1155 pixels that makes a pixel 0.1 units, and at canvas scale 2 a
    // canvas unit is 0.2.
    if (Camera* camera = EventCamera()) {
        // A plane facing the camera whose rect exactly fills the viewport at that distance.
        const float pixelWorld =
            2.0f * m_planeDistance * std::tan(camera->FieldOfView() * 0.5f * Mathf::kDeg2Rad) / pixels.height;
        const Vector2 centre = pixels.Center();
        t.SetPosition(camera->ScreenToWorldPoint(Vector3(centre.x, centre.y, m_planeDistance)));
        t.SetRotation(camera->transform().Rotation());
        t.SetLocalScale(Vector3::One() * (pixelWorld * scale));
        return;
    }
    // Overlay: world space is screen pixels.
    const Vector2 centre = pixels.Center();
    t.SetPosition(Vector3(centre.x, centre.y, 0.0f));
    t.SetRotation(Quaternion::Identity());
    t.SetLocalScale(Vector3::One() * scale);
}

void Canvas::UpdateLayout() {
    if (!IsRootCanvas()) {
        // Part of a bigger tree: lay out from the root so parents come first.
        for (const Transform* t = transform().Parent(); t; t = t->Parent()) {
            // Nested canvases on the way up are passed over until the root is reached.
            if (auto* c = t->gameObject().GetComponent<Canvas>(); c && c->IsRootCanvas()) {
                c->UpdateLayout();
                return;
            }
        }
        return;
    }
    PlaceRoot();
    RectTransform::LayoutChildren(transform(), LocalRect());
}

namespace {

// Walks depth first, adding a node's own graphics before its children's, which yields the
// bottom-to-top order. An inactive or doomed object ends its whole branch.
void Collect(const Transform& node, std::vector<Graphic*>& out, bool isRoot) {
    const GameObject& object = node.gameObject();
    if (!object.ActiveInHierarchy() || object.IsDestroyRequested()) return;
    if (!isRoot) {
        // The starting canvas is exempt, so CollectGraphics called on a disabled canvas still
        // lists its graphics.
        if (const auto* nested = object.GetComponent<Canvas>(); nested && !nested->Enabled()) return;
    }
    for (Graphic* g : object.GetComponents<Graphic>()) {
        if (g->Enabled()) out.push_back(g);
    }
    for (const Transform* child : node.Children()) Collect(*child, out, false);
}

}  // namespace

// The result holds raw pointers, so use it before anything can destroy a graphic.
std::vector<Graphic*> Canvas::CollectGraphics() const {
    std::vector<Graphic*> out;
    Collect(transform(), out, true);
    return out;
}

std::vector<Canvas*> Canvas::SortedRootCanvases() {
    std::vector<Canvas*> canvases;
    if (!Engine::HasCurrent()) return canvases;
    for (Canvas* c : Engine::Current().FindObjectsOfType<Canvas>()) {
        if (c->IsRootCanvas()) canvases.push_back(c);
    }
    // Overlays are drawn after the cameras, so they sit above every camera canvas.
    auto rank = [](const Canvas* c) { return c->EventCamera() ? 0 : 1; };
    // Render mode outweighs sort order: a camera canvas at order 10 still lies below an overlay at
    // order 0. The stable sort leaves ties in the order the search found them. A camera-mode
    // canvas whose camera is gone ranks as an overlay, matching how it is placed.
    std::stable_sort(canvases.begin(), canvases.end(), [&](const Canvas* a, const Canvas* b) {
        if (rank(a) != rank(b)) return rank(a) < rank(b);
        return a->m_sortOrder < b->m_sortOrder;
    });
    return canvases;
}

}  // namespace engine
