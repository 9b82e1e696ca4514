/*
 * Holds the GLSL text for drawing meshes, depth, outlines, sky, particles, lines and the
 * interface, as vertex and fragment sources joined by outputs and inputs that must match in name
 * and type. The mesh sources take their attribute locations from the macros in Shaders.h, while
 * the particle, line and interface sources number their own from 0, so each of these needs its own
 * vertex layout. Sky and particle corners come from gl_VertexID instead of a buffer. The include
 * also matters for linking: the header's extern declarations give these const pointers external
 * linkage, which const variables at namespace scope lack by default.
 */
#include "engine/render/Shaders.h"

namespace engine::shaders {

// "layout(location = N) " with N the location Shaders.h gives the attribute `name`.
#define SLOWSHOT_TEXT(x) #x
// The extra step is needed because # turns its argument into text without expanding it. Going
// through this macro first, SLOWSHOT_LOCATION_NORMAL becomes 1 and then "1"; calling SLOWSHOT_TEXT
// directly would put the macro's name into the GLSL.
#define SLOWSHOT_NUMBER_TEXT(x) SLOWSHOT_TEXT(x)
// The ## joins `name` to the prefix before anything is expanded, so SLOWSHOT_AT(MODEL0) finds
// SLOWSHOT_LOCATION_MODEL0 and yields "layout(location = 3) ". A name without such a macro leaves
// its text in the shader, which shows up only when the GLSL is compiled.
#define SLOWSHOT_AT(name) "layout(location = " SLOWSHOT_NUMBER_TEXT(SLOWSHOT_LOCATION_##name) ") "

// The leading newline keeps the first declaration off the last line of the text put in front.
// Normals go through their own matrix, given per instance, and are normalised again because that
// matrix may change their length. uShadowNormalOffset is in world units, as it is added to the
// world position. The shadow position is mapped from -1..1 to 0..1 for the texture lookup, so -1
// becomes 0 and 0 becomes 0.5; there is no divide by w, which holds only while uShadowMatrix is
// orthographic, as ShadowMap::Fit makes it.
const char* const kSceneVertex =
    "\n"
    SLOWSHOT_AT(POSITION) "in vec3 aPosition;\n"
    SLOWSHOT_AT(NORMAL) "in vec3 aNormal;\n"
    SLOWSHOT_AT(MODEL0) "in vec4 aModel0;\n"
    SLOWSHOT_AT(MODEL1) "in vec4 aModel1;\n"
    SLOWSHOT_AT(MODEL2) "in vec4 aModel2;\n"
    SLOWSHOT_AT(MODEL3) "in vec4 aModel3;\n"
    SLOWSHOT_AT(NORMAL0) "in vec3 aNormal0;\n"
    SLOWSHOT_AT(NORMAL1) "in vec3 aNormal1;\n"
    SLOWSHOT_AT(NORMAL2) "in vec3 aNormal2;\n"
    SLOWSHOT_AT(FLAGS) "in float aFlags;\n"
    R"(
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform float uShadowNormalOffset;

out vec3 vWorldPos;
out vec3 vNormal;
out vec3 vShadowPos;
out float vReceiveShadows;

void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    vec3 n = normalize(mat3(aNormal0, aNormal1, aNormal2) * aNormal);
    vWorldPos = world.xyz;
    vNormal = n;
    // Looking the shadow up a little off the surface keeps acne off without a big depth bias.
    vec4 s = uShadowMatrix * vec4(world.xyz + n * uShadowNormalOffset, 1.0);
    vShadowPos = s.xyz * 0.5 + 0.5;
    vReceiveShadows = aFlags;
    gl_Position = uViewProj * world;
}
)";

// Flat shading takes the face normal from screen derivatives and turns it towards the camera, so
// it does not depend on triangle winding. The shadow map is read only where diffuse is above 0,
// since the result is multiplied by diffuse anyway. Points outside the map count as lit, and
// shadows fade out over the last fifth of uShadowDistance: from 32 to 40 when it is 40. With
// strength 0.6 and half the taps lit, the light factor is 1 - 0.6 * 0.5 = 0.7. Fog applies to
// unlit surfaces too: start 10, end 50 and most 0.8 give 0.4 at distance 30.
const char* const kSceneFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec3 vShadowPos;
in float vReceiveShadows;

uniform vec4 uBaseColor;
uniform vec3 uEmission;
uniform int uFlat;
uniform int uUnlit;
uniform vec3 uCameraPos;
uniform vec3 uLightDir;      // the way the light travels, unit length
uniform vec3 uLightColor;    // colour times intensity
uniform float uShadowStrength;
uniform int uShadows;
uniform float uShadowDistance;
uniform vec2 uShadowTexel;
uniform sampler2DShadow uShadowMap;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uFogColor;
uniform vec3 uFog;           // start, end, most

