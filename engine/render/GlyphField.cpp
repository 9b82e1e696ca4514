#include "engine/render/GlyphField.h"

#include <math.h>

#include <algorithm>
#include <cmath>

// stb's own outline readers, ray test and cubic solver, compiled into this file alone (static), so
// the field is measured with the very functions stbtt_GetGlyphSDF calls. Where stb is Debian's
// compiled C library its maths runs in double (C's pow, acos, cos); compiled here as C++ the same
// names would pick the float overloads and round differently, so they are named in double. Where
// the build compiles stb itself as C++ (the page), the defaults are what its bake uses.
#if !defined(SLOWSHOT_STB_IMPLEMENTATION)
#define STBTT_sqrt(x) ::sqrt(double(x))
#define STBTT_pow(x, y) ::pow(double(x), double(y))
#define STBTT_fmod(x, y) ::fmod(double(x), double(y))
#define STBTT_cos(x) ::cos(double(x))
#define STBTT_acos(x) ::acos(double(x))
#define STBTT_fabs(x) ::fabs(double(x))
#endif
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

namespace engine {
namespace {

// Beyond the distance at which the field clamps, so that a pixel whose nearest edge is further
// away reads 0 or 255 here exactly as in stb however its distance rounds.
constexpr float kReachMargin = 1.0f;

/// One edge of the outline in the field's pixels (y down), as stb scales it, with its box.
struct Edge {
    int vertex = 0;  ///< its index in the shape: the edge runs from vertex - 1 to vertex
    bool curve = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    float boxX0 = 0, boxY0 = 0, boxX1 = 0, boxY1 = 0;
    float precompute = 0;
};

/// stbtt__compute_crossings_x for one pixel, over the edges a ray at this row can cross (those
/// whose rows the ray's y lies strictly inside: stb's first test of each edge, taken once a row).
int Winding(float x, float y, const std::vector<int>& crossing, const stbtt_vertex* verts) {
    float orig[2] = {x, y}, ray[2] = {1, 0};
    int winding = 0;
    for (int i : crossing) {
        if (verts[i].type == STBTT_vline) {
            const int x0 = int(verts[i - 1].x), y0 = int(verts[i - 1].y);
            const int x1 = int(verts[i].x), y1 = int(verts[i].y);
            if (x > float(std::min(x0, x1))) {
                const float xInter = (y - float(y0)) / float(y1 - y0) * float(x1 - x0) + float(x0);
                if (xInter < x) winding += (y0 < y1) ? 1 : -1;
            }
        } else {
            int x0 = int(verts[i - 1].x), y0 = int(verts[i - 1].y);
            int x1 = int(verts[i].cx), y1 = int(verts[i].cy);
            const int x2 = int(verts[i].x), y2 = int(verts[i].y);
            const int ax = std::min(x0, std::min(x1, x2));
            if (!(x > float(ax))) continue;
            float q0[2] = {float(x0), float(y0)}, q1[2] = {float(x1), float(y1)},
                  q2[2] = {float(x2), float(y2)};
            if (equal(q0, q1) || equal(q1, q2)) {
                x0 = int(verts[i - 1].x);
                y0 = int(verts[i - 1].y);
                x1 = int(verts[i].x);
                y1 = int(verts[i].y);
                if (y > float(std::min(y0, y1)) && y < float(std::max(y0, y1)) &&
                    x > float(std::min(x0, x1))) {
                    const float xInter = (y - float(y0)) / float(y1 - y0) * float(x1 - x0) + float(x0);
                    if (xInter < x) winding += (y0 < y1) ? 1 : -1;
                }
            } else {
                float hits[2][2];
                const int numHits = stbtt__ray_intersect_bezier(orig, ray, q0, q1, q2, hits);
                if (numHits >= 1 && hits[0][0] < 0) winding += (hits[0][1] < 0 ? -1 : 1);
                if (numHits >= 2 && hits[1][0] < 0) winding += (hits[1][1] < 0 ? -1 : 1);
            }
        }
    }
    return winding;
}

/// The row's ray y as stb moves it off the outline's vertices.
float RayY(float y) {
    const float fraction = float(std::fmod(y, 1.0f));
    if (fraction < 0.01f) return y + 0.01f;
    if (fraction > 0.99f) return y - 0.01f;
    return y;
}

/// Whether stb's winding test of edge `i` can count at ray height `y` (its first condition).
bool RayMeetsRows(const stbtt_vertex* verts, int i, float y) {
    if (verts[i].type == STBTT_vline) {
        const int y0 = int(verts[i - 1].y), y1 = int(verts[i].y);
        return y > float(std::min(y0, y1)) && y < float(std::max(y0, y1));
    }
    const int y0 = int(verts[i - 1].y), y1 = int(verts[i].cy), y2 = int(verts[i].y);
    return y > float(std::min(y0, std::min(y1, y2))) && y < float(std::max(y0, std::max(y1, y2)));
}

/// The distance from (sx, sy) to the edge, folded into minDist as stb does it.
void Measure(const Edge& e, float sx, float sy, float& minDist) {
    const float x0 = e.x0, y0 = e.y0;
    if (!e.curve) {
        const float x1 = e.x1, y1 = e.y1;
        const float dist2 = (x0 - sx) * (x0 - sx) + (y0 - sy) * (y0 - sy);
        if (dist2 < minDist * minDist) minDist = float(std::sqrt(dist2));
        const float dist = float(std::fabs((x1 - x0) * (y0 - sy) - (y1 - y0) * (x0 - sx))) * e.precompute;
        if (dist < minDist) {
            const float dx = x1 - x0, dy = y1 - y0;
            const float px = x0 - sx, py = y0 - sy;
            const float t = -(px * dx + py * dy) / (dx * dx + dy * dy);
            if (t >= 0.0f && t <= 1.0f) minDist = dist;
        }
        return;
    }
    const float x2 = e.x2, y2 = e.y2, x1 = e.x1, y1 = e.y1;
    int num = 0;
    const float ax = x1 - x0, ay = y1 - y0;
    const float bx = x0 - 2 * x1 + x2, by = y0 - 2 * y1 + y2;
    const float mx = x0 - sx, my = y0 - sy;
    float res[3] = {0.f, 0.f, 0.f};
    const float aInv = e.precompute;
    if (aInv == 0.0f) {  // second degree: the quadratic formula
        const float a = 3 * (ax * bx + ay * by);
        const float b = 2 * (ax * ax + ay * ay) + (mx * bx + my * by);
        const float c = mx * ax + my * ay;
        if (a == 0.0f) {  // first degree
            if (b != 0.0f) res[num++] = -c / b;
        } else {
            const float discriminant = b * b - 4 * a * c;
            if (discriminant >= 0) {
                const float root = float(std::sqrt(discriminant));
                res[0] = (-b - root) / (2 * a);
                res[1] = (-b + root) / (2 * a);
                num = 2;
            }
        }
    } else {
        const float b = 3 * (ax * bx + ay * by) * aInv;
        const float c = (2 * (ax * ax + ay * ay) + (mx * bx + my * by)) * aInv;
        const float d = (mx * ax + my * ay) * aInv;
        num = stbtt__solve_cubic(b, c, d, res);
    }
    const float dist2 = (x0 - sx) * (x0 - sx) + (y0 - sy) * (y0 - sy);
    if (dist2 < minDist * minDist) minDist = float(std::sqrt(dist2));
    for (int k = 0; k < num && k < 3; ++k) {
        if (res[k] < 0.0f || res[k] > 1.0f) continue;
        const float t = res[k], it = 1.0f - t;
        const float px = it * it * x0 + 2 * t * it * x1 + t * t * x2;
        const float py = it * it * y0 + 2 * t * it * y1 + t * t * y2;
        const float d2 = (px - sx) * (px - sx) + (py - sy) * (py - sy);
        if (d2 < minDist * minDist) minDist = float(std::sqrt(d2));
    }
}

}  // namespace

GlyphField BakeGlyphField(const stbtt_fontinfo& font, float scale, int glyph, int padding,
                          std::uint8_t onEdge, float pixelDistanceScale) {
    GlyphField field;
    if (scale == 0) return field;
    const float scaleX = scale, scaleY = -scale;  // y down, as stb's bitmaps
    int ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
    stbtt_GetGlyphBitmapBoxSubpixel(&font, glyph, scale, scale, 0.0f, 0.0f, &ix0, &iy0, &ix1, &iy1);
    if (ix0 == ix1 || iy0 == iy1) return field;
    ix0 -= padding;
    iy0 -= padding;
    ix1 += padding;
    iy1 += padding;
    field.width = ix1 - ix0;
    field.height = iy1 - iy0;
    field.xoff = ix0;
    field.yoff = iy0;
    field.pixels.assign(std::size_t(field.width) * std::size_t(field.height), 0);

    stbtt_vertex* verts = nullptr;
    const int numVerts = stbtt_GetGlyphShape(&font, glyph, &verts);
    std::vector<Edge> edges;
    for (int i = 0; i < numVerts; ++i) {
        const stbtt_vertex& v = verts[i];
        Edge e;
        e.vertex = i;
        if (v.type == STBTT_vline && i > 0) {
            e.x0 = float(v.x) * scaleX;
            e.y0 = float(v.y) * scaleY;
            e.x1 = float(verts[i - 1].x) * scaleX;
            e.y1 = float(verts[i - 1].y) * scaleY;
            const float length =
                float(std::sqrt((e.x1 - e.x0) * (e.x1 - e.x0) + (e.y1 - e.y0) * (e.y1 - e.y0)));
            if (length == 0) continue;  // stb measures nothing against an edge of no length
            e.precompute = 1.0f / length;
            e.boxX0 = std::min(e.x0, e.x1);
            e.boxY0 = std::min(e.y0, e.y1);
            e.boxX1 = std::max(e.x0, e.x1);
            e.boxY1 = std::max(e.y0, e.y1);
        } else if (v.type == STBTT_vcurve && i > 0) {
            e.curve = true;
            e.x2 = float(verts[i - 1].x) * scaleX;
            e.y2 = float(verts[i - 1].y) * scaleY;
            e.x1 = float(v.cx) * scaleX;
            e.y1 = float(v.cy) * scaleY;
            e.x0 = float(v.x) * scaleX;
            e.y0 = float(v.y) * scaleY;
            const float bx = e.x0 - 2 * e.x1 + e.x2, by = e.y0 - 2 * e.y1 + e.y2;
            const float len2 = bx * bx + by * by;
            e.precompute = len2 != 0.0f ? 1.0f / (bx * bx + by * by) : 0.0f;
            e.boxX0 = std::min(std::min(e.x0, e.x1), e.x2);
            e.boxY0 = std::min(std::min(e.y0, e.y1), e.y2);
            e.boxX1 = std::max(std::max(e.x0, e.x1), e.x2);
            e.boxY1 = std::max(std::max(e.y0, e.y1), e.y2);
        } else {
            continue;
        }
        edges.push_back(e);
    }

    // Past this distance from every edge a pixel is clamped whatever the distance; a pixel no
    // edge comes this near keeps it as its distance and is clamped the same.
    const float clampsAt = float(std::max(255 - int(onEdge), int(onEdge))) / std::fabs(pixelDistanceScale);
    const float reach = (pixelDistanceScale != 0 ? clampsAt : 999999.0f) + kReachMargin;
    std::vector<int> crossing;
    std::vector<const Edge*> near;
    for (int y = iy0; y < iy1; ++y) {
        const float sy = float(y) + 0.5f;
        const float rayY = RayY(sy / scaleY);
        crossing.clear();
        near.clear();
        for (const Edge& e : edges) {
            if (RayMeetsRows(verts, e.vertex, rayY)) crossing.push_back(e.vertex);
            if (sy > e.boxY0 - reach && sy < e.boxY1 + reach) near.push_back(&e);
        }
        // Lines first: they are cheap to measure, and the distance they find lets more curves
        // be passed by on their box. The smallest distance does not depend on the order.
        std::stable_partition(near.begin(), near.end(), [](const Edge* e) { return !e->curve; });
        std::uint8_t* row = &field.pixels[std::size_t(y - iy0) * std::size_t(field.width)];
        for (int x = ix0; x < ix1; ++x) {
            const float sx = float(x) + 0.5f;
            float minDist = reach;
            const int winding = Winding(sx / scaleX, rayY, crossing, verts);
            for (const Edge* e : near) {
                // stb's own box test for curves, and the same for lines: no point of an edge whose
                // box is minDist away can be nearer than minDist.
                if (sx > e->boxX0 - minDist && sx < e->boxX1 + minDist && sy > e->boxY0 - minDist &&
                    sy < e->boxY1 + minDist)
                    Measure(*e, sx, sy, minDist);
            }
            if (winding == 0) minDist = -minDist;  // outside the shape
            float value = float(onEdge) + pixelDistanceScale * minDist;
            value = std::clamp(value, 0.0f, 255.0f);
            row[x - ix0] = static_cast<std::uint8_t>(value);
        }
    }
    stbtt_FreeShape(&font, verts);
    return field;
}

}  // namespace engine
