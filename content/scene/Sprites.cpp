#include "content/scene/Sprites.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "content/scene/Look.h"
#include "engine/render/SpriteAtlas.h"

namespace content {

namespace {

using engine::Color;
using engine::Vector2;

/// Where in the picture a shape may read below a given distance: outside this box it reads at
/// least that much. Painting looks only inside it, so a small picture on a large canvas costs
/// its own pixels, not the canvas's.
struct Box {
    float x0, y0, x1, y1;
    Box Grown(float by) const { return {x0 - by, y0 - by, x1 + by, y1 + by}; }
    static Box Around(Vector2 c, float half) { return {c.x - half, c.y - half, c.x + half, c.y + half}; }
    static Box Merged(const Box& a, const Box& b) {
        return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
    }
};

/// Signed distance in picture units (the picture spans 0..1 both ways, y up): negative inside;
/// with `bounds(t)`, the box outside which the distance is at least t.
struct Shape {
    std::function<float(Vector2)> distance;
    std::function<Box(float)> bounds;
    float operator()(Vector2 p) const { return distance(p); }
};

Shape Circle(Vector2 c, float r) {
    return {[=](Vector2 p) { return (p - c).Magnitude() - r; },
            [=](float t) { return Box::Around(c, r + t); }};
}

Shape Ring(Vector2 c, float r, float width) {
    return {[=](Vector2 p) { return std::fabs((p - c).Magnitude() - r) - width * 0.5f; },
            [=](float t) { return Box::Around(c, r + width * 0.5f + t); }};
}

Shape RoundRect(Vector2 c, Vector2 half, float radius) {
    return {[=](Vector2 p) {
                const float qx = std::fabs(p.x - c.x) - half.x + radius;
                const float qy = std::fabs(p.y - c.y) - half.y + radius;
                const float outside = std::sqrt(std::max(qx, 0.0f) * std::max(qx, 0.0f) +
                                                std::max(qy, 0.0f) * std::max(qy, 0.0f));
                return outside + std::min(std::max(qx, qy), 0.0f) - radius;
            },
            // A point beyond the rectangle by d along an axis reads at least d.
            [=](float t) {
                return Box{c.x - half.x, c.y - half.y, c.x + half.x, c.y + half.y}.Grown(t);
            }};
}

/// A stroke from a to b, `width` across, with round ends.
Shape Segment(Vector2 a, Vector2 b, float width) {
    return {
        [=](Vector2 p) {
            const Vector2 ab = b - a;
            const float t =
                std::clamp(Vector2::Dot(p - a, ab) / std::max(Vector2::Dot(ab, ab), 1e-9f), 0.0f, 1.0f);
            return (p - (a + ab * t)).Magnitude() - width * 0.5f;
        },
        [=](float t) {
            return Box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)}.Grown(
                width * 0.5f + t);
        }};
}

/// Where every one of the half-planes n.(p - a) < t holds: the box of the corners of that
/// region, which is bounded because a closed outline's normals point every way.
Box HalfPlanesBox(const std::vector<Vector2>& normals, const std::vector<Vector2>& points, float t) {
    constexpr float kSlack = 1e-4f;
    bool any = false;
    Box box{0, 0, 0, 0};
    for (std::size_t i = 0; i < normals.size(); ++i) {
        for (std::size_t j = i + 1; j < normals.size(); ++j) {
            const Vector2 n = normals[i], m = normals[j];
            const float det = n.x * m.y - n.y * m.x;
            if (std::fabs(det) < 1e-6f) continue;  // parallel: they meet nowhere
            const float ci = Vector2::Dot(n, points[i]) + t, cj = Vector2::Dot(m, points[j]) + t;
            const Vector2 corner{(ci * m.y - cj * n.y) / det, (n.x * cj - m.x * ci) / det};
            bool inside = true;
            for (std::size_t k = 0; k < normals.size() && inside; ++k)
                inside = Vector2::Dot(corner - points[k], normals[k]) <= t + kSlack;
            if (!inside) continue;
            box = any ? Box::Merged(box, Box{corner.x, corner.y, corner.x, corner.y})
                      : Box{corner.x, corner.y, corner.x, corner.y};
            any = true;
        }
    }
    // No corner: the region is empty (nothing to paint) or beyond this reckoning (paint it all).
    return any ? box : Box{-1e9f, -1e9f, 1e9f, 1e9f};
}