out vec4 oColor;

float ShadowLight(float distanceToCamera) {
    if (uShadows == 0 || vReceiveShadows < 0.5) return 1.0;
    vec3 p = vShadowPos;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // Four bilinear (hardware-compared) taps a texel apart: a smooth 3x3-texel penumbra for a
    // third of the lookups of a 3x3 grid, which software rasterisers feel.
    float lit = 0.0;
    float z = p.z - 0.0008;
    lit += texture(uShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * uShadowTexel, z));
    lit += texture(uShadowMap, vec3(p.xy + vec2(0.5, -0.5) * uShadowTexel, z));
    lit += texture(uShadowMap, vec3(p.xy + vec2(-0.5, 0.5) * uShadowTexel, z));
    lit += texture(uShadowMap, vec3(p.xy + vec2(0.5, 0.5) * uShadowTexel, z));
    lit *= 0.25;
    float fade = smoothstep(uShadowDistance * 0.8, uShadowDistance, distanceToCamera);
    return mix(1.0 - uShadowStrength * (1.0 - lit), 1.0, fade);
}

void main() {
    vec3 toCamera = uCameraPos - vWorldPos;
    float distanceToCamera = length(toCamera);
    vec3 color;
    if (uUnlit != 0) {
        color = uBaseColor.rgb + uEmission;
    } else {
        vec3 n;
        if (uFlat != 0) {
            n = normalize(cross(dFdy(vWorldPos), dFdx(vWorldPos)));
            if (dot(n, toCamera) < 0.0) n = -n;
        } else {
            n = normalize(vNormal);
        }
        vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
        float diffuse = max(dot(n, -uLightDir), 0.0);
        float lit = diffuse > 0.0 ? ShadowLight(distanceToCamera) : 1.0;
        color = uBaseColor.rgb * (ambient + uLightColor * diffuse * lit) + uEmission;
    }
    float fog = clamp((distanceToCamera - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0) * uFog.z;
    oColor = vec4(mix(color, uFogColor, fog), uBaseColor.a);
}
)";

// Multiplies in the same order as kSceneVertex, model first and then uViewProj, but reads neither
// normals nor flags. The locations come from the same macros, so a vertex array laid out for the
// scene shader also fits this one.
const char* const kDepthVertex =
    "\n"
    SLOWSHOT_AT(POSITION) "in vec3 aPosition;\n"
    SLOWSHOT_AT(MODEL0) "in vec4 aModel0;\n"
    SLOWSHOT_AT(MODEL1) "in vec4 aModel1;\n"
    SLOWSHOT_AT(MODEL2) "in vec4 aModel2;\n"
    SLOWSHOT_AT(MODEL3) "in vec4 aModel3;\n"
    R"(
uniform mat4 uViewProj;

void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    gl_Position = uViewProj * (model * vec4(aPosition, 1.0));
}
)";

// The colour is a constant because only depth matters here; ShadowMap's framebuffer has its draw
// buffer set to GL_NONE, so a pass into it drops this output.
const char* const kDepthFragment = R"(
out vec4 oColor;
void main() {
    oColor = vec4(1.0);
}
)";

// The outline hull: every vertex pushed out along its outline normal by a fixed number of
// pixels, measured on screen so the width holds at any distance.
const char* const kOutlineVertex =
    "\n"
    SLOWSHOT_AT(POSITION) "in vec3 aPosition;\n"
    SLOWSHOT_AT(OUTLINE_NORMAL) "in vec3 aOutlineNormal;\n"
    SLOWSHOT_AT(MODEL0) "in vec4 aModel0;\n"
    SLOWSHOT_AT(MODEL1) "in vec4 aModel1;\n"
    SLOWSHOT_AT(MODEL2) "in vec4 aModel2;\n"
    SLOWSHOT_AT(MODEL3) "in vec4 aModel3;\n"
    SLOWSHOT_AT(NORMAL0) "in vec3 aNormal0;\n"
    SLOWSHOT_AT(NORMAL1) "in vec3 aNormal1;\n"
    SLOWSHOT_AT(NORMAL2) "in vec3 aNormal2;\n"
    R"(
uniform mat4 uViewProj;
uniform vec2 uViewportSize;
uniform float uWidth;

void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    vec3 n = normalize(mat3(aNormal0, aNormal1, aNormal2) * aOutlineNormal);
    vec4 clip = uViewProj * world;
    vec4 ahead = uViewProj * vec4(world.xyz + n * 0.01, 1.0);
    vec2 w = vec2(max(clip.w, 1e-4), max(ahead.w, 1e-4));
    vec2 screenDir = (ahead.xy / w.y - clip.xy / w.x) * uViewportSize;
    float len = length(screenDir);
    vec2 offset = len > 1e-6 ? screenDir / len * (2.0 * uWidth) / uViewportSize : vec2(0.0);
    clip.xy += offset * clip.w;
    gl_Position = clip;
}
)";

