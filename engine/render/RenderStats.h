#pragma once
// What the renderer did in its last frame, for benchmarks, tests and the debug overlay.

namespace engine {

struct RenderStats {
    int drawCalls = 0;       ///< every glDraw* call of the frame, shadow pass included
    int meshesDrawn = 0;     ///< mesh renderers that passed culling (camera pass)
    int meshesCulled = 0;    ///< mesh renderers outside the camera's view
    int shadowCasters = 0;   ///< instances drawn into the shadow map
    int outlinedMeshes = 0;  ///< mesh renderers drawn with an outline
    int particles = 0;       ///< particle quads
    int uiQuads = 0;         ///< interface quads (images, glyphs, slider parts)
    int guideLines = 0;      ///< guide lines (F3)
};

}  // namespace engine