/// A convex polygon given clockwise or anticlockwise (the largest edge distance, good enough to
/// smooth its edges).
Shape Polygon(std::vector<Vector2> points) {
    float area = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Vector2 a = points[i], b = points[(i + 1) % points.size()];
        area += a.x * b.y - b.x * a.y;
    }
    const float sign = area > 0 ? 1.0f : -1.0f;
    std::vector<Vector2> normals;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Vector2 e = (points[(i + 1) % points.size()] - points[i]).Normalized();
        normals.push_back({e.y * sign, -e.x * sign});  // outward, whichever way the points run
    }
    return {[points, normals](Vector2 p) {
                float d = -1e9f;
                for (std::size_t i = 0; i < points.size(); ++i)
                    d = std::max(d, Vector2::Dot(p - points[i], normals[i]));
                return d;
            },
            [points, normals](float t) { return HalfPlanesBox(normals, points, t); }};
}

Shape Union(Shape a, Shape b) {
    return {[=](Vector2 p) { return std::min(a(p), b(p)); },
            [=](float t) { return Box::Merged(a.bounds(t), b.bounds(t)); }};
}

/// `a` without `b`: never more than `a` covers.
Shape Cut(Shape a, Shape b) {
    return {[=](Vector2 p) { return std::max(a(p), -b(p)); }, a.bounds};
}

/// Only where `keep` holds (a half of a ring...): never more than `a` covers.
Shape Within(Shape a, std::function<float(Vector2)> keep) {
    return {[=](Vector2 p) { return std::max(a(p), keep(p)); }, a.bounds};
}

struct Painted {
    const char* name;
    int size;
    std::shared_ptr<const std::vector<std::uint8_t>> rgba;  // shared with every engine's atlas
};

class Picture {
public:
    explicit Picture(int size) : m_size(size), m_rgba(static_cast<std::size_t>(size * size) * 4, 0) {}

    /// Paints `shape` in `color` over what is there.
    void Fill(const Shape& shape, Color color) {
        const float pixel = 1.0f / static_cast<float>(m_size);
        // A pixel covers nothing where the shape reads half a pixel or more: only the box where
        // it may read less is visited, a pixel and a half wider all round for rounding.
        const Box box = shape.bounds(2.0f * pixel);
        const float size = static_cast<float>(m_size);
        const auto first = [&](float from) {
            return std::clamp(static_cast<int>(std::floor(from * size)) - 1, 0, m_size);
        };
        const auto last = [&](float to) {
            return std::clamp(static_cast<int>(std::ceil(to * size)) + 1, 0, m_size);
        };
        // Row 0 is the top: picture y runs the other way.
        const int x0 = first(box.x0), x1 = last(box.x1), y0 = first(1.0f - box.y1), y1 = last(1.0f - box.y0);
        const auto coverage = [&](int x, int y) {
            // Row 0 is the top of the picture; shapes are written y up.
            const Vector2 p{(static_cast<float>(x) + 0.5f) * pixel,
                            1.0f - (static_cast<float>(y) + 0.5f) * pixel};
            return std::clamp(0.5f - shape(p) / pixel, 0.0f, 1.0f);
        };
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const float covered = coverage(x, y);
                if (covered <= 0.0f) continue;
                Blend(x, y, color, covered * color.a);
            }
        }