// Takes no inputs from the vertex stage, so it links with any vertex source that sets gl_Position,
// such as kOutlineVertex. One uniform colours the whole draw, alpha included.
const char* const kFlatFragment = R"(
uniform vec4 uColor;
out vec4 oColor;
void main() {
    oColor = uColor;
}
)";

// One triangle over the whole viewport at the far plane (drawn after the opaque meshes, it shades
// only the pixels they leave); the sky colour comes from the view direction's height.
const char* const kSkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyFragment = R"(
in vec2 vNdc;
uniform vec3 uForward;  // the camera's forward
uniform vec3 uRight;    // its right times tan(half the horizontal field of view)
uniform vec3 uUp;       // its up times tan(half the vertical field of view)
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
out vec4 oColor;
void main() {
    vec3 ray = uForward + uRight * vNdc.x + uUp * vNdc.y;
    float height = ray.y * inversesqrt(dot(ray, ray));
    // A warm band a few degrees deep at the horizon, the top colour above it.
    float a = 1.0 - clamp(abs(height), 0.0, 1.0);
    float a2 = a * a;
    vec3 color = height >= 0.0 ? mix(uHorizon, uTop, 1.0 - a2 * a2) : mix(uHorizon, uGround, 1.0 - a2 * a);
    oColor = vec4(color, 1.0);
}
)";

// Vertex numbers 0 to 3 give the corners (-1, -1), (1, -1), (-1, 1) and (1, 1), the order of a
// triangle strip. Since the corner comes from the number alone, the centre, size and colour must
// be the same for all four vertices, as per-instance attributes are. aCenterSize.w is the full
// side, hence the half: size 2 puts the edges 1 unit from the centre. The camera's right and up
// keep the quad facing the view.
const char* const kParticleVertex = R"(
layout(location = 0) in vec4 aCenterSize;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1)) * 2.0 - 1.0;
    vCorner = corner;
    vColor = aColor;
    vec3 world = aCenterSize.xyz + (uCameraRight * corner.x + uCameraUp * corner.y) * (aCenterSize.w * 0.5);
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// vCorner has length 1 at the middle of an edge and about 1.41 at a corner, so both circles end
// inside the quad. The soft one falls off as a square: r = 0.5 leaves 0.25 of the alpha. The plain
// one is smoothed over about one pixel, using fwidth. Nearly clear pixels are discarded, so they
// write no depth either. The colour is not multiplied by alpha, which leaves that to the blend
// function.
const char* const kParticleFragment = R"(
in vec2 vCorner;
in vec4 vColor;
uniform int uShape;     // 0 soft circle, 1 circle, 2 square
uniform int uAdditive;
out vec4 oColor;
void main() {
    float r = length(vCorner);
    float a;
    if (uShape == 2) {
        a = 1.0;
    } else if (uShape == 1) {
        float edge = fwidth(r);
        a = 1.0 - smoothstep(1.0 - edge, 1.0, r);
    } else {
        a = clamp(1.0 - r, 0.0, 1.0);
        a = a * a;
    }
    a *= vColor.a;
    if (a <= 0.002) discard;
    oColor = vec4(vColor.rgb, a);
}
)";

// Positions are already in world space, as no model matrix is applied. Location 1 is the colour
// here but the normal in the mesh layout, so a mesh's vertex array cannot be reused for lines.
const char* const kLineVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// The colour arrives interpolated, so a line whose ends differ shows a gradient between them, in
// alpha as well.
const char* const kLineFragment = R"(
in vec4 vColor;
out vec4 oColor;
void main() {
    oColor = vColor;
}
)";

