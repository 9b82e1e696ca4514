/*
 * Does the heavier math for the engine's value types. Quaternion products, slerp and matrix work
 * are converted to GLM, computed there and converted back, while the vector, angle and colour
 * helpers work on plain floats. Degenerate input such as a zero-length axis or parallel directions
 * gets a fixed fallback instead of a division by nearly zero. EulerAngles undoes the exact order
 * in which Euler multiplies, so the two must change together.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cstring>

#define GLM_FORCE_SILENT_WARNINGS
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace engine {
namespace {

glm::quat ToGlm(Quaternion q) {
    // GLM's constructor takes w first, while Quaternion keeps it last.
    return glm::quat(q.w, q.x, q.y, q.z);
}
Quaternion FromGlm(glm::quat q) {
    return {q.x, q.y, q.z, q.w};
}
glm::vec3 ToGlm(Vector3 v) {
    return {v.x, v.y, v.z};
}
Vector3 FromGlm(glm::vec3 v) {
    return {v.x, v.y, v.z};
}
glm::mat4 ToGlm(const Matrix4x4& m) {
    return glm::make_mat4(m.m);
}
Matrix4x4 FromGlm(const glm::mat4& g) {
    Matrix4x4 r;
    // A plain copy works because both sides hold 16 floats in column-major order.
    std::memcpy(r.m, glm::value_ptr(g), sizeof(r.m));
    return r;
}
// fmod keeps the sign of its input, so -90 stays -90 and then becomes 270. A tiny negative value
// can round up to exactly 360 when shifted, which the last test turns into 0.
float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

}  // namespace

// Also works for a falling range: a = 10, b = 0, v = 7.5 gives -2.5 / -10 = 0.25.
float Mathf::InverseLerp(float a, float b, float v) {
    if (a == b) return 0.0f;
    return Clamp01((v - a) / (b - a));
}

// Returns the target itself once within maxDelta, so repeated calls land on it exactly. A negative
// maxDelta moves away from it.
float Mathf::MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

// From 350 to 10 the difference -340 repeats to 20; from 10 to 350 it is 340, which becomes -20.
float Mathf::DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

// A triangle wave between 0 and length: with length 3, t = 4 gives 3 - |4 - 3| = 2.
float Mathf::PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}

// The tolerance is relative for large values and has a floor of 8e-6 near zero; the relative part
// takes over once a magnitude passes 8.
bool Mathf::Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), kEpsilon * 8);
}

Vector2 Vector2::Normalized() const {
    float m = Magnitude();
    return m > 1e-5f ? *this / m : Zero();
}
Vector2 Vector2::Lerp(Vector2 a, Vector2 b, float t) {
    return a + (b - a) * Mathf::Clamp01(t);
}
Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDelta) {
    Vector2 d = target - current;
    float dist = d.Magnitude();
    // The zero test matters when maxDelta is negative, where the first test fails and the division
    // below would be by zero.
    if (dist <= maxDelta || dist == 0.0f) return target;
    return current + d / dist * maxDelta;
}
Vector2 Vector2::ClampMagnitude(Vector2 v, float maxLength) {
    float sq = v.SqrMagnitude();
    if (sq > maxLength * maxLength) return v.Normalized() * maxLength;
    return v;
}

Vector3 Vector3::Normalized() const {
    float m = Magnitude();
    return m > 1e-5f ? *this / m : Zero();
}
Vector3 Vector3::Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Vector3::Angle(Vector3 from, Vector3 to) {
    float denom = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the cosine just past 1, where acos returns NaN.
    float c = Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f);
    return std::acos(c) * Mathf::kRad2Deg;
}
// The cross product's side of the axis gives the sign: forward to right about up is +90. A zero
// dot product counts as positive.
float Vector3::SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
    float a = Angle(from, to);
    float s = Dot(axis, Cross(from, to));
    return s < 0 ? -a : a;
}
Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t) {
    return a + (b - a) * Mathf::Clamp01(t);
}
Vector3 Vector3::LerpUnclamped(Vector3 a, Vector3 b, float t) {
    return a + (b - a) * t;
}
Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
    Vector3 d = target - current;
    float dist = d.Magnitude();
    if (dist <= maxDelta || dist == 0.0f) return target;
    return current + d / dist * maxDelta;
}
// Dividing by the squared length means onNormal need not be a unit vector: (3, 4, 0) onto (2, 0,
// 0) gives 2 * 6 / 4 = 3 along x.
Vector3 Vector3::Project(Vector3 v, Vector3 onNormal) {
    float sq = onNormal.SqrMagnitude();
    if (sq < 1e-15f) return Zero();
    return onNormal * (Dot(v, onNormal) / sq);
}
Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 planeNormal) {
    // A zero normal projects to zero, so v comes back unchanged.
    return v - Project(v, planeNormal);
}
Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength) {
    if (v.SqrMagnitude() > maxLength * maxLength) return v.Normalized() * maxLength;
    return v;
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    // Applied z first, then x, then y: q = qy * qx * qz.
    Quaternion qx = AngleAxis(xDeg, Vector3::Right());
    Quaternion qy = AngleAxis(yDeg, Vector3::Up());
    Quaternion qz = AngleAxis(zDeg, Vector3::Forward());
    return qy * qx * qz;
}

// The axis may have any length, but one too short to normalise gives identity. Quaternions store
// the half angle, so 90 degrees about y gives y = w = 0.707.
Quaternion Quaternion::AngleAxis(float deg, Vector3 axis) {
    Vector3 n = axis.Normalized();
    if (n.SqrMagnitude() == 0.0f) return Identity();
    float half = deg * Mathf::kDeg2Rad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    Vector3 f = forward.Normalized();
    if (f.SqrMagnitude() == 0.0f) return Identity();
    Vector3 r = Vector3::Cross(up, f);
    if (r.SqrMagnitude() < 1e-10f) {
        // Up is parallel to forward: any perpendicular right will do.
        r = Vector3::Cross(std::fabs(f.y) < 0.99f ? Vector3::Up() : Vector3::Forward(), f);
    }
    r = r.Normalized();
    // f and r are perpendicular unit vectors, so u is already unit length. The three become the
    // matrix columns, the images of x, y and z.
    Vector3 u = Vector3::Cross(f, r);
    glm::mat3 m(ToGlm(r), ToGlm(u), ToGlm(f));
    return FromGlm(glm::normalize(glm::quat_cast(m)));
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    Vector3 a = from.Normalized(), b = to.Normalized();
    if (a.SqrMagnitude() == 0.0f || b.SqrMagnitude() == 0.0f) return Identity();
    Vector3 axis = Vector3::Cross(a, b);
    float angle = Vector3::Angle(a, b);
    // A vanishing cross product means parallel or opposite; only the angle tells them apart.
    if (axis.SqrMagnitude() < 1e-12f) {
        if (angle < 90.0f) return Identity();
        // Opposite directions: turn half a circle about any perpendicular.
        axis = Vector3::Cross(std::fabs(a.x) < 0.9f ? Vector3::Right() : Vector3::Up(), a);
    }
    return AngleAxis(angle, axis);
}

// q and -q are the same rotation, hence the absolute value. Angles below about 0.16 degrees come
// back as exactly 0, which RotateTowards relies on before it divides.
float Quaternion::Angle(Quaternion a, Quaternion b) {
    float d = std::fabs(Dot(a.Normalized(), b.Normalized()));
    d = std::min(d, 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * Mathf::kRad2Deg;
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    glm::quat qa = ToGlm(a), qb = ToGlm(b);
    // Negating one end keeps its rotation but makes the blend follow the shorter arc.
    if (glm::dot(qa, qb) < 0) qb = -qb;
    return FromGlm(glm::normalize(glm::slerp(qa, qb, t)));
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    Quaternion r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    return r.Normalized();
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    // With 90 degrees between them and maxDegrees 30, t is 1/3. A negative maxDegrees is clamped
    // by Slerp and leaves the rotation at from.
    return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

Vector3 Quaternion::EulerAngles() const {
    glm::mat3 m = glm::mat3_cast(ToGlm(Normalized()));
    // glm is column-major: m[col][row]. R = Ry * Rx * Rz.
    auto at = [&](int row, int col) { return m[col][row]; };
    // In Ry * Rx * Rz this element is -sin x.
    float sx = -at(1, 2);
    float x, y, z;
    // With x within about a quarter degree of 90 or -90, y and z turn about the same axis and
    // cannot be separated. z is set to 0 and y takes the whole turn: Euler(90, 30, 10) reads back
    // as (90, 20, 0).
    if (std::fabs(sx) > 0.99999f) {
        x = std::asin(Mathf::Clamp(sx, -1.0f, 1.0f));
        z = 0.0f;
        y = std::atan2(-at(2, 0), at(0, 0));
    } else {
        x = std::asin(sx);
        y = std::atan2(at(0, 2), at(2, 2));
        z = std::atan2(at(1, 0), at(1, 1));
    }
    return {Wrap360(x * Mathf::kRad2Deg), Wrap360(y * Mathf::kRad2Deg), Wrap360(z * Mathf::kRad2Deg)};
}

Quaternion Quaternion::Normalized() const {
    float n = std::sqrt(x * x + y * y + z * z + w * w);
    if (n < 1e-12f) return Identity();
    return {x / n, y / n, z / n, w / n};
}

Quaternion Quaternion::operator*(Quaternion o) const {
    return FromGlm(ToGlm(*this) * ToGlm(o));
}

Vector3 Quaternion::operator*(Vector3 v) const {
    return FromGlm(ToGlm(*this) * ToGlm(v));
}

// Expects unit quaternions; the absolute value makes q equal to -q.
bool Quaternion::operator==(Quaternion o) const {
    return std::fabs(Dot(*this, o)) > 1.0f - 1e-6f;
}

Color Color::FromHex(const std::string& hex) {
    std::string h = hex.size() > 0 && hex[0] == '#' ? hex.substr(1) : hex;
    if (h.size() != 6 && h.size() != 8) return {1, 0, 1, 1};
    unsigned value = 0;
    for (char c : h) {
        value <<= 4;
        if (c >= '0' && c <= '9')
            value |= unsigned(c - '0');
        else if (c >= 'a' && c <= 'f')
            value |= unsigned(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            value |= unsigned(c - 'A' + 10);
        else
            return {1, 0, 1, 1};
    }
    // Six digits gain an opaque alpha byte so both forms unpack alike: 336699 becomes 336699FF,
    // with red 0x33 / 255 = 0.2.
    if (h.size() == 6) value = (value << 8) | 0xFFu;
    return {float((value >> 24) & 0xFF) / 255.0f, float((value >> 16) & 0xFF) / 255.0f,
            float((value >> 8) & 0xFF) / 255.0f, float(value & 0xFF) / 255.0f};
}

Color Color::Lerp(Color a, Color b, float t) {
    t = Mathf::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion r, Vector3 s) {
    // Applies right to left: scale, rotation, translation. With scale 2, 90 degrees about y and t
    // = (5, 0, 0), the point (1, 0, 0) goes to (2, 0, 0), (0, 0, -2), then (5, 0, -2).
    glm::mat4 m = glm::translate(glm::mat4(1.0f), ToGlm(t)) * glm::mat4_cast(ToGlm(r)) *
                  glm::scale(glm::mat4(1.0f), ToGlm(s));
    return FromGlm(m);
}

Matrix4x4 Matrix4x4::Perspective(float fovYDeg, float aspect, float zNear, float zFar) {
    return FromGlm(glm::perspectiveLH_NO(fovYDeg * Mathf::kDeg2Rad, aspect, zNear, zFar));
}

Matrix4x4 Matrix4x4::Orthographic(float left, float right, float bottom, float top, float zNear, float zFar) {
    return FromGlm(glm::orthoLH_NO(left, right, bottom, top, zNear, zFar));
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
    return FromGlm(ToGlm(*this) * ToGlm(o));
}

Matrix4x4 Matrix4x4::Inverse() const {
    // Needs a non-zero determinant; a matrix with a zero scale on one axis has no inverse.
    return FromGlm(glm::inverse(ToGlm(*this)));
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    glm::vec4 r = ToGlm(*this) * glm::vec4(p.x, p.y, p.z, 1.0f);
    // A point with w = 0 has no finite projection and is returned undivided.
    if (r.w != 0.0f) r /= r.w;
    return {r.x, r.y, r.z};
}
// Skips the divide, so it suits matrices that keep w at 1, such as those from TRS, but not a
// perspective projection.
Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
    glm::vec4 r = ToGlm(*this) * glm::vec4(p.x, p.y, p.z, 1.0f);
    return {r.x, r.y, r.z};
}
// w = 0 leaves out the translation; scale still applies, so a unit direction may change length.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
    glm::vec4 r = ToGlm(*this) * glm::vec4(v.x, v.y, v.z, 0.0f);
    return {r.x, r.y, r.z};
}

}  // namespace engine
