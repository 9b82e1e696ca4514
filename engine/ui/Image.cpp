/*
 * Works out which part of a rect an image shows and returns it as a polygon. The setters keep the
 * fill origin and amount valid for the current method, and FilledPolygon hands that state and the
 * object's current rect to the static FillPolygon. There a whole or linear fill becomes four
 * corners, while a radial one goes to RadialFan, which walks the border of a square and scales it
 * to the rect. Set the method before the origin, since an origin is judged against the method in
 * force.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

const char* OriginName(Image::FillOrigin origin) {
    switch (origin) {
        case Image::FillOrigin::Left:
            return "Left";
        case Image::FillOrigin::Right:
            return "Right";
        case Image::FillOrigin::Bottom:
            return "Bottom";
        case Image::FillOrigin::Top:
            return "Top";
    }
    return "?";
}

// Counterclockwise from the bottom left, with y up.
std::vector<Vector2> Corners(Vector2 lo, Vector2 hi) {
    return {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
}

// On the square [-1, 1]^2: where the ray from the centre at `degrees` leaves it.
Vector2 SquareEdgePoint(float degrees) {
    const float c = std::cos(degrees * Mathf::kDeg2Rad);
    const float s = std::sin(degrees * Mathf::kDeg2Rad);
    // Dividing by the larger component puts that one at exactly 1 or -1: 45 degrees gives (1, 1),
    // 30 degrees about (1, 0.577).
    const float reach = std::max(std::fabs(c), std::fabs(s));
    return {c / reach, s / reach};
}

std::vector<Vector2> RadialFan(const UiRect& rect, Image::FillOrigin origin, float amount, bool clockwise) {
    // The sweep runs in the rect's own proportions (as on the sprite), so a quarter fill of a
    // stretched ring still shows a quarter of it.
    float start = 90.0f;
    switch (origin) {
        case Image::FillOrigin::Right:
            start = 0.0f;
            break;
        case Image::FillOrigin::Top:
            start = 90.0f;
            break;
        case Image::FillOrigin::Left:
            start = 180.0f;
            break;
        case Image::FillOrigin::Bottom:
            start = 270.0f;
            break;
    }
    const float sweep = 360.0f * amount;
    const float direction = clockwise ? -1.0f : 1.0f;

    // The centre must stay first: past half a turn the outline is concave there, so it only fills
    // correctly as a fan from this vertex.
    std::vector<Vector2> unit{{0.0f, 0.0f}, SquareEdgePoint(start)};
    // Corners strictly inside the sweep, in the order it meets them.
    std::vector<float> along;
    along.reserve(4);
    for (float corner : {45.0f, 135.0f, 225.0f, 315.0f}) {
        // Degrees swept before this corner is met. From Top (90) clockwise, the corner at 45 is
        // met after 45 and the one at 315 after 135.
        const float travelled = Mathf::Repeat(direction * (corner - start), 360.0f);
        // A corner exactly at the end of the sweep is left out because the closing point below
        // already lands on it. A clockwise quarter from Top has a sweep of 90 and keeps only the
        // 45 corner, giving centre, (0, 1), (1, 1), (1, 0).
        if (travelled > 0.0f && travelled < sweep) along.push_back(travelled);
    }
    // The loop visits corners by angle, not by distance travelled; unsorted, the outline would
    // cross itself.
    std::sort(along.begin(), along.end());
    for (float travelled : along) unit.push_back(SquareEdgePoint(start + direction * travelled));
    unit.push_back(SquareEdgePoint(start + direction * sweep));

    const Vector2 centre = rect.Center();
    std::vector<Vector2> out;
    out.reserve(unit.size());
    for (Vector2 u : unit)
        out.push_back({centre.x + u.x * rect.width * 0.5f, centre.y + u.y * rect.height * 0.5f});
    return out;
}

}  // namespace

bool Image::OriginSuits(FillMethod method, FillOrigin origin) {
    switch (method) {
        case FillMethod::Horizontal:
            return origin == FillOrigin::Left || origin == FillOrigin::Right;
        case FillMethod::Vertical:
            return origin == FillOrigin::Bottom || origin == FillOrigin::Top;
        case FillMethod::Radial360:
            return true;
    }
    return false;
}

// Left becomes Bottom when going from Horizontal to Vertical. Radial360 accepts each of the four
// origins, so switching to it keeps the current one.
void Image::SetFillMethod(FillMethod method) {
    m_fillMethod = method;
    if (!OriginSuits(method, m_fillOrigin)) {
        m_fillOrigin = method == FillMethod::Horizontal ? FillOrigin::Left
                       : method == FillMethod::Vertical ? FillOrigin::Bottom
                                                        : FillOrigin::Top;
    }
}

void Image::SetFillOrigin(FillOrigin origin) {
    if (!OriginSuits(m_fillMethod, origin)) {
        Log::Error("Image '{}': fill origin {} does not suit its fill method; it stays {}", Name(),
                   OriginName(origin), OriginName(m_fillOrigin));
        return;
    }
    m_fillOrigin = origin;
}

void Image::SetFillAmount(float amount) {
    // Tested before clamping, so infinity is refused too instead of turning into a full image.
    if (!std::isfinite(amount)) {
        Log::Error("Image '{}': fill amount {} is not a number; it stays {}", Name(), amount, m_fillAmount);
        return;
    }
    m_fillAmount = Mathf::Clamp01(amount);
}

Color Image::DrawColor() const {
    return m_sprite.color * Graphic::DrawColor();
}

std::vector<Vector2> Image::FillPolygon(const UiRect& rect, Type type, FillMethod method, FillOrigin origin,
                                        float amount, bool clockwise) {
    Vector2 lo = rect.Min();
    Vector2 hi = rect.Max();
    if (type == Type::Simple) return Corners(lo, hi);
    // Callers of the static form bypass SetFillAmount, so the amount is checked again here; a
    // non-finite one shows nothing.
    amount = std::isfinite(amount) ? Mathf::Clamp01(amount) : 0.0f;
    if (amount <= 0.0f) return {};
    // A full radial sweep would start and end on the same point, so the plain rect stands in for
    // it.
    if (amount >= 1.0f) return Corners(lo, hi);
    switch (method) {
        case FillMethod::Horizontal:
            // The edge at the origin stays put and the opposite one moves. For x from -100 to 100
            // and amount 0.25, Right shows 50 to 100 and Left shows -100 to -50.
            if (origin == FillOrigin::Right)
                lo.x = hi.x - rect.width * amount;
            else
                hi.x = lo.x + rect.width * amount;
            return Corners(lo, hi);
        case FillMethod::Vertical:
            if (origin == FillOrigin::Top)
                lo.y = hi.y - rect.height * amount;
            else
                hi.y = lo.y + rect.height * amount;
            return Corners(lo, hi);
        case FillMethod::Radial360:
            return RadialFan(rect, origin, amount, clockwise);
    }
    return Corners(lo, hi);
}

std::vector<Vector2> Image::FilledPolygon() const {
    const RectTransform* rect = GetRectTransform();
    if (!rect) return {};
    return FillPolygon(rect->Rect(), m_type, m_fillMethod, m_fillOrigin, m_fillAmount, m_fillClockwise);
}

}  // namespace engine
