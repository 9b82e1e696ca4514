#pragma once
// The renderer's GLSL sources, written in GLSL ES 3.0 without a version line (ShaderPrefix adds
// it). Vertex attribute locations are fixed here and shared with the C++ side.

namespace engine::shaders {

// The mesh shaders' attribute locations, written once. They are macros so that Shaders.cpp can
// write them into the GLSL as text (GLSL ES 3.00 takes only a literal in a layout qualifier); the
// C++ side reads them as the constants below.
#define SLOWSHOT_LOCATION_POSITION 0
#define SLOWSHOT_LOCATION_NORMAL 1
#define SLOWSHOT_LOCATION_OUTLINE_NORMAL 2
#define SLOWSHOT_LOCATION_MODEL0 3
#define SLOWSHOT_LOCATION_MODEL1 4
#define SLOWSHOT_LOCATION_MODEL2 5
#define SLOWSHOT_LOCATION_MODEL3 6
#define SLOWSHOT_LOCATION_NORMAL0 7
#define SLOWSHOT_LOCATION_NORMAL1 8
#define SLOWSHOT_LOCATION_NORMAL2 9
#define SLOWSHOT_LOCATION_FLAGS 10

// Mesh vertices.
inline constexpr unsigned kPosition = SLOWSHOT_LOCATION_POSITION;
inline constexpr unsigned kNormal = SLOWSHOT_LOCATION_NORMAL;
inline constexpr unsigned kOutlineNormal = SLOWSHOT_LOCATION_OUTLINE_NORMAL;
// Per-instance: the model matrix's columns from kModel on, the normal matrix's from
// kNormalMatrix on, then the flags. The C++ side steps through the columns one location apiece.
inline constexpr unsigned kModel = SLOWSHOT_LOCATION_MODEL0;
inline constexpr unsigned kNormalMatrix = SLOWSHOT_LOCATION_NORMAL0;
inline constexpr unsigned kInstanceFlags = SLOWSHOT_LOCATION_FLAGS;
static_assert(SLOWSHOT_LOCATION_MODEL1 == kModel + 1 && SLOWSHOT_LOCATION_MODEL2 == kModel + 2 &&
                  SLOWSHOT_LOCATION_MODEL3 == kModel + 3,
              "the model matrix's columns take consecutive locations");
static_assert(SLOWSHOT_LOCATION_NORMAL1 == kNormalMatrix + 1 &&
                  SLOWSHOT_LOCATION_NORMAL2 == kNormalMatrix + 2,
              "the normal matrix's columns take consecutive locations");
static_assert(SLOWSHOT_LOCATION_NORMAL0 == SLOWSHOT_LOCATION_MODEL3 + 1 &&
                  kInstanceFlags == SLOWSHOT_LOCATION_NORMAL2 + 1,
              "the per-instance attributes run from kModel to kInstanceFlags without a gap");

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
