#pragma once
// The renderer's GLSL sources, written in GLSL ES 3.0 without a version line (ShaderPrefix adds
// it). Vertex attribute locations are fixed here and shared with the C++ side.

namespace engine::shaders {

// Mesh vertices.
inline constexpr unsigned kPosition = 0;
inline constexpr unsigned kNormal = 1;
inline constexpr unsigned kOutlineNormal = 2;
// Per-instance: model matrix columns 3..6, normal matrix columns 7..9, flags 10.
inline constexpr unsigned kModel = 3;
inline constexpr unsigned kNormalMatrix = 7;
inline constexpr unsigned kInstanceFlags = 10;

extern const char* const kSceneVertex;
extern const char* const kSceneFragment;
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
extern const char* const kOutlineVertex;
extern const char* const kFlatFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kLineVertex;
extern const char* const kLineFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace engine::shaders
