/*
 * Turns a collider into a sphere, capsule or oriented box in world space and answers geometric
 * questions about it without the physics engine. Shape::Of does the conversion once; Enter then
 * sweeps a sphere along a segment by growing the shape and testing a plain ray against it, and
 * DistanceTo measures from a point. The two ray helpers carry the round cases: a capsule is a
 * cylinder side plus a sphere at each end. Directions must be unit vectors, because the ray
 * parameter is used as a distance.
 */
#include "app/autoplay/view/ShapeSnapshot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SphereCollider.h"

namespace app::autoplay {

namespace {

using engine::Vector3;

Vector3 Abs(Vector3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

float Largest(Vector3 v) {
    return std::max({v.x, v.y, v.z});
}

// First t in [0, length] where the ray is within `r` of `c`; nothing when never.
std::optional<float> RaySphere(Vector3 o, Vector3 d, float length, Vector3 c, float r) {
    // Solves |m + d * t| = r, which for a unit d is t * t + 2 * b * t + cc = 0. With the centre 5
    // ahead and r = 1: cc = 24, b = -5, disc = 1, so t = 5 - 1 = 4.
    const Vector3 m = o - c;
    const float cc = Vector3::Dot(m, m) - r * r;
    if (cc <= 0.0f) return 0.0f;
    const float b = Vector3::Dot(m, d);
    // The start is outside the sphere here, so a ray heading away from the centre can never reach
    // it.
    if (b > 0.0f) return std::nullopt;
    const float disc = b * b - cc;
    if (disc < 0.0f) return std::nullopt;
    const float t = -b - std::sqrt(disc);
    if (t > length) return std::nullopt;
    return std::max(t, 0.0f);
}

// First t where the ray meets the infinite cylinder of radius r round the line p + s * a (a unit),
// within 0 <= s <= h; nothing when it does not there.
std::optional<float> RayCylinderSide(Vector3 o, Vector3 d, float length, Vector3 p, Vector3 a, float h,
                                     float r) {
    const Vector3 m = o - p;
    // Removing the part along the axis from both direction and offset leaves a flat ray against
    // circle problem. dp is no longer a unit, hence the full quadratic with A.
    const Vector3 dp = d - a * Vector3::Dot(d, a);
    const Vector3 mp = m - a * Vector3::Dot(m, a);
    const float A = Vector3::Dot(dp, dp);
    const float B = 2.0f * Vector3::Dot(dp, mp);
    const float C = Vector3::Dot(mp, mp) - r * r;
    if (A < 1e-12f) return std::nullopt;  // parallel to the axis: the caps decide
    const float disc = B * B - 4.0f * A * C;
    if (disc < 0.0f) return std::nullopt;
    float t = (-B - std::sqrt(disc)) / (2.0f * A);
    // The start may still lie beyond the cylinder's ends; the check on s below then rejects it,
    // and the cap spheres in Enter decide.
    if (C <= 0.0f) t = 0.0f;  // starts inside the infinite cylinder
    if (t < 0.0f || t > length) return std::nullopt;
    const float s = Vector3::Dot(m + d * t, a);
    if (s < 0.0f || s > h) return std::nullopt;
    return t;
}

}  // namespace

std::optional<Shape> Shape::Of(const engine::Collider& collider) {
    const engine::Transform& t = collider.transform();
    Shape s;
    // A borrowed pointer: the shape does not keep the collider alive, and its geometry does not
    // follow later movement.
    s.collider = &collider;
    s.center = t.TransformPoint(collider.Center());
    s.rotation = t.Rotation();
    // Mirrored objects have negative scale; the absolute value keeps radii and extents from
    // turning negative.
    const Vector3 scale = Abs(t.LossyScale());
    if (const auto* sphere = dynamic_cast<const engine::SphereCollider*>(&collider)) {
        s.kind = Kind::Sphere;
        s.radius = sphere->Radius() * Largest(scale);
    } else if (const auto* capsule = dynamic_cast<const engine::CapsuleCollider*>(&collider)) {
        s.kind = Kind::Capsule;
        const float k[3] = {scale.x, scale.y, scale.z};
        const int axis = capsule->Direction();
        const float along = k[axis];
        // The two axes other than the capsule's own: for axis 1 the indices are 2 and 0, so z and
        // x. The larger one scales the radius.
        const float across = std::max(k[(axis + 1) % 3], k[(axis + 2) % 3]);
        s.radius = capsule->Radius() * across;
        // Height includes both caps, so the radius comes off each half: height 2 and radius 0.5 at
        // scale 1 leave 0.5. A capsule shorter than its caps clamps to 0 and acts as a sphere.
        s.halfSegment = std::max(0.5f * capsule->Height() * along - s.radius, 0.0f);
        const Vector3 local = axis == 0 ? Vector3::Right() : axis == 2 ? Vector3::Forward() : Vector3::Up();
        s.axis = (s.rotation * local).Normalized();
    } else if (const auto* box = dynamic_cast<const engine::BoxCollider*>(&collider)) {
        s.kind = Kind::Box;
        s.halfExtents = Vector3::Scale(Abs(box->Size()), scale) * 0.5f;
    } else {
        // Other collider types have no plain shape here; TakeContactShapes leaves them out.
        return std::nullopt;
    }
    Vector3 reach;
    switch (s.kind) {
        case Kind::Sphere:
            reach = {s.radius, s.radius, s.radius};
            break;
        case Kind::Capsule:
            reach = Abs(s.axis) * s.halfSegment + Vector3{s.radius, s.radius, s.radius};
            break;
        case Kind::Box: {
            const Vector3 x = s.rotation * Vector3::Right(), y = s.rotation * Vector3::Up(),
                          z = s.rotation * Vector3::Forward();
            // A turned box reaches along each world axis by the sum of its three half edges
            // projected on it. A unit half-extent cube turned 45 degrees about Y reaches about
            // 1.414 along X and Z, and 1 along Y.
            reach = Abs(x) * s.halfExtents.x + Abs(y) * s.halfExtents.y + Abs(z) * s.halfExtents.z;
            break;
        }
    }
    s.boundsMin = s.center - reach;
    s.boundsMax = s.center + reach;
    return s;
}

std::optional<float> Shape::Enter(Vector3 o, Vector3 d, float length, float inflate) const {
    // A negative inflate shrinks the shape (never below a sliver).
    constexpr float kSliver = 0.01f;
    switch (kind) {
        case Kind::Sphere:
            return RaySphere(o, d, length, center, std::max(radius + inflate, kSliver));
        case Kind::Capsule: {
            const float r = std::max(radius + inflate, kSliver);
            const Vector3 p = center - axis * halfSegment;
            const Vector3 q = center + axis * halfSegment;
            // The side is tested only between the cap centres; the earliest of side and both caps
            // is the first touch. With halfSegment 0 the two caps coincide and cover the whole
            // shape.
            std::optional<float> best = RayCylinderSide(o, d, length, p, axis, 2.0f * halfSegment, r);
            for (const Vector3& cap : {p, q}) {
                const std::optional<float> t = RaySphere(o, d, length, cap, r);
                if (t && (!best || *t < *best)) best = t;
            }
            return best;
        }
        case Kind::Box: {
            // Slabs in the box's frame, grown by the sphere's radius (its rounded corners taken
            // square: a touch early at the very corners, never late).
            const engine::Quaternion inv = engine::Quaternion::Inverse(rotation);
            const Vector3 lo = inv * (o - center);
            const Vector3 ld = inv * d;
            const Vector3 h{std::max(halfExtents.x + inflate, kSliver),
                            std::max(halfExtents.y + inflate, kSliver),
                            std::max(halfExtents.z + inflate, kSliver)};
            // The stretch of the ray inside all slabs so far. Starting enter at 0 makes a start
            // inside the box return 0, and starting leave at length rejects boxes beyond the
            // segment.
            float enter = 0.0f, leave = length;
            const float oo[3] = {lo.x, lo.y, lo.z}, dd[3] = {ld.x, ld.y, ld.z}, hh[3] = {h.x, h.y, h.z};
            for (int i = 0; i < 3; ++i) {
                // A ray parallel to this pair of faces is between them for its whole length or not
                // at all, and dividing by dd[i] would blow up.
                if (std::fabs(dd[i]) < 1e-9f) {
                    if (oo[i] < -hh[i] || oo[i] > hh[i]) return std::nullopt;
                    continue;
                }
                // Crossings of the two faces: from -5 with direction +1 and half extent 1 they are
                // 4 and 6. A negative direction yields them in reverse, hence the swap.
                float t1 = (-hh[i] - oo[i]) / dd[i];
                float t2 = (hh[i] - oo[i]) / dd[i];
                if (t1 > t2) std::swap(t1, t2);
                enter = std::max(enter, t1);
                leave = std::min(leave, t2);
                if (enter > leave) return std::nullopt;
            }
            return enter;
        }
    }
    return std::nullopt;
}

float Shape::DistanceTo(Vector3 p) const {
    switch (kind) {
        case Kind::Sphere:
            return std::max(0.0f, (p - center).Magnitude() - radius);
        case Kind::Capsule: {
            // The nearest point of the segment between the cap centres; beyond an end the clamp
            // picks that cap's centre.
            const float s = engine::Mathf::Clamp(Vector3::Dot(p - center, axis), -halfSegment, halfSegment);
            return std::max(0.0f, (p - (center + axis * s)).Magnitude() - radius);
        }
        case Kind::Box: {
            const Vector3 l = engine::Quaternion::Inverse(rotation) * (p - center);
            // How far the point lies past the face on each axis, 0 when between the faces. Half
            // extents of 1 and a local point (4, 5, 0) give (3, 4, 0), a distance of 5.
            const Vector3 q{std::max(std::fabs(l.x) - halfExtents.x, 0.0f),
                            std::max(std::fabs(l.y) - halfExtents.y, 0.0f),
                            std::max(std::fabs(l.z) - halfExtents.z, 0.0f)};
            return q.Magnitude();
        }
    }
    return 0.0f;
}

}  // namespace app::autoplay