#ifndef NDEBUG
        // Debug builds (the tests') look at every pixel the box left out: a shape whose bounds
        // are too small would lose pixels silently.
        for (int y = 0; y < m_size; ++y) {
            for (int x = 0; x < m_size; ++x) {
                if (x >= x0 && x < x1 && y >= y0 && y < y1) continue;
                assert(coverage(x, y) <= 0.0f && "a painted shape reaches outside its bounds");
            }
        }
#endif
    }

    /// The shape in `color` with an outline of `outline` width around it.
    void FillOutlined(const Shape& shape, Color color, Color outlineColor, float outline) {
        Fill({[&](Vector2 p) { return shape(p) - outline; },
              [&](float t) { return shape.bounds(t + outline); }},
             outlineColor);
        Fill(shape, color);
    }

    /// Hands the pixels over: the picture is empty afterwards.
    void AddTo(std::vector<Painted>& out, const char* name) {
        out.push_back({name, m_size, std::make_shared<const std::vector<std::uint8_t>>(std::move(m_rgba))});
        m_rgba.clear();
    }

private:
    void Blend(int x, int y, Color c, float alpha) {
        const std::size_t i =
            (static_cast<std::size_t>(y) * static_cast<std::size_t>(m_size) + static_cast<std::size_t>(x)) *
            4;
        const float dstA = m_rgba[i + 3] / 255.0f;
        const float outA = alpha + dstA * (1.0f - alpha);
        auto mix = [&](std::size_t k, float src) {
            const float dst = m_rgba[i + k] / 255.0f;
            const float v = outA > 0 ? (src * alpha + dst * dstA * (1.0f - alpha)) / outA : 0.0f;
            m_rgba[i + k] = static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
        };
        mix(0, c.r);
        mix(1, c.g);
        mix(2, c.b);
        m_rgba[i + 3] = static_cast<std::uint8_t>(std::lround(std::clamp(outA, 0.0f, 1.0f) * 255.0f));
    }

    int m_size;
    std::vector<std::uint8_t> m_rgba;
};

constexpr int kSize = 128;
const Color kWhite = Color::White();
const Color kNavy = Palette::kPanelSolid;

Shape Speaker() {
    return Union(RoundRect({0.28f, 0.5f}, {0.09f, 0.11f}, 0.02f),
                 Polygon({{0.3f, 0.39f}, {0.52f, 0.2f}, {0.52f, 0.8f}, {0.3f, 0.61f}}));
}

Shape Phone() {
    return Cut(RoundRect({0.5f, 0.5f}, {0.16f, 0.28f}, 0.05f),
               RoundRect({0.5f, 0.53f}, {0.1f, 0.19f}, 0.01f));
}

Shape Cross(Vector2 c, float half, float width) {
    return Union(Segment(c - Vector2{half, half}, c + Vector2{half, half}, width),
                 Segment(c + Vector2{-half, half}, c + Vector2{half, -half}, width));
}