// Interface quads. Each vertex carries its position in pixels (y up), its place inside its shape
// in pixels from the shape's centre, the shape's half size in pixels, the colour, the shape and
// the fill:
//   aShape.x kind: 0 rectangle, 1 rounded rectangle, 2 ellipse, 3 ring, 4 glyph (SDF font atlas),
//                  5 atlas picture
//   aShape.y corner radius or ring thickness in pixels; for glyphs the SDF edge (0.5 regular,
//            lower is bolder)
//   aFill.x method: 0 none, 1 from the left, 2 from the right, 3 from the bottom, 4 from the top,
//           5 radial; aFill.y amount 0..1; aFill.z radial start angle in degrees (0 right,
//           90 top); aFill.w radial direction (+1 counter-clockwise, -1 clockwise)
const char* const kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec2 aHalfSize;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aShape;
layout(location = 5) in vec4 aFill;
layout(location = 6) in vec2 aUv;
uniform vec2 uScreenSize;
out vec2 vLocal;
out vec2 vHalfSize;
out vec4 vColor;
out vec4 vShape;
out vec4 vFill;
out vec2 vUv;
void main() {
    vLocal = aLocal;
    vHalfSize = aHalfSize;
    vColor = aColor;
    vShape = aShape;
    vFill = aFill;
    vUv = aUv;
    gl_Position = vec4(aPosition / uScreenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The fragment shader comes in variants, chosen by UI_VARIANT (defined before this source): a
// software rasteriser runs every branch of a shader for every pixel, so the common quads get a
// shader with only their own code. 1: plain rectangles, 2: rounded rectangles, ellipses and
// rings, 3: glyphs, all three unfilled; 0 (or undefined): every kind and fill.
const char* const kUiFragment = R"(
in vec2 vLocal;
in vec2 vHalfSize;
in vec4 vColor;
in vec4 vShape;
in vec4 vFill;
in vec2 vUv;
uniform sampler2D uFont;
uniform sampler2D uPictures;
out vec4 oColor;

#ifndef UI_VARIANT
#define UI_VARIANT 0
#endif

float RoundedBox(vec2 p, vec2 halfSize, float radius) {
    vec2 q = abs(p) - halfSize + vec2(radius);
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
}

// Coverage (0..1) of a linear fill edge at `edge` along t, antialiased over one pixel.
float Edge(float t, float edge, float pixel) {
    return clamp((edge - t) / max(pixel, 1e-5) + 0.5, 0.0, 1.0);
}

float FillMask() {
    int method = int(vFill.x + 0.5);
    if (method == 0) return 1.0;
    float amount = vFill.y;
    if (amount <= 0.0) return 0.0;
    if (amount >= 1.0) return 1.0;
    vec2 size = max(vHalfSize * 2.0, vec2(1e-4));
    vec2 t = vLocal / size + 0.5;       // 0..1 across the rect, y up
    vec2 pixel = 1.0 / size;
    if (method == 1) return Edge(t.x, amount, pixel.x);
    if (method == 2) return Edge(1.0 - t.x, amount, pixel.x);
    if (method == 3) return Edge(t.y, amount, pixel.y);
    if (method == 4) return Edge(1.0 - t.y, amount, pixel.y);
    // Radial, in the rect's own proportions: the angle swept from the start edge's middle.
    vec2 q = vLocal / max(vHalfSize, vec2(1e-4));
    float angle = degrees(atan(q.y, q.x));
    float travelled = mod(vFill.w * (angle - vFill.z) + 720.0, 360.0);
    return travelled <= amount * 360.0 ? 1.0 : 0.0;
}

// The glyph's coverage from the font's distance field.
float GlyphAlpha() {
    float d = texture(uFont, vUv).r;
    float w = max(fwidth(d), 1e-4) * 0.7;
    return smoothstep(vShape.y - w, vShape.y + w, d);
}

// Coverage of a rounded rectangle (kind 1), an ellipse (2) or a ring (3).
float ShapeAlpha(int kind) {
    float dist;
    if (kind == 1) {
        dist = RoundedBox(vLocal, vHalfSize, min(vShape.y, min(vHalfSize.x, vHalfSize.y)));
    } else {
        // The inscribed ellipse, measured in pixels along the smaller axis.
        float r = min(vHalfSize.x, vHalfSize.y);
        vec2 scaled = vLocal * (r / max(vHalfSize, vec2(1e-4)));
        dist = length(scaled) - r;
        if (kind == 3) dist = abs(dist + vShape.y * 0.5) - vShape.y * 0.5;
    }
    return clamp(0.5 - dist, 0.0, 1.0);
}

void main() {
    vec4 color = vColor;
#if UI_VARIANT == 1
    float alpha = 1.0;
#elif UI_VARIANT == 2
    float alpha = ShapeAlpha(int(vShape.x + 0.5));
#elif UI_VARIANT == 3
    float alpha = GlyphAlpha();
#else
    int kind = int(vShape.x + 0.5);
    float alpha = 1.0;
    if (kind == 4) {
        alpha = GlyphAlpha();
    } else if (kind == 5) {
        color *= texture(uPictures, vUv);
    } else if (kind != 0) {
        alpha = ShapeAlpha(kind);
    }
    alpha *= FillMask();
#endif
    oColor = vec4(color.rgb, color.a * alpha);
    if (oColor.a <= 0.001) discard;
}
)";

#undef SLOWSHOT_AT
#undef SLOWSHOT_NUMBER_TEXT
#undef SLOWSHOT_TEXT

}  // namespace engine::shaders