void PaintAll(std::vector<Painted>& atlas) {
    {
        Picture p(kSize);
        p.Fill(Circle({0.5f, 0.5f}, 0.46f), Color::FromHex("#D99A1E"));
        p.Fill(Circle({0.5f, 0.5f}, 0.38f), Palette::kCoin);
        p.Fill(Ring({0.5f, 0.5f}, 0.3f, 0.035f), Color::FromHex("#F0B02C"));
        p.Fill(RoundRect({0.5f, 0.5f}, {0.06f, 0.18f}, 0.04f), Color::FromHex("#FFF1B8"));
        p.AddTo(atlas, SpriteNames::kCoin);
    }
    {
        // A pointing hand, finger up: the tap and drag hints.
        Picture p(kSize);
        const Shape hand = Union(Union(Segment({0.42f, 0.48f}, {0.42f, 0.88f}, 0.15f),
                                       RoundRect({0.52f, 0.34f}, {0.2f, 0.2f}, 0.08f)),
                                 Union(Segment({0.3f, 0.42f}, {0.2f, 0.55f}, 0.12f),
                                       Union(Segment({0.56f, 0.45f}, {0.56f, 0.6f}, 0.13f),
                                             Segment({0.68f, 0.42f}, {0.68f, 0.55f}, 0.12f))));
        p.FillOutlined(hand, kWhite, kNavy, 0.035f);
        p.AddTo(atlas, SpriteNames::kHand);
    }
    {
        Picture left(kSize), right(kSize);
        left.FillOutlined(Polygon({{0.12f, 0.5f},
                                   {0.55f, 0.85f},
                                   {0.55f, 0.64f},
                                   {0.88f, 0.64f},
                                   {0.88f, 0.36f},
                                   {0.55f, 0.36f},
                                   {0.55f, 0.15f}}),
                          kWhite, kNavy, 0.03f);
        right.FillOutlined(Polygon({{0.88f, 0.5f},
                                    {0.45f, 0.15f},
                                    {0.45f, 0.36f},
                                    {0.12f, 0.36f},
                                    {0.12f, 0.64f},
                                    {0.45f, 0.64f},
                                    {0.45f, 0.85f}}),
                           kWhite, kNavy, 0.03f);
        left.AddTo(atlas, SpriteNames::kArrowLeft);
        right.AddTo(atlas, SpriteNames::kArrowRight);
    }
    {
        Picture p(kSize);
        Shape gear = Circle({0.5f, 0.5f}, 0.3f);
        for (int i = 0; i < 8; ++i) {
            const float a = static_cast<float>(i) * 3.14159265f / 4.0f;
            const Vector2 d{std::cos(a), std::sin(a)};
            gear =
                Union(gear, Segment(Vector2{0.5f, 0.5f} + d * 0.28f, Vector2{0.5f, 0.5f} + d * 0.4f, 0.13f));
        }
        p.Fill(Cut(gear, Circle({0.5f, 0.5f}, 0.13f)), kWhite);
        p.AddTo(atlas, SpriteNames::kGear);
    }
    {
        Picture on(kSize), off(kSize);
        const Shape waves = Within(Union(Ring({0.5f, 0.5f}, 0.16f, 0.06f), Ring({0.5f, 0.5f}, 0.3f, 0.06f)),
                                   [](Vector2 q) { return 0.58f - q.x; });
        on.Fill(Union(Speaker(), waves), kWhite);
        off.Fill(Union(Speaker(), Cross({0.72f, 0.5f}, 0.12f, 0.07f)), kWhite);
        on.AddTo(atlas, SpriteNames::kSoundOn);
        off.AddTo(atlas, SpriteNames::kSoundOff);
    }
    {
        Picture on(kSize), off(kSize);
        const Shape buzz = Union(Union(Segment({0.22f, 0.38f}, {0.22f, 0.62f}, 0.05f),
                                       Segment({0.12f, 0.42f}, {0.12f, 0.58f}, 0.05f)),
                                 Union(Segment({0.78f, 0.38f}, {0.78f, 0.62f}, 0.05f),
                                       Segment({0.88f, 0.42f}, {0.88f, 0.58f}, 0.05f)));
        on.Fill(Union(Phone(), buzz), kWhite);
        off.Fill(Phone(), kWhite);
        off.FillOutlined(Segment({0.2f, 0.2f}, {0.8f, 0.8f}, 0.07f), kWhite, kNavy, 0.03f);
        on.AddTo(atlas, SpriteNames::kVibrationOn);
        off.AddTo(atlas, SpriteNames::kVibrationOff);
    }
    {
        // A circular arrow, three quarters round, the head at its end.
        Picture p(kSize);
        const Shape arc = Within(Ring({0.5f, 0.5f}, 0.28f, 0.09f),
                                 [](Vector2 q) { return (q.x > 0.5f && q.y > 0.5f) ? 0.02f : -1.0f; });
        const Shape head = Polygon({{0.5f, 0.92f}, {0.5f, 0.64f}, {0.7f, 0.78f}});
        p.Fill(Union(arc, head), kWhite);
        p.AddTo(atlas, SpriteNames::kRestart);
    }
    {
        // The rewarded continue: a film-like box with a play triangle.
        Picture p(kSize);
        p.Fill(RoundRect({0.5f, 0.5f}, {0.4f, 0.3f}, 0.08f), kWhite);
        p.Fill(Polygon({{0.4f, 0.32f}, {0.4f, 0.68f}, {0.68f, 0.5f}}), kNavy);
        p.AddTo(atlas, SpriteNames::kRewarded);
    }
    {
        Picture marker(kSize), done(kSize);
        marker.Fill(Circle({0.5f, 0.5f}, 0.44f), Color::FromHex("#55606E"));
        marker.Fill(Circle({0.5f, 0.5f}, 0.3f), Color::FromHex("#8A96A6"));
        done.Fill(Circle({0.5f, 0.5f}, 0.44f), Color::FromHex("#2FAE5B"));
        done.Fill(
            Union(Segment({0.3f, 0.5f}, {0.45f, 0.34f}, 0.1f), Segment({0.45f, 0.34f}, {0.72f, 0.66f}, 0.1f)),
            kWhite);
        marker.AddTo(atlas, SpriteNames::kMarker);
        done.AddTo(atlas, SpriteNames::kMarkerDone);
    }
    {
        // The slow-motion bar's icon: an hourglass with its sand running.
        Picture p(kSize);
        const Shape glass = Union(Polygon({{0.26f, 0.8f}, {0.74f, 0.8f}, {0.5f, 0.5f}}),
                                  Polygon({{0.26f, 0.2f}, {0.5f, 0.5f}, {0.74f, 0.2f}}));
        const Shape caps =
            Union(Segment({0.2f, 0.86f}, {0.8f, 0.86f}, 0.08f), Segment({0.2f, 0.14f}, {0.8f, 0.14f}, 0.08f));
        p.FillOutlined(Union(glass, caps), kWhite, kNavy, 0.035f);
        p.Fill(Polygon({{0.36f, 0.7f}, {0.64f, 0.7f}, {0.5f, 0.54f}}), Palette::kOutline);
        p.Fill(Polygon({{0.32f, 0.25f}, {0.5f, 0.4f}, {0.68f, 0.25f}}), Palette::kOutline);
        p.AddTo(atlas, SpriteNames::kHourglass);
    }
    {
        Picture p(kSize);
        p.Fill(Cross({0.5f, 0.5f}, 0.22f, 0.11f), kWhite);
        p.AddTo(atlas, SpriteNames::kClose);
    }
    {
        Picture base(kSize), knob(kSize);
        base.Fill(Ring({0.5f, 0.5f}, 0.44f, 0.05f), Color{1, 1, 1, 0.55f});
        base.Fill(Circle({0.5f, 0.5f}, 0.41f), Color{1, 1, 1, 0.12f});
        knob.Fill(Circle({0.5f, 0.5f}, 0.42f), Color{1, 1, 1, 0.7f});
        base.AddTo(atlas, SpriteNames::kJoystickBase);
        knob.AddTo(atlas, SpriteNames::kJoystickKnob);
    }
}

}  // namespace

namespace {

// Painted once per process (on whichever thread asks first; others wait for it).
const std::vector<Painted>& Pictures() {
    static const std::vector<Painted> pictures = [] {
        std::vector<Painted> out;
        PaintAll(out);
        return out;
    }();
    return pictures;
}

}  // namespace

void PaintSprites() {
    Pictures();
}

void AddSprites() {
    // Every engine gets its own atlas, so each is given the pictures.
    const std::vector<Painted>& pictures = Pictures();
    engine::SpriteAtlas& atlas = engine::SpriteAtlas::Get();
    for (const Painted& p : pictures) {
        if (!atlas.Has(p.name)) atlas.AddShared(p.name, p.size, p.size, p.rgba);
    }
}

}  // namespace content
